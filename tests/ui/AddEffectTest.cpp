// Adding effects: from a description, from a ".vst3" file with one or several types, the
// messages when that fails, and the card row scrolled to the new card.

#include "ChainTestSupport.h"
#include "ScanTestSupport.h"

#include "ui/PluginPickerComponent.h"

using namespace ui_testing;
using testing_support::fixtureFile;
using testing_support::pumpMessages;
using testing_support::scanFixture;
using testing_support::zamFolder;

namespace
{
// The chain fixture plus one helper that asks the engine's list of known plug-in types about a
// name.
struct AddEffect : public ChainFixture
{
    // Walks engine.knownPlugins and returns true on the first exact name match. An empty list
    // gives false.
    bool isKnown (const juce::String& name) const
    {
        for (const auto& type : engine.knownPlugins.getTypes())
            if (type.name == name)
                return true;

        return false;
    }
};
}

TEST_F (AddEffect, ANewEffectGoesToTheEndAndTheRowScrollsToIt)
{
    // The same fixture is added six times, and each add gets a slot of its own.
    for (int i = 0; i < 6; ++i)
        addFixture ("Orlenza Test Gain");

    ASSERT_EQ (engine.slots.size(), 6u);
    // The audio side's list must already equal the UI's list right after the add, with no messages
    // pumped in between.
    EXPECT_EQ (engine.activeSlots, engine.slots) << "published to the audio thread";
    EXPECT_FALSE (engine.slots[5]->bypassed.load());
    // Six cards give 24 of margin, 196 per card and 34 per gap between cards: 24 + 1176 + 170 =
    // 1370.
    EXPECT_EQ (main->cardStrip.getWidth(), 24 + 196 * 6 + 34 * 5);
    // The view is at its right-most position, the strip's width minus the viewport's, which puts
    // the new last card in sight.
    EXPECT_EQ (main->cardViewport.getViewPositionX(), main->cardStrip.getWidth() - main->cardViewport.getWidth());
    EXPECT_EQ (main->cardStrip.cards[5]->slot, engine.slots[5]);
    // Each add sets the preset check pending and restarts the settings-save countdown at
    // saveDelayTicks.
    EXPECT_TRUE (main->presetCheckPending);
    EXPECT_EQ (main->settingsSaveCountdown, MainComponent::saveDelayTicks);
    EXPECT_TRUE (messages().isEmpty());
}

TEST_F (AddEffect, AnEffectThatCannotBeMadeIsToldAndTheChainStays)
{
    addFixture ("Orlenza Test Gain");
    // A real scanned description whose path is then pointed at a file that is not there, so making
    // it fails inside the framework.
    auto missing = scanFixture (engine, "Orlenza Test Gain");
    missing.fileOrIdentifier = "/nonexistent/Missing.vst3";

    struct Case { juce::PluginDescription description; juce::String told; };

    // Each case pairs a description that cannot be made with a fragment its message must contain.
    // The Wide fixture is refused with the program's own text.
    for (const auto& c : { Case { scanFixture (engine, "Orlenza Test Wide"), utf8 ("8 チャンネルまでしか扱えない") },
                           // The framework's own reason: no format takes a file that is not there.
                           Case { missing, "No compatible plug-in format exists for this plug-in" } })
    {
        // Cleared before each add, so the checks below prove that the failed add set them again.
        main->settingsSaveCountdown = 0;
        main->presetCheckPending = false;
        main->addPlugin (c.description);

        // Only the slot added before the loop remains, so a failed add leaves the chain as it was.
        EXPECT_EQ (engine.slots.size(), 1u);
        const auto shown = messages();
        // Exactly one message per failure; the description's name is printed if the check fails.
        ASSERT_EQ (shown.size(), 1) << c.description.name;
        EXPECT_TRUE (shown[0].isNotEmpty());
        EXPECT_TRUE (shown[0].contains (c.told)) << shown[0];
        // The refresh and the checks happen all the same.
        EXPECT_TRUE (main->presetCheckPending);
        EXPECT_EQ (main->settingsSaveCountdown, MainComponent::saveDelayTicks);
    }
}

TEST_F (AddEffect, FromAFileWithOneEffect)
{
    // With a single effect in the bundle, loadPluginFile adds its type to the known list and puts
    // it straight into the chain.
    main->loadPluginFile (zamFolder().getChildFile ("ZamEQ2.vst3"));
    ASSERT_EQ (chainNames(), juce::StringArray ({ "ZamEQ2" }));
    EXPECT_TRUE (isKnown ("ZamEQ2")) << "the type became known";
    EXPECT_TRUE (messages().isEmpty());
}

TEST_F (AddEffect, FromAFileThatHoldsNoPluginOrOnlyAnInstrument)
{
    // A text file with a .vst3 name in the temp folder, deleted at the end of the test.
    const auto notAPlugin = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Not A Plugin.vst3");
    notAPlugin.replaceWithText ("no module here");

    struct Case { juce::File file; juce::String told; };

    // Three files that add nothing: a non-module, a missing path, and a bundle holding only an
    // instrument. Each must show exactly one message that ends with the file's full path.
    for (const auto& c : { Case { notAPlugin, utf8 ("VST3プラグインとして読み込めませんでした。\n") + notAPlugin.getFullPathName() },
                           Case { juce::File ("/nonexistent/Gone.vst3"), utf8 ("VST3プラグインとして読み込めませんでした。\n/nonexistent/Gone.vst3") },
                           Case { fixtureFile ("Orlenza Test Synth"),
                                  utf8 ("このファイルにはインストゥルメントしか入っていないため、エフェクトとして追加できません。\n")
                                      + fixtureFile ("Orlenza Test Synth").getFullPathName() } })
    {
        main->loadPluginFile (c.file);
        // Checked per case: none of the three files leaves a slot.
        EXPECT_TRUE (engine.slots.empty()) << c.file.getFullPathName();
        EXPECT_EQ (messages(), juce::StringArray (c.told));
    }

    // The instrument is rejected for the chain, but its scan still registers it among the known
    // types.
    EXPECT_TRUE (isKnown ("Orlenza Test Synth")) << "known, though not in the chain";
    EXPECT_TRUE (engine.getVst3Effects().isEmpty()) << "and no effect";
    notAPlugin.deleteFile();
}

TEST_F (AddEffect, SeveralTypesOfferTheEffectsInAMenu)
{
    // Two effects around an instrument, each scanned into the known list.
    const juce::Array<juce::PluginDescription> types { scanFixture (engine, "Orlenza Test Gain"),
                                                       scanFixture (engine, "Orlenza Test Synth"),
                                                       scanFixture (engine, "Orlenza Test Mono") };
    const juce::File file ("/some/Bundle.vst3");

    // The second of the two effects.
    main->offerPluginTypes (types, file);
    auto* menu = openMenuWindow();
    ASSERT_NE (menu, nullptr);
    int items = 0;

    // The visible children of the menu window are counted as the items shown.
    for (auto* child : menu->getChildren())
        items += child->isVisible() ? 1 : 0;

    // Only the two effects are listed, because the instrument is filtered out before the menu is
    // built.
    EXPECT_EQ (items, 2) << "the instrument is left out";
    // With the instrument left out, the second item is the Mono effect.
    chooseMenuItem (2);
    EXPECT_EQ (chainNames(), juce::StringArray ({ "Orlenza Test Mono" }));

    // A dismissed menu adds nothing.
    main->offerPluginTypes (types, file);
    // The menu opens asynchronously, so it is polled before being dismissed.
    ASSERT_TRUE (pumpUntil (5000, [] { return openMenuWindow() != nullptr; })) << "the menu is open";
    juce::PopupMenu::dismissAllActiveMenus();
    // The dismissal is answered through a posted message, which must be handled before the chain
    // is checked.
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the menu's answer is handled";
    EXPECT_EQ (engine.slots.size(), 1u);

    // An instrument among one effect: the effect, without a menu.
    main->offerPluginTypes ({ types[1], types[0] }, file);
    EXPECT_EQ (openMenuWindow(), nullptr);
    // The Gain slot is appended after the Mono slot from the first offer.
    EXPECT_EQ (chainNames(), juce::StringArray ({ "Orlenza Test Mono", "Orlenza Test Gain" }));
    EXPECT_TRUE (messages().isEmpty());
}

TEST_F (AddEffect, TheDashboardsAndTheChainPagesAddButtonsOpenThePicker)
{
    // One effect known: the buttons open the picker rather than a scan.
    scanFixture (engine, "Orlenza Test Gain");

    // The buttons are tried in turn. The first picker must be closed, and its close handled,
    // before the second click.
    for (auto* button : { &main->addEffectButton, &main->chainAddButton })
    {
        button->triggerClick();
        // The picker opens asynchronously, so it is polled for up to two seconds.
        ASSERT_TRUE (pumpUntil (2000, [] { return openContent<PluginPickerComponent>() != nullptr; }))
            << button->getButtonText();
        closeAllDialogs();
        ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the picker's close is handled";
    }
}

TEST_F (AddEffect, ThePickerScansOnceWhenNothingIsKnownAndAddsWhatIsPicked)
{
    // A folder holding one copy of the Gain fixture becomes the only scan path.
    PluginFolder plugins ("picker-plugins");
    plugins.copy (fixtureFile ("Orlenza Test Gain"));
    engine.scanPath = juce::FileSearchPath (plugins.folder.getFullPathName());

    // Nothing known: the first time scans, and the scan's end opens the picker.
    main->showPicker();
    // The automatic scan is marked done as soon as showPicker returns, so nothing known on a later
    // call opens the picker instead of scanning again.
    EXPECT_TRUE (main->autoScanDone);
    ASSERT_NE (openContent<ScanComponent>(), nullptr);
    EXPECT_EQ (openContent<PluginPickerComponent>(), nullptr);
    // The end of the scan opens the picker, which may take up to ten seconds.
    ASSERT_TRUE (pumpUntil (10000, [] { return openContent<PluginPickerComponent>() != nullptr; }));
    auto* picker = openContent<PluginPickerComponent>();
    ASSERT_EQ (picker->allPlugins.size(), 1);

    picker->pickSelected();
    // The slot is added after pickSelected returns, so the chain is polled.
    ASSERT_TRUE (pumpUntil (2000, [this] { return ! engine.slots.empty(); }));
    EXPECT_EQ (chainNames(), juce::StringArray ({ "Orlenza Test Gain" }));
    EXPECT_EQ (openContent<PluginPickerComponent>(), nullptr);

    // Nothing known again, but the one automatic scan has run: the picker, empty.
    engine.knownPlugins.clear();
    main->showPicker();
    ASSERT_NE (openContent<PluginPickerComponent>(), nullptr);
    // The picker shows emptyNote rather than starting a scan.
    EXPECT_TRUE (openContent<PluginPickerComponent>()->emptyNote.isVisible());
    EXPECT_EQ (openContent<ScanComponent>(), nullptr);

    // Its own scan button scans and opens it again.
    openContent<PluginPickerComponent>()->scanButton.triggerClick();
    // The scan button opens ScanComponent, and the end of that scan reopens the picker with the
    // one fixture.
    ASSERT_TRUE (pumpUntil (2000, [] { return openContent<ScanComponent>() != nullptr; }));
    ASSERT_TRUE (pumpUntil (10000, [] { return openContent<PluginPickerComponent>() != nullptr; }));
    EXPECT_EQ (openContent<PluginPickerComponent>()->allPlugins.size(), 1);
}
