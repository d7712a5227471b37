// The advanced settings page with the running program behind it, and the help and about
// pages: the autostart switch, the display size, the scan information, the settings folder
// and the pages' layouts.

#include "RunningApp.h"

#include "platform/PlatformAutostart.h"
#include "settings/UiScale.h"
#include "ui/ScanSettingsComponent.h"
#include "ui/ScanTestSupport.h"
#include "ui/SimulatedMainFixture.h"
#include "look/Utf8.h"

/** The tests of the main window's content alone call create(); the others start the program. */
struct AdvancedPage : public ui_testing::SimulatedMain
{
};

TEST_F (AdvancedPage, TheAutostartSwitchWritesAndRemovesTheDesktopEntry)
{
    // The switch acts through the running program, so this test starts it through RunningApp
    // rather than create().
    app_testing::RunningApp running;
    auto& main = running.main();
    // The desktop entry's path is derived from the autostart name, and the test checks it on disk.
    const auto entry = PlatformAutostart::entryFile (KelvaneApplication::autostartName);
    // A fresh home starts with autostart off, so the first click turns it on and the second turns
    // it off.
    ASSERT_FALSE (main.autostartSwitch.getToggleState());

    main.autostartSwitch.triggerClick();
    // The click is handled through posted messages, so the state and the file are checked only
    // after those messages have been pumped.
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
    EXPECT_TRUE (main.autostartSwitch.getToggleState());
    ASSERT_TRUE (entry.existsAsFile());
    EXPECT_TRUE (entry.loadFileAsString().contains ("--autostart"));
    EXPECT_TRUE (ui_testing::takeMessageBoxes().empty());
    // parseXML gives null for a missing file, so this passes only if nothing was saved.
    EXPECT_EQ (juce::parseXML (settingsFile()), nullptr) << "the switch does not touch the settings file";

    main.autostartSwitch.triggerClick();
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
    EXPECT_FALSE (main.autostartSwitch.getToggleState());
    // exists() rather than existsAsFile(): no file or folder of that name may remain.
    EXPECT_FALSE (entry.exists());
}

TEST_F (AdvancedPage, AFailedAutostartChangePutsTheSwitchBackWithAMessage)
{
    app_testing::RunningApp running;
    auto& main = running.main();

    // A file where the autostart folder belongs: no entry can be written.
    const auto folder = PlatformAutostart::entryFile (KelvaneApplication::autostartName).getParentDirectory();
    // Deleting the folder and recreating only its parent leaves room for a plain file under the
    // folder's name. Writing the entry inside it must then fail.
    folder.deleteRecursively();
    folder.getParentDirectory().createDirectory();
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    main.autostartSwitch.triggerClick();
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
    // After the failure the switch shows what is on disk, which is off here, not the state the
    // click asked for.
    EXPECT_FALSE (main.autostartSwitch.getToggleState()) << "back to the real state";

    const auto boxes = ui_testing::takeMessageBoxes();
    // Exactly one box is expected: the failure is reported once, with the program's name as title
    // and a warning icon.
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Orlenza");
    EXPECT_EQ (boxes[0].message, utf8 ("自動起動の設定を変更できませんでした"));
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
}

TEST_F (AdvancedPage, TheDisplaySizeBoxChangesTheScaleAndSavesAtOnce)
{
    // The program starts with a settings file holding uiScale 115, so the box comes up on that
    // saved size.
    app_testing::RunningApp running ("uiScale=\"115\"");
    auto& main = running.main();
    EXPECT_EQ (main.uiScaleBox.getSelectedId(), 115);
    EXPECT_EQ (main.uiScaleBox.getText(), utf8 ("115 ％"));
    EXPECT_EQ (main.uiScaleBox.getNumItems(), 3);

    // sendNotificationSync runs the box's handler before setSelectedId returns, so the scale
    // globals and the file can be checked straight after.
    main.uiScaleBox.setSelectedId (100, juce::sendNotificationSync);
    EXPECT_EQ (requestedUiScale, 100);
    // The requested and effective scales are both 100 here, because 100 fits.
    EXPECT_EQ (effectiveUiScale, 100);
    // The desktop's global scale factor follows the effective scale, and 100 gives 1.0.
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);

    const auto saved = juce::parseXML (settingsFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("uiScale"), 100) << "written without waiting for the countdown";
    // When the requested and effective scales agree, the note gives the general description.
    EXPECT_EQ (main.uiScaleNote.getText(), utf8 ("文字やボタンをまとめて大きくします。画面に入りきらないときは自動で小さくします。"));
}

TEST_F (AdvancedPage, TheScaleNoteSaysWhenTheDisplayForcedASmallerScale)
{
    // create() builds only the main component, so the scale globals can be set by hand.
    create();
    auto& main = *this->main;

    // Each case sets both scales and has the note rebuilt. In the first three the display forces a
    // smaller scale, and in the last the two agree.
    struct Case { int requested, effective; const char* note; };
    const std::vector<Case> cases {
        { 130, 115, "この画面には入りきらないため、115 ％で表示しています。" },
        { 115, 100, "この画面には入りきらないため、100 ％で表示しています。" },
        { 100, 90, "この画面には入りきらないため、90 ％で表示しています。" },
        { 130, 130, "文字やボタンをまとめて大きくします。画面に入りきらないときは自動で小さくします。" },
    };

    for (const auto& c : cases)
    {
        requestedUiScale = c.requested;
        effectiveUiScale = c.effective;
        main.updateScaleNote();
        // The box keeps showing the requested size even when a smaller one is in effect; only the
        // note tells them apart.
        EXPECT_EQ (main.uiScaleBox.getSelectedId(), c.requested);
        EXPECT_EQ (main.uiScaleNote.getText(), utf8 (c.note));
    }
}

TEST_F (AdvancedPage, TheScanInformationCountsTheEffectsAndListsTheFolders)
{
    create();
    auto& main = *this->main;

    // Three folders separated by semicolons. The label joins them with a spaced slash, and with
    // nothing scanned yet the count is 0.
    main.engine.scanPath = juce::FileSearchPath ("/a/vst3;/b/vst3;/c/vst3");
    main.showPage (MainComponent::advancedPage);
    EXPECT_EQ (main.scanInfoLabel.getText(), utf8 ("スキャン済みの VST3: 0 個\nスキャン先: /a/vst3  /  /b/vst3  /  /c/vst3"));
    // The label ends with the full path of the settings file in the test's home.
    EXPECT_EQ (main.settingsPathLabel.getText(),
               utf8 ("設定は自動で保存されます（exe を上書きして更新しても引き継がれます）。\n") + settingsFile().getFullPathName());

    // scanFixture adds one scanned effect. The label changes only through updateScanInfo, so that
    // is called by hand.
    testing_support::scanFixture (main.engine, "Orlenza Test Gain");
    main.updateScanInfo();
    EXPECT_TRUE (main.scanInfoLabel.getText().startsWith (utf8 ("スキャン済みの VST3: 1 個\n")));
}

TEST_F (AdvancedPage, OpeningTheSettingsFolderCreatesItAndGoesThroughOneSeam)
{
    create();
    auto& main = *this->main;
    juce::Array<juce::File> opened;
    // The seam records the folder instead of opening anything on the desktop.
    main.onOpenFolder = [&] (const juce::File& folder) { opened.add (folder); };

    const auto folder = settingsFile().getParentDirectory();
    // Removing the folder first shows that the button recreates it before handing it over.
    folder.deleteRecursively();

    main.openSettingsFolderButton.triggerClick();
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
    ASSERT_EQ (opened.size(), 1);
    // There is one call per click, and it names the settings file's parent folder.
    EXPECT_EQ (opened[0], folder);
    EXPECT_TRUE (folder.isDirectory());
}

TEST_F (AdvancedPage, TheCardsStackWithinTheirWidthAndAreCutToThePage)
{
    create();
    auto& main = *this->main;
    auto& page = main.pages[MainComponent::advancedPage];

    struct Case { int width, height; std::vector<juce::Rectangle<int>> cards; };
    // At 1000 wide the cards stay 760 wide, and at 600 they take the whole width. From a height of
    // 614 the cards keep their full heights and 14 px gaps, and 484 + 130 = 614 is exactly the
    // full stack. At 613 and below they drop to compact heights with 8 px gaps (158 + 8 = 166). At
    // 250 the second card is cut to 84 (250 - 166), and the last two shrink to zero height at y
    // 250.
    const std::vector<Case> cases {
        { 1000, 800, { { 0, 0, 760, 174 }, { 0, 188, 760, 118 }, { 0, 320, 760, 150 }, { 0, 484, 760, 130 } } },
        { 600, 800,  { { 0, 0, 600, 174 }, { 0, 188, 600, 118 }, { 0, 320, 600, 150 }, { 0, 484, 600, 130 } } },
        // Lower than the four cards with their room around them, as on a laptop's screen: the
        // cards give up that room and all fit.
        { 972, 579,  { { 0, 0, 760, 158 }, { 0, 166, 760, 110 }, { 0, 284, 760, 134 }, { 0, 426, 760, 118 } } },
        { 972, 613,  { { 0, 0, 760, 158 }, { 0, 166, 760, 110 }, { 0, 284, 760, 134 }, { 0, 426, 760, 118 } } },
        { 972, 614,  { { 0, 0, 760, 174 }, { 0, 188, 760, 118 }, { 0, 320, 760, 150 }, { 0, 484, 760, 130 } } },
        // Lower still, the lower cards are cut.
        { 900, 250,  { { 0, 0, 760, 158 }, { 0, 166, 760, 84 }, { 0, 250, 760, 0 }, { 0, 250, 760, 0 } } },
    };

    for (const auto& c : cases)
    {
        page.setBounds (0, 0, c.width, c.height);
        // setBounds lays the page out again, which fills panels with one rectangle per card.
        ASSERT_EQ (page.panels.size(), 4);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (page.panels[i], c.cards[(size_t) i]) << c.width << "x" << c.height << " card " << i;
    }

    page.setBounds (0, 0, 1000, 800);
    // Back at 1000 x 800, the widgets sit at fixed places in their cards; the switch, for example,
    // is inset 20 px and spans 720 of the card's 760 px.
    EXPECT_EQ (main.autostartSwitch.getBounds(), juce::Rectangle<int> (20, 50, 720, 30));
    EXPECT_EQ (main.uiScaleBox.getBounds(), juce::Rectangle<int> (150, 236, 130, 32));
    EXPECT_EQ (main.addFromFileButton.getBounds(), juce::Rectangle<int> (386, 414, 160, 32));
    EXPECT_EQ (main.openSettingsFolderButton.getBounds(), juce::Rectangle<int> (20, 566, 150, 32));
    EXPECT_TRUE (main.autostartSwitch.getProperties()["switch"]);
}

TEST_F (AdvancedPage, TheHelpTextIsFixedAndTheAboutCardSitsTopLeft)
{
    create();
    auto& main = *this->main;
    ui_testing::showOnDesktop (main);
    main.showPage (MainComponent::helpPage);
    ASSERT_NE (main.helpText, nullptr);

    const auto lines = juce::StringArray::fromLines (main.helpText->getText());
    // fromLines gives one more entry than there are line breaks, so 41 ended lines count as 42.
    ASSERT_EQ (lines.size(), 42) << "41 lines, each ended by a line break";
    EXPECT_EQ (lines[0], utf8 ("■ 基本の流れ"));
    // These lines are checked by code point, so a similar-looking character would fail the
    // comparison.
    EXPECT_TRUE (lines[12].contains (juce::String::charToString (0xfe19) + utf8 (" で移動")));
    EXPECT_TRUE (lines[16].contains (utf8 ("○%") + juce::String::charToString (0x3000) + utf8 ("音切れ")));
    EXPECT_TRUE (lines[6].startsWith ("   "));
    EXPECT_EQ (lines[40], utf8 ("・モニター（自分の声を聞く）は「モニター」ページでモニター先を選んでからオンにします"));
    EXPECT_TRUE (main.helpText->isReadOnly());
    // Read-only with no caret: the text scrolls but cannot be edited.
    EXPECT_FALSE (main.helpText->isCaretVisible());

    main.pages[MainComponent::helpPage].setBounds (0, 0, 1200, 600);
    // At 1200 x 600 the text takes 900 px of width from the left and the full height.
    EXPECT_EQ (main.helpText->getBounds(), juce::Rectangle<int> (0, 0, 900, 600));

    // The text lives only while the page shows; left and come back to, it shows the lines the
    // user had scrolled to.
    const auto view = [&main]() -> juce::Viewport*
    {
        // The viewport is looked up on every call, because the editor is rebuilt each time the
        // page shows.
        for (auto* child : main.helpText->getChildren())
            if (auto* found = dynamic_cast<juce::Viewport*> (child))
                return found;

        return nullptr;
    };
    ASSERT_NE (view(), nullptr);
    view()->setViewPosition (0, 60);
    // A position of 60 holds only when the content is taller than the viewport; otherwise the
    // viewport clamps it.
    ASSERT_EQ (view()->getViewPositionY(), 60) << "the text is longer than the page";
    main.showPage (MainComponent::aboutPage);
    // Leaving the page destroys the editor. Showing the page again builds a new one, which is
    // expected back at 60.
    EXPECT_EQ (main.helpText, nullptr);
    main.showPage (MainComponent::helpPage);
    ASSERT_NE (main.helpText, nullptr);
    EXPECT_EQ (view()->getViewPositionY(), 60);

    main.pages[MainComponent::aboutPage].setBounds (0, 0, 1200, 600);
    ASSERT_EQ (main.pages[MainComponent::aboutPage].panels.size(), 1);
    // The about page's single card is 660 x 330 at the top left when there is room, and takes the
    // whole page when that is smaller, 500 x 200 here.
    EXPECT_EQ (main.pages[MainComponent::aboutPage].panels[0], juce::Rectangle<int> (0, 0, 660, 330));
    main.pages[MainComponent::aboutPage].setBounds (0, 0, 500, 200);
    EXPECT_EQ (main.pages[MainComponent::aboutPage].panels[0], juce::Rectangle<int> (0, 0, 500, 200));
}

TEST_F (AdvancedPage, AddingFromAFileStartsInTheEffectsFolderAndPutsTheEffectAtTheChainsEnd)
{
    create();
    auto& main = *this->main;
    // One effect is loaded first, so the chosen one must land after it, in slot 1.
    main.loadPluginFile (testing_support::zamFolder().getChildFile ("ZamGate.vst3"));
    ASSERT_EQ (main.engine.slots.size(), 1u);

    main.addFromFileButton.triggerClick();
    // The chooser opens asynchronously, so messages are pumped for up to 2 s until its box
    // appears.
    ASSERT_TRUE (ui_testing::pumpUntil (2000, [] { return ui_testing::openFileChooserBox() != nullptr; }));
    auto* browser = ui_testing::findChild<juce::FileBrowserComponent> (*ui_testing::openFileChooserBox());
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (browser->getRoot(), testing_support::zamFolder()) << "the system's effects folder, with no own one in the home";

    ASSERT_TRUE (ui_testing::chooseInOpenFileChooser ("ZamComp.vst3"));
    // Loading is posted as well, so the slots become two only once the chosen file has been loaded
    // and appended.
    ASSERT_TRUE (ui_testing::pumpUntil (3000, [&] { return main.engine.slots.size() == 2u; }));
    EXPECT_EQ (main.engine.slots[1]->description.name, "ZamComp");
    EXPECT_TRUE (ui_testing::takeMessageBoxes().empty());
}

TEST_F (AdvancedPage, ItsPluginButtonsOpenTheScanAndTheScanFolderDialogs)
{
    create();
    auto& main = *this->main;
    // An empty folder is the only scan path, so neither dialog finds anything to scan.
    const auto empty = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("no-plugins");
    empty.createDirectory();
    main.engine.scanPath = juce::FileSearchPath (empty.getFullPathName());

    // Each button is paired with a check that finds its dialog's content open.
    struct Case { juce::Button* button; bool (*isOpen)(); };
    const std::vector<Case> cases {
        { &main.advancedScanButton, [] { return ui_testing::openContent<ScanComponent>() != nullptr; } },
        { &main.scanFoldersButton,  [] { return ui_testing::openContent<ScanSettingsComponent>() != nullptr; } },
    };

    for (const auto& c : cases)
    {
        c.button->triggerClick();
        EXPECT_TRUE (ui_testing::pumpUntil (2000, c.isOpen)) << c.button->getButtonText();

        // Escape is sent straight to each open dialog, so the next case starts with none open.
        for (auto* dialog : ui_testing::openDialogs())
            static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

        EXPECT_TRUE (ui_testing::pumpUntil (2000, [] { return ui_testing::openDialogs().isEmpty(); }));
        // Boxes left behind by the dialogs are taken and dropped, so they do not reach later
        // checks.
        ui_testing::takeMessageBoxes();
    }
}
