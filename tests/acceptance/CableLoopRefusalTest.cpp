// The user, with three effects in the chain, picks the cable's own output as the microphone on
// the dashboard of the program under a window manager: the program says why it will not, and
// the cable goes on carrying the microphone through the effects instead of howling.

#include "ProgramEnding.h"
#include "AppProcess.h"
#include "DeskWindows.h"
#include "OwnDisplay.h"
#include "ProgramLayout.h"
#include "RecordedOutput.h"

#include "engine/StableDeviceManager.h"
#include "platform/SimulatedAudio.h"
#include "settings/AppSettings.h"
#include "settings/SettingsFile.h"
#include "settings/UiScale.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
constexpr int startTimeoutMs = 60000;
constexpr int uiTimeoutMs = 20000;
constexpr float voiceFloorDb = -45.0f;
/** Levels that are compared are measured over a whole period of the simulated voice. */
constexpr double comparedSeconds = 2.0;

const juce::StringArray chainEffects { "ZamTube", "ZamEQ2", "ZaMaximX2" };

class AcceptanceOfTheCableLoop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (display.isReady()) << "Xvfb and trayer (scripts/deps)";
        ASSERT_TRUE (display.startWindowManager()) << "openbox (scripts/deps)";
        SimulatedAudio::setForced (true);
        recordings.createDirectory();
    }

    void TearDown() override
    {
        ProgramEnding::end (app);

        // The sanitized build's program says here what it found.
        ProgramEnding::expectNoSanitizerReport (errorOutput);
    }

    /** The settings a user has after adding the effects: stable mode on the microphone and the
        cable, the effects known from a scan and in the chain.
    */
    static void writeSettingsWithEffects()
    {
        AudioEngine engine;

        for (const auto& name : chainEffects)
            testing_support::appendToChain (engine, testing_support::makeSlot (engine, testing_support::scanZam (engine, name)));

        AppSettings settings;
        settings.deviceSetup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
        settings.deviceSetup->setAttribute ("deviceType", stableTypeName);
        settings.deviceSetup->setAttribute ("audioInputDeviceName", SimulatedAudio::microphoneName);
        settings.deviceSetup->setAttribute ("audioOutputDeviceName", SimulatedAudio::cableInputName);
        settings.knownPlugins = engine.knownPlugins.createXml();
        settings.knownPlugins->setTagName ("KNOWNPLUGINS");
        settings.plugins = std::make_unique<juce::XmlElement> ("PLUGINS");
        engine.saveChainToXml (*settings.plugins);

        settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (SettingsFile::save (*settings.toXml(), settingsFile()).wasOk());
    }

    static juce::String savedInput()
    {
        const auto document = juce::parseXML (settingsFile());
        const auto* devices = document != nullptr ? document->getChildByName ("DEVICESETUP") : nullptr;
        return devices != nullptr ? devices->getStringAttribute ("audioInputDeviceName") : juce::String();
    }

    /** The program's windows but its main window and its tray icon. */
    juce::StringArray otherWindows() const
    {
        auto windows = DeskWindows::visibleWindows (app->pid());
        windows.removeString (mainWindow);

        for (const auto& docked : OwnDisplay::dockedProgramWindows())
            windows.removeString (juce::String (docked.getHexValue64()));

        return windows;
    }

    void start()
    {
        app = std::make_unique<AppProcess> (juce::StringArray(),
                                            juce::StringArray { juce::String (SimulatedAudio::recordVariable) + "="
                                                                + recordings.getFullPathName() },
                                            errorOutput);

        ASSERT_TRUE (waitUntil (startTimeoutMs, [this]
        {
            for (const auto& window : app->mainWindows (true))
                if (DeskWindows::screenArea (window).getWidth() >= 800)
                    mainWindow = window;

            return mainWindow.isNotEmpty();
        })) << "the main window shows";

        const auto screen = DeskWindows::screen();
        layout.placeMainWindow (DeskWindows::screenArea (mainWindow), UiScale::fit (AppSettings().uiScale, &screen, 1.0f));
    }

    /** Picks a device in one of the dashboard's boxes from its list, by keys: the list opens
        on the device the box shows.
    */
    void pickInBox (juce::ComboBox& box, const juce::StringArray& items, const juce::String& shown, const juce::String& item)
    {
        const auto from = items.indexOf (shown), to = items.indexOf (item);
        ASSERT_GE (from, 0) << shown << " in " << items.joinIntoString (", ");
        ASSERT_GT (to, from) << item << " in " << items.joinIntoString (", ");

        const auto before = otherWindows();
        DeskWindows::clickAt (layout.screenPointOf (box));
        juce::String list;
        ASSERT_TRUE (waitUntil (uiTimeoutMs, [&]
        {
            for (const auto& window : otherWindows())
                if (! before.contains (window))
                    list = window;

            return list.isNotEmpty();
        })) << "the box's list opens";

        juce::StringArray keys;

        for (int i = from; i < to; ++i)
            keys.add ("Down");

        keys.add ("Return");
        DeskWindows::keys (keys);
        EXPECT_TRUE (waitUntil (uiTimeoutMs, [&] { return DeskWindows::screenArea (list).isEmpty(); })) << "the list closes";
    }

    std::optional<float> cableLevelNow() const
    {
        return cable.levelAfter (cable.mark(), comparedSeconds, 15000);
    }

    // The layout reaches the display that was there before this test's own.
    ProgramLayout layout;
    OwnDisplay display { true };
    const juce::File home { juce::File::getSpecialLocation (juce::File::userHomeDirectory) };
    const juce::File recordings { home.getChildFile ("recordings") };
    const juce::File errorOutput { home.getChildFile ("orlenza-errors.txt") };
    const RecordedOutput cable { recordings, "cable" };
    std::unique_ptr<AppProcess> app;
    juce::String mainWindow;
};
}

TEST_F (AcceptanceOfTheCableLoop, TheCablesOwnOutputPickedAsTheMicrophoneIsRefusedAndTheCableKeepsTheVoice)
{
    writeSettingsWithEffects();
    ASSERT_FALSE (HasFatalFailure());
    start();
    ASSERT_FALSE (HasFatalFailure());

    const auto before = cableLevelNow();
    ASSERT_TRUE (before.has_value()) << "the cable plays";
    EXPECT_GT (*before, voiceFloorDb) << "the voice through the effects";

    auto* stable = [&]() -> juce::AudioIODeviceType*
    {
        for (auto* type : layout.engine().deviceManager.getAvailableDeviceTypes())
            if (type->getTypeName() == stableTypeName)
                return type;

        return nullptr;
    }();
    ASSERT_NE (stable, nullptr);
    stable->scanForDevices();

    // Each save replaces the file, so one made after the pick is younger than this.
    const auto savedAt = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    ASSERT_TRUE (settingsFile().setLastModificationTime (savedAt));
    pickInBox (layout.main().inputDeviceBox, stable->getDeviceNames (true), SimulatedAudio::microphoneName,
               SimulatedAudio::cableOutputName);
    ASSERT_FALSE (HasFatalFailure());

    juce::String told;
    EXPECT_TRUE (waitUntil (uiTimeoutMs, [&]
    {
        for (const auto& window : otherWindows())
            if (DeskWindows::title (window) == "Orlenza")
                told = window;

        return told.isNotEmpty();
    })) << "the user is told why";

    // The choice is written as the program saves any: it is the microphone that stays.
    EXPECT_TRUE (waitUntil (uiTimeoutMs, [&]
    {
        return settingsFile().getLastModificationTime() > savedAt && savedInput() == SimulatedAudio::microphoneName;
    })) << "the saved input: " << savedInput();

    const auto after = cableLevelNow();
    ASSERT_TRUE (after.has_value()) << "the cable plays on";
    EXPECT_NEAR (*after, *before, 1.5f) << "the microphone through the effects, as before";

    // The message goes with Return, and the program quits as the session ends it.
    if (told.isNotEmpty())
    {
        const auto area = DeskWindows::screenArea (told);
        OwnDisplay::run ({ "xdotool", "mousemove", "--sync", juce::String (area.getCentreX()), juce::String (area.getY() + 8) });
        DeskWindows::keys ({ "Return" });
        EXPECT_TRUE (waitUntil (uiTimeoutMs, [&] { return DeskWindows::screenArea (told).isEmpty(); })) << "Return closes the message";
    }

    app->terminate (SIGTERM);
    EXPECT_EQ (app->waitForExit (30000), 0);
    EXPECT_EQ (savedInput(), SimulatedAudio::microphoneName);
}
