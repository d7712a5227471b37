// The mini window while a prompt of the main window waits for its answer, and the tray's preset
// list with more presets than the screen holds: the built program on a laptop's screen with a
// panel, under a window manager, driven only by clicks and keys, and checked by what the screen
// shows, what the simulated cable plays and what the settings file keeps.

#include "ProgramEnding.h"
#include "AppProcess.h"
#include "DeskWindows.h"
#include "OwnDisplay.h"
#include "PictureFigures.h"
#include "ProgramLayout.h"
#include "RecordedOutput.h"

#include "app/MiniWidget.h"
#include "look/Palette.h"
#include "look/Utf8.h"
#include "platform/SimulatedAudio.h"
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

namespace
{
constexpr int startTimeoutMs = 60000;
constexpr int uiTimeoutMs = 20000;
constexpr float voiceFloorDb = -45.0f;
constexpr float silenceDb = -120.0f;
constexpr int numPresets = 500;
const juce::Point<int> screenSize { 1366, 768 };
constexpr int panelHeight = 40;

class AcceptanceOfTheMiniWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (display.isReady()) << "Xvfb, openbox and trayer (scripts/deps)";
        SimulatedAudio::setForced (true);
        recordings.createDirectory();

        // Many presets, the last one in use.
        juce::XmlElement document ("KELVANE");
        document.setAttribute ("stableMigrated", 1);
        auto* presets = document.createNewChildElement ("PRESETS");
        presets->setAttribute ("current", numPresets - 1);

        for (int i = 1; i <= numPresets; ++i)
            presets->createNewChildElement ("PRESET")->setAttribute ("name", utf8 ("プリセット ") + juce::String (i));

        settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (document.writeTo (settingsFile()));
    }

    void TearDown() override
    {
        ProgramEnding::end (app);
    }

    std::unique_ptr<juce::XmlElement> presetsSaved() const
    {
        if (auto document = juce::parseXML (settingsFile()))
            if (auto* presets = document->getChildByName ("PRESETS"))
                return std::make_unique<juce::XmlElement> (*presets);

        return {};
    }

    /** The program's mapped windows but the main window, the ones named and its tray icon. */
    juce::StringArray otherWindows (const juce::StringArray& named) const
    {
        auto windows = DeskWindows::visibleWindows (app->pid());

        for (const auto& window : named)
            windows.removeString (window);

        for (const auto& docked : OwnDisplay::dockedProgramWindows())
            windows.removeString (juce::String (docked.getHexValue64()));

        return windows;
    }

    juce::String waitForNewWindow (const juce::StringArray& known) const
    {
        juce::String found;
        waitUntil (uiTimeoutMs, [&]
        {
            const auto windows = otherWindows (known);
            found = windows.isEmpty() ? juce::String() : windows[0];
            return found.isNotEmpty();
        });
        return found;
    }

    std::optional<float> cableLevelNow (double seconds = 0.3) const
    {
        return cable.levelAfter (cable.mark(), seconds, 10000);
    }

    // The layout reaches the display that was there before this test's own.
    ProgramLayout layout;
    OwnDisplay display { true, true, screenSize, panelHeight };
    const juce::File recordings { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("recordings") };
    const RecordedOutput cable { recordings, "cable" };
    std::unique_ptr<AppProcess> app;
};
}

TEST_F (AcceptanceOfTheMiniWindow, ItMutesWhileTheNamePromptWaitsAndTheTraysPresetListFitsTheScreen)
{
    app = std::make_unique<AppProcess> (juce::StringArray(),
                                        juce::StringArray { juce::String (SimulatedAudio::recordVariable) + "=" + recordings.getFullPathName() },
                                        juce::File());
    juce::String mainWindow;
    ASSERT_TRUE (waitUntil (startTimeoutMs, [&]
    {
        for (const auto& window : app->mainWindows (true))
            if (DeskWindows::screenArea (window).getWidth() >= 800)
                mainWindow = window;

        return mainWindow.isNotEmpty();
    })) << "the main window shows";

    // The screen holds the window at the full scale.
    layout.placeMainWindow (DeskWindows::screenArea (mainWindow), 100);
    const auto voice = [&] { const auto level = cableLevelNow (0.5); return level.has_value() && *level > voiceFloorDb; };
    const auto silent = [&] { const auto level = cableLevelNow(); return level.has_value() && *level < silenceDb; };
    ASSERT_TRUE (waitUntil (uiTimeoutMs, voice)) << "the cable carries the voice";

    // The header's "+" asks for a name; the main window is closed with its x while it is typed.
    DeskWindows::clickAt (layout.screenPointOf (layout.main().saveNewPresetButton));
    const auto prompt = DeskWindows::waitForWindow (app->pid(), utf8 ("^新しいプリセットとして保存$"), uiTimeoutMs);
    ASSERT_NE (prompt, "") << "the name is asked";
    DeskWindows::type ("Be");
    DeskWindows::askToClose (mainWindow);
    ASSERT_TRUE (waitUntil (uiTimeoutMs, [&] { return app->mainWindows (true).isEmpty(); })) << "the main window closes";
    EXPECT_FALSE (DeskWindows::screenArea (prompt).isEmpty()) << "the prompt still waits";

    const auto mini = waitForNewWindow ({ prompt });
    ASSERT_NE (mini, "") << "the mini window shows";
    const auto miniArea = DeskWindows::screenArea (mini);
    MiniWidget twin (layout.engine(), layout.main());
    layout.sizeToWindow (twin, miniArea);
    ASSERT_EQ (twin.getBounds().getBottomRight(), juce::Point<int> (300, 116)) << "the mini window at the full scale";
    EXPECT_TRUE (waitUntil (uiTimeoutMs, [&] { return PictureFigures::brightness (DeskWindows::grab (miniArea), { miniArea.getWidth(), miniArea.getHeight() }) > 0.03f; }))
        << "and is drawn";

    // Its mute answers at once: the cable goes silent, and the button shows it muted.
    const auto muteArea = juce::Rectangle<int> (layout.screenPointIn (miniArea, twin, twin.muteButton, { 0.0f, 0.0f }),
                                                layout.screenPointIn (miniArea, twin, twin.muteButton, { 1.0f, 1.0f }));
    DeskWindows::clickAt (muteArea.getCentre());
    EXPECT_TRUE (waitUntil (uiTimeoutMs, silent)) << "muted from the mini window, the cable carries silence";
    EXPECT_TRUE (waitUntil (uiTimeoutMs, [&]
    {
        const auto picture = DeskWindows::grab (muteArea);
        return PictureFigures::shareNear (picture, picture.getBounds(), Palette::danger, 40) > 0.02f;
    })) << "the mute button shows the struck-through microphone in red";

    DeskWindows::clickAt (muteArea.getCentre());
    EXPECT_TRUE (waitUntil (uiTimeoutMs, voice)) << "unmuted, the voice comes back";

    // The prompt kept the keys and the name through the clicks, and gets them back with the main
    // window from the mini window's open button: the name typed in three parts is the new preset's.
    DeskWindows::type ("si");
    const auto openArea = juce::Rectangle<int> (layout.screenPointIn (miniArea, twin, twin.openButton, { 0.0f, 0.0f }),
                                                layout.screenPointIn (miniArea, twin, twin.openButton, { 1.0f, 1.0f }));
    DeskWindows::clickAt (openArea.getCentre());
    ASSERT_TRUE (waitUntil (uiTimeoutMs, [&] { return ! app->mainWindows (true).isEmpty(); })) << "the main window comes back";
    const auto shownAgain = app->mainWindows (true);
    DeskWindows::type ("de");
    DeskWindows::keys ({ "Return" });
    EXPECT_TRUE (waitUntil (uiTimeoutMs, [&] { return DeskWindows::screenArea (prompt).isEmpty(); })) << "Return answers the prompt";
    juce::String saved;
    EXPECT_TRUE (waitUntil (uiTimeoutMs, [&]
    {
        const auto presets = presetsSaved();

        if (presets == nullptr || presets->getNumChildElements() != numPresets + 1)
            return false;

        saved = presets->getChildElement (numPresets)->getStringAttribute ("name");
        return presets->getIntAttribute ("current") == numPresets && saved == "Beside";
    })) << "the typed name is saved as the preset in use: " << saved;

    // The tray's presets open as a list as tall as the screen's free area, on the one in use.
    const auto docked = OwnDisplay::dockedProgramWindows();
    ASSERT_EQ (docked.size(), 1) << "the tray icon is docked";
    const auto iconSize = OwnDisplay::sizeOf (docked[0]);
    OwnDisplay::run ({ "xdotool", "mousemove", "--window", docked[0], juce::String (iconSize.x / 2),
                       juce::String (iconSize.y / 2), "click", "3" });
    const auto menu = waitForNewWindow (shownAgain);
    ASSERT_NE (menu, "") << "the tray menu opens";
    // Its third entry: "プリセット…".
    DeskWindows::keys ({ "Down", "Down", "Down", "Return" });
    auto known = shownAgain;
    known.add (menu);
    const auto list = waitForNewWindow (known);
    ASSERT_NE (list, "") << "the presets open as a list";

    const juce::Rectangle<int> free (0, 0, screenSize.x, screenSize.y - panelHeight);
    const auto listArea = DeskWindows::screenArea (list);
    EXPECT_TRUE (free.contains (listArea)) << listArea.toString() << " within " << free.toString();
    EXPECT_GT (listArea.getHeight(), free.getHeight() * 9 / 10) << "as tall as the free area";

    // The one in use is highlighted: the key up and Return switch to the one above it.
    DeskWindows::keys ({ "Up", "Return" });
    EXPECT_TRUE (waitUntil (uiTimeoutMs, [&] { return DeskWindows::screenArea (list).isEmpty(); })) << "the choice closes the list";
    EXPECT_TRUE (waitUntil (uiTimeoutMs, [&]
    {
        const auto presets = presetsSaved();
        return presets != nullptr && presets->getIntAttribute ("current") == numPresets - 1;
    })) << "the preset above the one in use is chosen";

    app->terminate();
    EXPECT_EQ (app->waitForExit (30000), 0);
}
