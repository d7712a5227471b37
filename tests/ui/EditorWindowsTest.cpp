// The windows of the plug-ins' editors: the plug-in's own editor (real third-party ones drawn
// under the display server), the generic one, one window per slot, and their closing.

#include "ChainTestSupport.h"

#include "platform/PlatformScreenGrab.h"

#include <set>

using namespace ui_testing;
using testing_support::pumpMessages;
using testing_support::scanZam;

namespace
{
struct EditorWindows : public ChainFixture
{
    PluginEditorWindow* windowOf (int index)
    {
        const auto found = main->editorWindows.find (engine.slots.at ((size_t) index).get());
        return found == main->editorWindows.end() ? nullptr : found->second.get();
    }
};
}

TEST_F (EditorWindows, ARealEffectsOwnEditorOpensDrawsAndCloses)
{
    main->addPlugin (scanZam (engine, "ZamComp"));
    ASSERT_EQ (engine.slots.size(), 1u);

    main->openEditor (0);
    auto* window = windowOf (0);
    ASSERT_NE (window, nullptr);

    // The plug-in gives its editor's size once its window is attached, which may come later.
    EXPECT_TRUE (testing_support::pumpUntil (10000, [window]
    {
        auto* content = window->getContentComponent();
        return window->isVisible() && content != nullptr && content->getWidth() > 100 && content->getHeight() > 50;
    }));

    auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (window->getContentComponent());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor), nullptr) << "the plug-in's own";
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), "ZamComp");
    EXPECT_GT (editor->getWidth(), 100);
    EXPECT_GT (editor->getHeight(), 50);

    // The plug-in draws into a window of its own: what the screen shows there is its picture,
    // in many colours, not an empty frame. Other tests' windows may share the display, so the
    // window is raised, and the plug-in given time to draw on a loaded machine (up to 15 s).
    const auto coloursOnScreen = [window, editor]
    {
        const auto picture = PlatformScreenGrab::grab (*window);
        EXPECT_TRUE (picture.isValid());
        EXPECT_GE (picture.getWidth(), editor->getWidth());
        std::set<juce::uint32> colours;

        for (int y = 0; y < picture.getHeight(); y += 2)
            for (int x = 0; x < picture.getWidth(); x += 2)
                colours.insert (picture.getPixelAt (x, y).getARGB());

        return colours.size();
    };

    size_t colours = 0;

    for (int attempt = 0; attempt < 150 && colours <= 50; ++attempt)
    {
        window->toFront (false);
        pumpMessages (100);
        colours = coloursOnScreen();
    }

    EXPECT_GT (colours, 50u);

    // The frame around the plug-in's window alone would be one colour.
    const auto frame = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
    std::set<juce::uint32> frameColours;

    for (int y = 0; y < frame.getHeight(); y += 2)
        for (int x = 0; x < frame.getWidth(); x += 2)
            frameColours.insert (frame.getPixelAt (x, y).getARGB());

    EXPECT_LT (frameColours.size(), 10u) << "what the grab shows is the plug-in's own drawing";

    // Closing: the close button asks for the removal, which comes after the handler.
    window->closeButtonPressed();
    EXPECT_EQ (main->editorWindows.size(), 1u);
    EXPECT_TRUE (testing_support::pumpUntil (5000, [&] { return main->editorWindows.empty(); }));
    EXPECT_TRUE (main->presetCheckPending);
    EXPECT_EQ (main->settingsSaveCountdown, MainComponent::saveDelayTicks);
}

TEST_F (EditorWindows, APluginWithoutAnEditorGetsTheGenericOne)
{
    // A plug-in of this process that offers no editor of its own.
    testing_support::appendToChain (engine, namedSlot ("No Editor", {}, true));
    main->refreshChain();

    main->openEditor (0);
    ASSERT_NE (windowOf (0), nullptr);
    EXPECT_NE (dynamic_cast<juce::GenericAudioProcessorEditor*> (windowOf (0)->getContentComponent()), nullptr);
    EXPECT_EQ (windowOf (0)->getName(), "No Editor");
}

TEST_F (EditorWindows, OneWindowPerSlotBroughtToTheFrontAgain)
{
    addFixture ("Orlenza Test Gain");
    addFixture ("Orlenza Test Gain");

    main->openEditor (0);
    auto* first = windowOf (0);
    ASSERT_NE (first, nullptr);
    main->openEditor (0);
    EXPECT_EQ (main->editorWindows.size(), 1u);
    EXPECT_EQ (windowOf (0), first);

    main->openEditor (1);
    EXPECT_EQ (main->editorWindows.size(), 2u) << "two slots of the same plug-in, two windows";
    EXPECT_NE (windowOf (1), first);

    // Outside the chain: nothing.
    for (const auto index : { -1, 2, 1000 })
        main->openEditor (index);

    EXPECT_EQ (main->editorWindows.size(), 2u);

    // A card's button and a row's button open their slot's window when it is closed, and
    // bring the one that is open to the front without another.
    const struct { const char* what; int index; std::function<juce::Button&()> button; } ways[] {
        { "card", 1, [this]() -> juce::Button& { return main->cardStrip.cards[1]->openButton; } },
        { "row", 0, [this]() -> juce::Button& { return row (0)->settingsButton; } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.what);
        main->editorWindows.erase (engine.slots[(size_t) way.index].get());
        ASSERT_EQ (windowOf (way.index), nullptr);

        way.button().triggerClick();
        ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
        auto* opened = windowOf (way.index);
        ASSERT_NE (opened, nullptr);
        EXPECT_EQ (main->editorWindows.size(), 2u);

        way.button().triggerClick();
        ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
        EXPECT_EQ (windowOf (way.index), opened);
        EXPECT_EQ (main->editorWindows.size(), 2u);
    }
}

TEST_F (EditorWindows, ARemovalAfterTheWindowIsGoneOnlyAsksForTheChecks)
{
    addFixture ("Orlenza Test Gain");
    main->openEditor (0);
    auto* window = windowOf (0);
    ASSERT_NE (window, nullptr);

    // The close is asked for, then a preset is applied before the removal runs.
    window->closeButtonPressed();
    main->editorWindows.clear();
    main->presetCheckPending = false;
    main->settingsSaveCountdown = 0;
    main->applyingPreset = true;
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the removal is handled";
    EXPECT_FALSE (main->presetCheckPending) << "not while a preset is being applied";
    EXPECT_EQ (main->settingsSaveCountdown, MainComponent::saveDelayTicks);
    main->applyingPreset = false;

    // A stale removal leaves a newer window of the same slot alone.
    main->openEditor (0);
    auto* newer = windowOf (0);
    ASSERT_NE (newer, nullptr);
    newer->closeButtonPressed();
    main->editorWindows.clear();
    main->openEditor (0);
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the closed window's removal is handled";
    EXPECT_EQ (main->editorWindows.size(), 1u);
}

TEST_F (EditorWindows, RemovingASlotClosesItsWindowFirst)
{
    addFixture ("Orlenza Test Gain");
    addFixture ("Orlenza Test Gain");
    main->openEditor (0);
    main->openEditor (1);
    juce::Component::SafePointer<juce::Component> first (windowOf (0));

    main->showCardMenu (0, &main->cardStrip.cards[0]->menuButton);
    chooseMenuItem (3); // delete
    EXPECT_EQ (engine.slots.size(), 1u);
    EXPECT_EQ (first, nullptr);
    EXPECT_EQ (main->editorWindows.size(), 1u);
    EXPECT_NE (windowOf (0), nullptr) << "the other slot keeps its window";
}

TEST_F (EditorWindows, ASlotWhosePluginIsMissingOpensNoWindowAndSaysWhy)
{
    setMissingChain ({ "Gone Verb" });
    main->openEditor (0);
    EXPECT_TRUE (main->editorWindows.empty());
    const auto shown = messages();
    ASSERT_EQ (shown.size(), 1);
    EXPECT_TRUE (shown[0].contains ("Gone Verb")) << shown[0];
    EXPECT_TRUE (shown[0].contains (utf8 ("読み込まれていない"))) << shown[0];
}
