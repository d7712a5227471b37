// What the user chose stays in the settings file through starts that meet a missing device,
// a file made read-only, and what a killed save left behind.

#include "RunningApp.h"

#include "platform/SimulatedAudio.h"
#include "settings/SettingsFile.h"
#include "ui/ScanTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ui_testing;

namespace
{
std::unique_ptr<juce::XmlElement> written() { return juce::parseXML (settingsFile()); }

/** The message boxes on the screen, closed once read. */
juce::StringArray takeAlerts()
{
    pumpUntil (300, [] { return false; });
    juce::StringArray texts;

    for (auto* alert : openAlerts())
    {
        texts.add (alertMessage (*alert));
        alert->exitModalState (0);
    }

    pumpUntil (200, [] { return openAlerts().isEmpty(); });
    return texts;
}
}

// fixes: a start before the headset was there switched the monitor off and saved it so.
TEST (SavedChoices, AMonitorWhoseDeviceIsMissingAtStartStaysWishedForAndOpensWhenItAppears)
{
    const auto headphones = SimulatedAudio::headphonesName;
    app_testing::RunningApp running ("monitorOn=\"1\" monitorDevice=\"" + headphones + "\"", {},
                                     [&] { SimulatedAudio::setDeviceAvailable (headphones, false); });
    auto& main = running.main();

    EXPECT_FALSE (running.engine().monitorOn.load());
    EXPECT_FALSE (main.monitorSwitch.getToggleState()) << "the switches say what plays";
    EXPECT_FALSE (main.monitorPageSwitch.getToggleState());
    EXPECT_EQ (takeAlerts(), juce::StringArray ("No such device: " + headphones)) << "told once, at start";

    // Past the save countdown, and a save of its own: the wish is still in the file.
    pumpUntil (1500, [] { return false; });
    running.app.saveSettings();
    ASSERT_NE (written(), nullptr);
    EXPECT_EQ (written()->getIntAttribute ("monitorOn", -1), 1);
    EXPECT_EQ (written()->getStringAttribute ("monitorDevice"), headphones);

    // The headset comes: the monitor opens by itself, without a word.
    SimulatedAudio::setDeviceAvailable (headphones, true);
    EXPECT_TRUE (pumpUntil (5000, [&] { return running.engine().monitorOn.load(); }));
    EXPECT_TRUE (main.monitorSwitch.getToggleState());
    EXPECT_TRUE (main.monitorPageSwitch.getToggleState());
    EXPECT_TRUE (takeAlerts().isEmpty());

    // Only the user's own switch turns it off in the file, and then a device-list change
    // leaves it off.
    main.monitorPageSwitch.triggerClick();
    pumpUntil (300, [] { return false; });
    EXPECT_FALSE (running.engine().monitorOn.load());
    running.app.saveSettings();
    EXPECT_EQ (written()->getIntAttribute ("monitorOn", -1), 0);
    SimulatedAudio::setDeviceAvailable (headphones, false);
    SimulatedAudio::setDeviceAvailable (headphones, true);
    pumpUntil (1000, [] { return false; });
    EXPECT_FALSE (running.engine().monitorOn.load()) << "switched off is off";
}

// fixes: the temporary file of a save killed while writing stayed beside the settings for good.
TEST (SavedChoices, AStartRemovesWhatAKilledSaveLeft)
{
    const auto file = settingsFile();
    const auto leftover = file.getSiblingFile ("settings_temp5eed1e55.xml");

    app_testing::RunningApp running ("inputGain=\"3\"", {}, [&] { ASSERT_TRUE (leftover.replaceWithText ("<KELVANE inputGa")); });

    EXPECT_FALSE (leftover.exists());
    EXPECT_EQ (running.engine().inputGainDb.load(), 3.0f);
}

// fixes: the save's rename replaced a file that the user had made read-only.
TEST (SavedChoices, AReadOnlySettingsFileIsLeftAndToldOnce)
{
    const auto file = settingsFile();
    app_testing::RunningApp running ("inputGain=\"3\"", {},
                                     [&] { ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0); });
    const auto before = file.loadFileAsString();
    running.main().inputGainSlider.setValue (6.0, juce::sendNotificationSync);

    running.app.saveSettings();
    running.app.saveSettings();
    pumpUntil (1500, [] { return false; }); // the countdown's save too
    const auto alerts = takeAlerts();
    ASSERT_EQ (alerts.size(), 1) << alerts.joinIntoString (" | ");
    EXPECT_TRUE (alerts[0].contains (file.getFullPathName()));
    EXPECT_EQ (file.loadFileAsString(), before);

    ::chmod (file.getFullPathName().toRawUTF8(), 0644);
}
