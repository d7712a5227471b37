// The scan-folder dialog: it edits a copy of the folders and hands them to the engine however
// it is closed.

#include "ScanTestSupport.h"
#include "UiTestSupport.h"

#include "ui/MainComponent.h"
#include "ui/ScanSettingsComponent.h"

using namespace ui_testing;

namespace
{
// Fixture: an engine with two scan folders, "/a/vst3;/b/vst3", and a main window's content over
// it.
struct ScanFolders : public AllowWindows, public WithLookAndFeel
{
    ScanFolders()
    {
        engine.scanPath = juce::FileSearchPath ("/a/vst3;/b/vst3");
        main = std::make_unique<MainComponent> (engine);
        // With the timer stopped, settingsSaveCountdown never ticks down on its own, so a test can
        // compare it exactly with saveDelayTicks.
        main->stopTimer();
    }

    ~ScanFolders() override
    {
        // The main component goes first, while the engine it refers to still exists.
        main = nullptr;
    }

    ScanSettingsComponent* open()
    {
        // Zeroing the countdown first means that a value of saveDelayTicks seen after a close was
        // set by that close.
        main->settingsSaveCountdown = 0;
        main->showScanSettings();
        auto* content = openContent<ScanSettingsComponent>();
        EXPECT_NE (content, nullptr);
        return content;
    }

    static void escape()
    {
        // Sends Escape to the oldest dialog on the desktop; callers have exactly one open.
        static_cast<juce::Component*> (openDialogs()[0])->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }

    bool closed()
    {
        // The close reaches the desktop through the message loop, so this polls for up to two
        // seconds until no dialog is left.
        return pumpUntil (2000, [] { return openDialogs().isEmpty(); });
    }

    AudioEngine engine;
    std::unique_ptr<MainComponent> main;
};
}

TEST_F (ScanFolders, ResetShowsTheDefaultsAndEscapeStillStoresThem)
{
    auto* dialog = open();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (openDialogs()[0]->getName(), juce::String::fromUTF8 ("スキャン先フォルダの設定"));
    EXPECT_EQ (dialog->pathList.getPath().toString(), "/a/vst3;/b/vst3");

    dialog->resetButton.triggerClick();
    // The defaults are polled for rather than read at once after the click.
    EXPECT_TRUE (pumpUntil (5000, [&] { return dialog->pathList.getPath().toString() == engine.getDefaultVst3Paths().toString(); }))
        << dialog->pathList.getPath().toString();
    EXPECT_EQ (engine.scanPath.toString(), "/a/vst3;/b/vst3") << "the engine waits for the close";

    escape();
    ASSERT_TRUE (closed());
    EXPECT_EQ (engine.scanPath.toString(), engine.getDefaultVst3Paths().toString());
    EXPECT_EQ (main->settingsSaveCountdown, MainComponent::saveDelayTicks);
}

TEST_F (ScanFolders, EveryCloseWritesTheListBackAndStartsTheSaveCountdown)
{
    const std::vector<std::pair<const char*, std::function<void (ScanSettingsComponent&)>>> closes {
        { "close button", [] (ScanSettingsComponent& d) { d.closeButton.triggerClick(); } },
        { "Escape", [] (ScanSettingsComponent&) { escape(); } },
    };

    for (const auto& [name, close] : closes)
    {
        // Unchanged: the same folders go back, and the countdown runs all the same.
        auto* dialog = open();
        ASSERT_NE (dialog, nullptr);
        close (*dialog);
        ASSERT_TRUE (closed()) << name;
        EXPECT_EQ (engine.scanPath.toString(), "/a/vst3;/b/vst3") << name;
        EXPECT_EQ (main->settingsSaveCountdown, MainComponent::saveDelayTicks) << name;

        // Edited: the list as it stands.
        dialog = open();
        auto path = dialog->pathList.getPath();
        // Inserting at the front gives "/c;/a;/b"; removing index 2 then drops "/b", leaving
        // "/c/vst3;/a/vst3".
        path.add (juce::File ("/c/vst3"), 0);
        path.remove (2);
        dialog->pathList.setPath (path);
        close (*dialog);
        ASSERT_TRUE (closed()) << name;
        EXPECT_EQ (engine.scanPath.toString(), "/c/vst3;/a/vst3") << name;
        EXPECT_EQ (main->settingsSaveCountdown, MainComponent::saveDelayTicks) << name;

        // Puts back the starting folders so the next way of closing begins from the same list.
        engine.scanPath = juce::FileSearchPath ("/a/vst3;/b/vst3");
    }
}
