// More presets than the screen holds: the header's selector, the tray's preset menu and the
// mini window's open them with as many rows as the screen's free area holds, the preset in use
// among them, and reach every preset by the keys and the mouse, at every interface scale.

#include "OwnDisplay.h"
#include "RunningApp.h"

#include "app/PresetMenu.h"
#include "app/TrayMenu.h"
#include "look/Utf8.h"
#include "ui/ListMenu.h"

#include <optional>

namespace
{
constexpr int numPresets = 500;

struct Screen
{
    const char* name;
    juce::Point<int> size;
    int panelHeight;
};

const Screen screens[] {
    { "a laptop's 1366 x 768 with a 40 px panel under openbox", { 1366, 768 }, 40 },
    { "1920 x 1080 under openbox", { 1920, 1080 }, 0 },
};

void PrintTo (const Screen& screen, std::ostream* os)
{
    *os << screen.name;
}

const float scales[] { 1.0f, 1.15f, 1.3f };

/** The list open on the desktop, or none. */
ListMenu* openList()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* list = dynamic_cast<ListMenu*> (desktop.getComponent (i)); list != nullptr && list->isVisible())
            return list;

    return nullptr;
}

class LongPresetLists : public ::testing::TestWithParam<Screen>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (display.isReady()) << "Xvfb, openbox and trayer (scripts/deps)";
        running.emplace ("uiScale=\"100\"");

        auto& main = running->main();
        main.presets.clear();

        for (int i = 1; i <= numPresets; ++i)
            main.presets.add (main.createPresetXml (utf8 ("プリセット ") + juce::String (i)).release());

        main.currentPreset = numPresets - 1;
        main.savedSnapshot = MainComponent::presetToString (*main.presets.getLast());
        main.presetDirty = false;
        main.refreshPresetHeader();
    }

    void TearDown() override
    {
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }

    /** The free area of the screen as the window manager keeps it, in the desktop's units. */
    static juce::Rectangle<float> freeArea()
    {
        return OwnDisplay::freeArea().toFloat() / juce::Desktop::getInstance().getGlobalScaleFactor();
    }

    /** The list is open within the free area with as many whole rows as it holds, the preset in
        use among them and highlighted.
    */
    static void expectFillsTheFreeArea (ListMenu* list, int inUse)
    {
        ASSERT_NE (list, nullptr) << "the presets open as a list";
        // A pixel's rounding either way, at a scale.
        const auto area = freeArea().expanded (1.0f);
        const auto bounds = list->getScreenBounds().toFloat();
        EXPECT_TRUE (area.contains (bounds)) << bounds.toString() << " within " << area.toString();

        const auto rows = list->shownRows();
        EXPECT_EQ (rows.getLength() * list->getRowHeight(), list->getList().getViewport()->getViewHeight()) << "whole rows";
        EXPECT_GT (bounds.getHeight() + (float) list->getRowHeight(), freeArea().getHeight()) << "no room for one more row";
        EXPECT_TRUE (rows.contains (inUse)) << "the preset in use is shown: " << rows.getStart() << " to " << rows.getEnd();
        EXPECT_EQ (list->highlighted(), inUse);
    }

    OwnDisplay display { true, true, GetParam().size, GetParam().panelHeight };
    // The framework lets go of the display before it ends.
    struct FrameworkEndsFirst { ~FrameworkEndsFirst() { juce::shutdownJuce_GUI(); } } frameworkEndsFirst;
    std::optional<app_testing::RunningApp> running;
};
}

TEST_P (LongPresetLists, TheHeadersSelectorShowsAsManyRowsAsTheScreenHoldsAndReachesEveryPreset)
{
    auto& main = running->main();
    auto* window = running->app.mainWindow->getPeer();
    ASSERT_NE (window, nullptr);

    for (const auto scale : scales)
    {
        SCOPED_TRACE ("scale " + juce::String (scale));
        juce::Desktop::getInstance().setGlobalScaleFactor (scale);
        ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the windows have heard of the scale";
        const auto inUse = main.currentPreset;

        main.presetBox.showPopup();
        auto* list = openList();
        expectFillsTheFreeArea (list, inUse);
        ASSERT_FALSE (HasFatalFailure());

        // The keys go to the main window, which has them, and reach every preset.
        const auto key = [&] (int code)
        {
            window->handleKeyPress (juce::KeyPress (code));
            return list->highlighted();
        };

        EXPECT_EQ (key (juce::KeyPress::homeKey), 0);
        EXPECT_TRUE (list->shownRows().contains (0));
        EXPECT_GT (key (juce::KeyPress::pageDownKey), 0);
        EXPECT_TRUE (list->shownRows().contains (list->highlighted()));
        EXPECT_EQ (key (juce::KeyPress::endKey), numPresets - 1);
        EXPECT_TRUE (list->shownRows().contains (numPresets - 1));

        // The wheel scrolls through them too, and a click chooses one.
        key (juce::KeyPress::homeKey);
        auto* peer = list->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto inside = peer->getComponent().getLocalPoint (&list->getList(), list->getList().getLocalBounds().getCentre()).toFloat();
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inside, juce::Time::currentTimeMillis(),
                                { 0.0f, -1.0f, false, false, false });
        const auto scrolled = list->shownRows();
        EXPECT_GT (scrolled.getStart(), 0) << "the wheel scrolls the list";

        const auto chosen = scrolled.getStart() + 1;
        const auto row = list->getList().getRowPosition (chosen, true).getCentre();
        const auto at = peer->getComponent().getLocalPoint (&list->getList(), row).toFloat();

        for (const auto mods : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());

        EXPECT_TRUE (testing_support::pumpUntil (5000, [&] { return openList() == nullptr && main.currentPreset == chosen; }))
            << "the click switches to the preset under it; in use: " << main.currentPreset;

        // Return chooses the highlighted one, and the list opens again on it.
        main.presetBox.showPopup();
        list = openList();
        ASSERT_NE (list, nullptr);
        EXPECT_EQ (key (juce::KeyPress::upKey), chosen - 1);
        window->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (testing_support::pumpUntil (5000, [&] { return openList() == nullptr && main.currentPreset == chosen - 1; }))
            << "Return switches to it; in use: " << main.currentPreset;

        // Back to the last one for the next scale, and Escape closes the list with no choice.
        main.requestSwitch (numPresets - 1);
        main.presetBox.showPopup();
        ASSERT_NE (openList(), nullptr);
        window->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (testing_support::pumpUntil (5000, [] { return openList() == nullptr; }));
        EXPECT_EQ (main.currentPreset, numPresets - 1);
    }
}

TEST_P (LongPresetLists, TheTraysAndTheMiniWindowsPresetMenusOpenAsListsWithinTheScreen)
{
    auto& app = running->app;
    auto& main = running->main();

    for (const auto scale : scales)
    {
        SCOPED_TRACE ("scale " + juce::String (scale));
        juce::Desktop::getInstance().setGlobalScaleFactor (scale);
        ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the windows have heard of the scale";

        // The pointer on the tray host's icon, at the screen's bottom right.
        juce::Desktop::setMousePosition (freeArea().getBottomRight().roundToInt() + juce::Point<int> (-8, GetParam().panelHeight / 2));
        const TrayMenu tray (app);
        EXPECT_TRUE (app_testing::describeMenu (tray.create()).contains (utf8 ("プリセット…#") + juce::String (PresetMenu::listId)))
            << app_testing::describeMenu (tray.create()).joinIntoString (", ");
        tray.chosen (app, PresetMenu::listId);
        auto* list = openList();
        expectFillsTheFreeArea (list, numPresets - 1);
        ASSERT_FALSE (HasFatalFailure());

        auto* peer = list->getPeer();
        ASSERT_NE (peer, nullptr);
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::upKey));
        peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (testing_support::pumpUntil (5000, [&] { return openList() == nullptr && main.currentPreset == numPresets - 2; }))
            << "the preset above the one in use is chosen by the keys; in use: " << main.currentPreset;

        app.showMini();
        ASSERT_NE (app.mini, nullptr);
        app.mini->showPresetMenu();
        list = openList();
        expectFillsTheFreeArea (list, numPresets - 2);
        ASSERT_FALSE (HasFatalFailure());
        list->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
        list->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (testing_support::pumpUntil (5000, [&] { return openList() == nullptr && main.currentPreset == numPresets - 1; }))
            << "from the mini window too; in use: " << main.currentPreset;
    }
}

INSTANTIATE_TEST_SUITE_P (Screens, LongPresetLists, ::testing::ValuesIn (screens),
                          [] (const ::testing::TestParamInfo<Screen>& info)
                          {
                              return info.param.panelHeight > 0 ? std::string ("LaptopWithPanel") : std::string ("Large");
                          });
