// The application object's own rules: the display fit of the scale, pulling the window back
// on screen, the autostart entry's repair and the gains it hands the running engine.

#include "AppTestSupport.h"
#include "AppProcess.h"
#include "RunningApp.h"

#include "settings/AppSettings.h"
#include "app/KelvaneApplication.h"
#include "settings/SettingsFile.h"
#include "settings/UiScale.h"
#include "engine/AudioEngine.h"
#include "engine/StableDevice.h"
#include "engine/StableDeviceManager.h"
#include "platform/PlatformAudio.h"
#include "platform/SimulatedAudio.h"
#include "platform/PlatformAutostart.h"
#include "support/TestSupport.h"
#include "ui/MainComponent.h"
#include "ui/DeviceFallback.h"

#include <gtest/gtest.h>

TEST (UiScale, FitsTheRequestToThePrimaryDisplay)
{
    struct Case { int requested, width, height; float scale; int expected; };
    // Each case is the requested percentage, the display's user area, the current global scale and
    // the expected result. The pairs 1446/1445 and 1632/1631 and 1090/1089 mark the edges: 115
    // needs a width of 1446, and 130 needs 1632 x 1090. So 1600 x 900 at 1.3 counts as 2080 x 1170
    // and keeps 130. Likewise 1138 x 853 at 0.9 is 1024 x 768, which gives 90 like the row above
    // it.
    const std::vector<Case> cases {
        { 130, 2560, 1400, 1.0f, 130 },
        { 130, 1920, 1040, 1.0f, 115 },
        { 115, 1600, 860,  1.0f, 100 },
        { 115, 1366, 728,  1.0f, 100 },
        { 100, 3840, 2100, 1.0f, 100 },
        { 115, 1446, 970,  1.0f, 115 },
        { 115, 1445, 970,  1.0f, 100 },
        { 130, 1632, 1090, 1.0f, 130 },
        { 130, 1631, 1090, 1.0f, 115 },
        { 130, 1632, 1089, 1.0f, 115 },
        { 130, 1600, 900,  1.3f, 130 }, // the area is measured in the current scale's units
        // Below the window's least size, 1080 x 720 with 20 to spare beside it, the scale goes
        // down to 90 and at last 80 %.
        { 100, 1100, 720,  1.0f, 100 },
        { 100, 1099, 720,  1.0f, 90 },
        { 100, 1100, 719,  1.0f, 90 },
        { 115, 1024, 768,  1.0f, 90 },
        { 100, 1280, 680,  1.0f, 90 },
        { 100, 900,  600,  1.0f, 80 },
        { 100, 640,  480,  1.0f, 80 },
        { 100, 1138, 853,  0.9f, 90 },
    };

    // Each failure prints its own request, area and scale, so one bad case among many can be told
    // apart.
    for (const auto& c : cases)
    {
        const juce::Rectangle<int> area (0, 0, c.width, c.height);
        EXPECT_EQ (UiScale::fit (c.requested, &area, c.scale), c.expected)
            << c.requested << " on " << c.width << "x" << c.height << " at " << c.scale;
    }

    EXPECT_EQ (UiScale::fit (130, nullptr, 1.0f), 130) << "without a display the request stands";
}

TEST (UiScale, AWindowPastTheDisplayIsPulledInside)
{
    const juce::Rectangle<int> area (0, 0, 1920, 1040);
    EXPECT_EQ (UiScale::pullInside ({ 100, 100, 800, 600 }, area), juce::Rectangle<int> (100, 100, 800, 600));
    // The bottom edge at 1300 is 260 past the area's 1040, so only y moves, from 700 to 440, and
    // the size is kept.
    EXPECT_EQ (UiScale::pullInside ({ 100, 700, 800, 600 }, area), juce::Rectangle<int> (100, 440, 800, 600));
    // A negative x is clamped to the area's left edge, and y stays where it was.
    EXPECT_EQ (UiScale::pullInside ({ -50, 100, 800, 600 }, area), juce::Rectangle<int> (0, 100, 800, 600));
    // A window larger than the area on both axes is cut to the area's size and set at its origin.
    EXPECT_EQ (UiScale::pullInside ({ 300, 200, 2400, 1400 }, area), juce::Rectangle<int> (0, 0, 1920, 1040));
}

TEST (UiScale, TheWindowFitsAUserAreaSmallerThanItsLeastSize)
{
    using R = juce::Rectangle<int>;
    // The least size is 1080 x 720, cut per axis to the area. A 700 high area gives 1080 x 700,
    // and a 1000 x 600 area gives the area itself.
    EXPECT_EQ (UiScale::leastWindowSize ({ 0, 0, 1920, 1040 }), juce::Point<int> (1080, 720));
    EXPECT_EQ (UiScale::leastWindowSize ({ 0, 0, 1366, 700 }), juce::Point<int> (1080, 700));
    EXPECT_EQ (UiScale::leastWindowSize ({ 0, 0, 1000, 600 }), juce::Point<int> (1000, 600));

    // At start the window is centred in the area, no larger than it.
    EXPECT_EQ (UiScale::placeWindow ({ 0, 0, 1242, 825 }, { 0, 0, 1366, 728 }, true), R (62, 0, 1242, 728));
    // When placed at start the given position is ignored: x = (1920 - 1240) / 2 = 340 and y =
    // (1040 - 800) / 2 = 120.
    EXPECT_EQ (UiScale::placeWindow ({ 500, 500, 1240, 800 }, { 0, 0, 1920, 1040 }, true), R (340, 120, 1240, 800));
    // The width of 1240 exceeds the area's 1138, so it is cut to 1138 at x 0. The height fits, and
    // y = 30 + (823 - 800) / 2 = 41.5 comes out as 41.
    EXPECT_EQ (UiScale::placeWindow ({ 0, 0, 1240, 800 }, { 0, 30, 1138, 823 }, true), R (0, 41, 1138, 800));
    // Later it moves only as far as it must.
    EXPECT_EQ (UiScale::placeWindow ({ 63, 0, 1242, 753 }, { 0, 0, 1366, 728 }, false), R (63, 0, 1242, 728));
    // Placed later, a window already inside keeps its bounds. In the case above only the height
    // was cut, from 753 to 728, and x 63 stayed.
    EXPECT_EQ (UiScale::placeWindow ({ 10, 10, 800, 600 }, { 0, 0, 1366, 728 }, false), R (10, 10, 800, 600));
}

//==============================================================================
TEST (Autostart, TheRepairRenamesAFormerEntryAndFollowsTheExecutable)
{
    // The current and former entry names. The repair moves an entry from the former name to the
    // current one.
    const juce::String name (KelvaneApplication::autostartName), former (KelvaneApplication::formerAutostartName);
    const auto expected = KelvaneApplication::autostartArguments();
    // The arguments are the running executable's absolute path followed by "--autostart". Each
    // read below is compared against them.
    ASSERT_EQ (expected.size(), 2);
    EXPECT_TRUE (juce::File::isAbsolutePath (expected[0])) << expected[0];
    EXPECT_EQ (expected[1], "--autostart");

    // Neither present: nothing is created.
    KelvaneApplication::repairAutostart();
    // The repair only fixes entries that exist. It never turns autostart on by itself.
    EXPECT_FALSE (PlatformAutostart::exists (name));

    // Only the former one: it goes, and the current one points at this executable.
    ASSERT_TRUE (PlatformAutostart::write (former, { "/old/Kelvane", "--autostart" }));
    // With only the former entry present, the repair removes it and writes the current name with
    // this executable's arguments.
    KelvaneApplication::repairAutostart();
    EXPECT_FALSE (PlatformAutostart::exists (former));
    EXPECT_EQ (PlatformAutostart::read (name), expected);

    // Pointing elsewhere (the program was moved): rewritten.
    ASSERT_TRUE (PlatformAutostart::write (name, { "/moved/away/Orlenza", "--autostart" }));
    // An existing current entry with another path is rewritten to point at this executable.
    KelvaneApplication::repairAutostart();
    EXPECT_EQ (PlatformAutostart::read (name), expected);

    EXPECT_TRUE (KelvaneApplication::setAutostart (false));
    EXPECT_FALSE (PlatformAutostart::exists (name));
    // Removing an entry that is already gone still reports success.
    EXPECT_TRUE (KelvaneApplication::setAutostart (false)) << "nothing to remove is no failure";
    EXPECT_TRUE (KelvaneApplication::setAutostart (true));
    EXPECT_EQ (PlatformAutostart::read (name), expected);
}

TEST (Autostart, TheRepairKeepsAnEntryTheDesktopSwitchedOffOff)
{
    const juce::String name (KelvaneApplication::autostartName), former (KelvaneApplication::formerAutostartName);
    const auto expected = KelvaneApplication::autostartArguments();

    // The program moved while its entry was switched off: the entry follows, and stays off.
    ASSERT_TRUE (PlatformAutostart::write (name, { "/moved/away/Orlenza", "--autostart" }));
    // The entry is a text file. Appending Hidden=true switches it off in the desktop's way, and
    // isEnabled is checked to read it so before the repair runs.
    const auto entry = PlatformAutostart::entryFile (name);
    ASSERT_TRUE (entry.replaceWithText (entry.loadFileAsString() + "Hidden=true\n"));
    ASSERT_FALSE (PlatformAutostart::isEnabled (name));

    // The repair replaces the path but keeps the Hidden line, so the entry follows the executable
    // and stays off.
    KelvaneApplication::repairAutostart();
    EXPECT_EQ (PlatformAutostart::read (name), expected);
    EXPECT_FALSE (PlatformAutostart::isEnabled (name));

    // A former entry that was switched off was the user's "off": it goes, and none comes.
    PlatformAutostart::remove (name);
    ASSERT_TRUE (PlatformAutostart::write (former, { "/old/Kelvane", "--autostart" }));
    const auto formerEntry = PlatformAutostart::entryFile (former);
    // This relies on write having put X-GNOME-Autostart-enabled=true in the entry. Without that
    // line the replace changes nothing and the entry stays on.
    ASSERT_TRUE (formerEntry.replaceWithText (formerEntry.loadFileAsString().replace ("X-GNOME-Autostart-enabled=true",
                                                                                    "X-GNOME-Autostart-enabled=false")));
    // A former entry that was switched off is removed, and no current entry is written in its
    // place.
    KelvaneApplication::repairAutostart();
    EXPECT_FALSE (PlatformAutostart::exists (former));
    EXPECT_FALSE (PlatformAutostart::exists (name));
}

//==============================================================================
TEST (SettingsFile, GainsReachTheEngineLimitedBeforeItRuns)
{
    struct Case { const char* input; const char* output; float expectedInput, expectedOutput; };
    // "30" is clamped to 24 and "-40" to -24. "nan" and "-inf" both end as 0. stableMigrated="1"
    // keeps the device-type move of the next test out of these cases.
    const std::vector<Case> cases { { "30", "nan", 24.0f, 0.0f }, { "-inf", "-40", 0.0f, -24.0f } };

    for (const auto& c : cases)
    {
        KelvaneApplication app;
        // Only the engine is made, with no window, since setupAudio is all this test needs.
        app.engine = std::make_unique<AudioEngine>();

        const auto document = juce::parseXML (juce::String ("<KELVANE inputGain=\"") + c.input
                                              + "\" outputGain=\"" + c.output + "\" stableMigrated=\"1\"/>");
        app.setupAudio (AppSettings::fromXml (document.get()), true);

        // The gains are atomics on the engine and are read with load().
        EXPECT_EQ (app.engine->inputGainDb.load(), c.expectedInput) << c.input;
        EXPECT_EQ (app.engine->outputGainDb.load(), c.expectedOutput) << c.output;

        // The engine is removed as a callback of its own device manager before it is destroyed, so
        // no audio callback reaches it during destruction.
        app.engine->deviceManager.removeAudioCallback (app.engine.get());
        app.engine = nullptr;
    }
}

TEST (SettingsFile, TheApplicationMovesAnOlderDeviceTypeOnlyWhileTheFlagIsMissing)
{
    // Forcing the simulated audio makes the microphone and cable names in the document refer to
    // devices that can open.
    SimulatedAudio::setForced (true);

    struct Case { const char* flag; juce::String expectedType; };
    // A missing flag and "0" both move the saved shared type to stableTypeName. Only "1" keeps the
    // shared type.
    const std::vector<Case> cases { { "", stableTypeName },
                                    { " stableMigrated=\"0\"", stableTypeName },
                                    { " stableMigrated=\"1\"", PlatformAudio::sharedTypeName } };

    for (const auto& c : cases)
    {
        KelvaneApplication app;
        app.engine = std::make_unique<AudioEngine>();

        // The document saves the shared type with the microphone as input and the cable's input as
        // output.
        const auto document = juce::parseXML (juce::String ("<KELVANE") + c.flag + "><DEVICESETUP deviceType=\""
                                              + PlatformAudio::sharedTypeName + "\" audioInputDeviceName=\""
                                              + SimulatedAudio::microphoneName + "\" audioOutputDeviceName=\""
                                              + SimulatedAudio::cableInputName + "\"/></KELVANE>");
        app.setupAudio (AppSettings::fromXml (document.get()), true);

        auto& manager = app.engine->deviceManager;
        EXPECT_EQ (manager.getCurrentAudioDeviceType(), c.expectedType) << c.flag;
        EXPECT_NE (manager.getCurrentAudioDevice(), nullptr) << c.flag;
        // After a move the device is open and the saved output device is kept.
        EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, SimulatedAudio::cableInputName) << c.flag;

        const auto state = manager.createStateXml();
        ASSERT_NE (state, nullptr);
        // The manager's own state is what saveSettings writes, so a moved type stays moved after
        // the next save.
        EXPECT_EQ (state->getStringAttribute ("deviceType"), c.expectedType) << "what the next save writes";

        manager.removeAudioCallback (app.engine.get());
        app.engine = nullptr;
    }
}

TEST (SettingsFile, AFailedSaveIsToldOnceUntilASaveWorks)
{
    app_testing::behaveAsStandaloneApplication();

    KelvaneApplication app;
    app.engine = std::make_unique<AudioEngine>();
    MainComponent content (*app.engine);
    app.mainComponent = &content;
    app.mainWindow = std::make_unique<KelvaneApplication::MainWindow> ("Orlenza", true);
    app.mainWindow->setUsingNativeTitleBar (true);

    // Alerts appear through posted messages, so they are pumped first. The count covers every
    // visible AlertWindow on the desktop, including one still open from an earlier failure.
    const auto alertsShown = []
    {
        EXPECT_TRUE (testing_support::pumpPostedMessages());
        int count = 0;

        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                count += alert->isVisible() ? 1 : 0;

        return count;
    };

    // A folder where the file should be: every save fails.
    const auto file = settingsFile();
    // A child file under the settings path makes that path a folder, so no save can write the file
    // there.
    file.getChildFile ("blocker").create();

    app.saveSettings();
    EXPECT_EQ (alertsShown(), 1) << "the failure is told";
    app.saveSettings();
    app.saveSettings();
    // Two more failing saves still leave one visible alert. The failure is told only once.
    EXPECT_EQ (alertsShown(), 1) << "but not at every countdown";

    // Removing the folder lets this save succeed, which clears the told-once state.
    file.deleteRecursively();
    app.saveSettings();
    EXPECT_TRUE (file.existsAsFile());

    file.deleteFile();
    file.getChildFile ("blocker").create();
    app.saveSettings();
    // The first alert was never closed, so 2 means one new alert for the new failure.
    EXPECT_EQ (alertsShown(), 2) << "a new failure after a good save is told again";

    // Both pointers are cleared before the stack-held content is destroyed, so the application
    // holds nothing dangling when its destructor runs.
    app.mainComponent = nullptr;
    app.mainWindow = nullptr;
}

TEST (SettingsFile, TheLiveStateIsReadIntoTheWindowAndWrittenBackFromIt)
{
    app_testing::behaveAsStandaloneApplication();

    {
        // A first start: one clean default preset and both switches on.
        AudioEngine engine;
        MainComponent content (engine);
        // A null document is the first start. It makes one default preset, not dirty, with both
        // switches on.
        content.loadFromSettings (nullptr);
        ASSERT_EQ (content.presets.size(), 1);
        EXPECT_EQ (content.presets[0]->getStringAttribute ("name"), juce::String::fromUTF8 ("デフォルト"));
        EXPECT_EQ (content.currentPreset, 0);
        EXPECT_FALSE (content.presetDirty);
        EXPECT_TRUE (content.miniOnCloseSwitch.getToggleState());
        EXPECT_TRUE (content.cableNoticeSwitch.getToggleState());
    }

    KelvaneApplication app;
    app.engine = std::make_unique<AudioEngine>();
    MainComponent content (*app.engine);
    app.mainComponent = &content;

    // inputGain 30 is clamped to 24. current="7" with three presets becomes 2, the last index.
    // hideCableNotice="1" turns cableNoticeSwitch off, the inverse of its attribute.
    const auto document = juce::parseXML ("<KELVANE inputGain=\"30\" outputGain=\"-6.5\" miniOnClose=\"0\" hideCableNotice=\"1\">"
                                          "<PRESETS current=\"7\" dirty=\"1\"><PRESET name=\"a\"/><PRESET name=\"b\"/>"
                                          "<PRESET name=\"c\"/></PRESETS></KELVANE>");
    content.loadFromSettings (document.get());

    EXPECT_EQ (app.engine->inputGainDb.load(), 24.0f);
    EXPECT_EQ (app.engine->outputGainDb.load(), -6.5f);
    ASSERT_EQ (content.presets.size(), 3);
    EXPECT_EQ (content.currentPreset, 2);
    EXPECT_TRUE (content.presetDirty);
    EXPECT_FALSE (content.miniOnCloseSwitch.getToggleState());
    EXPECT_FALSE (content.cableNoticeSwitch.getToggleState());

    // Each value below is set where saveSettings reads it: the monitor controls, engine fields,
    // the global requestedUiScale, the stable margin and the mini window's position.
    content.monitorDeviceBox.setText ("Phones", juce::dontSendNotification);
    content.monitorSwitch.setToggleState (true, juce::dontSendNotification);
    app.engine->spectrumSource = 1;
    app.engine->scanPath = juce::FileSearchPath ("/a/vst3;/b/vst3");
    requestedUiScale = 130;
    app.engine->deviceManager.setStableMarginMs (20);
    app.miniX = 5;
    app.miniY = 7;
    app.saveSettings();

    auto written = juce::parseXML (settingsFile());
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getDoubleAttribute ("inputGain"), 24.0);
    EXPECT_EQ (written->getDoubleAttribute ("outputGain"), -6.5);
    EXPECT_EQ (written->getStringAttribute ("monitorDevice"), "Phones");
    EXPECT_EQ (written->getIntAttribute ("monitorOn"), 1);
    EXPECT_EQ (written->getIntAttribute ("spectrumSource"), 1);
    // The test never sets fftOrder. 11 is what the freshly made engine holds.
    EXPECT_EQ (written->getIntAttribute ("fftOrder"), 11);
    EXPECT_EQ (written->getIntAttribute ("stableMarginMs"), 20);
    // The loaded document had no stableMigrated, yet the save writes 1.
    EXPECT_EQ (written->getIntAttribute ("stableMigrated"), 1);
    EXPECT_EQ (written->getStringAttribute ("scanPath"), "/a/vst3;/b/vst3");
    // A default of -1 tells a written 0 apart from a missing attribute.
    EXPECT_EQ (written->getIntAttribute ("miniOnClose", -1), 0);
    EXPECT_EQ (written->getIntAttribute ("uiScale"), 130);
    EXPECT_EQ (written->getIntAttribute ("hideCableNotice", -1), 1);
    EXPECT_EQ (written->getIntAttribute ("miniX"), 5);
    EXPECT_EQ (written->getIntAttribute ("miniY"), 7);
    // PLUGINS is written even when no plug-in is loaded.
    ASSERT_NE (written->getChildByName ("PLUGINS"), nullptr);
    const auto* presets = written->getChildByName ("PRESETS");
    ASSERT_NE (presets, nullptr);
    EXPECT_EQ (presets->getIntAttribute ("current"), 2);
    EXPECT_EQ (presets->getIntAttribute ("dirty"), 1);
    ASSERT_EQ (presets->getNumChildElements(), 3);
    EXPECT_EQ (presets->getChildElement (2)->getStringAttribute ("name"), "c");

    // A monitor that the trial playback switched on is saved as off.
    content.monitorForTrial = true;
    // The monitor switch is still on. With monitorForTrial set, the saved monitorOn must be 0.
    app.saveSettings();
    written = juce::parseXML (settingsFile());
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getIntAttribute ("monitorOn", -1), 0);

    app.mainComponent = nullptr;
}

// A plug-in that is missing for now (its folder not there, the known list cleared) must not
// cost the user the effect: the automatic save writes its entry back as it was read.
TEST (SettingsFile, AnEntryWhosePlugInIsMissingIsWrittenBackAsItWasRead)
{
    app_testing::behaveAsStandaloneApplication();

    KelvaneApplication app;
    app.engine = std::make_unique<AudioEngine>();
    MainComponent content (*app.engine);
    app.mainComponent = &content;
    juce::StringArray warnings;
    content.onStartupWarning = [&] (const juce::String& text) { warnings.add (text); };

    // The state is the base64 of the 14 bytes of "saved settings", so it can be compared exactly
    // after the save.
    const auto state = juce::MemoryBlock ("saved settings", 14).toBase64Encoding();
    const auto entry = "<SLOT bypass=\"1\" state=\"" + state + "\">"
                       "<PLUGIN name=\"Gone Away\" format=\"VST3\" category=\"Fx\" manufacturer=\"Elsewhere\""
                       " version=\"2.0\" file=\"/mnt/plugins/Gone Away.vst3\" uniqueId=\"1a2b3c4d\" isInstrument=\"0\""
                       " numInputs=\"2\" numOutputs=\"2\"/></SLOT>";
    const auto document = juce::parseXML ("<KELVANE stableMigrated=\"1\"><PLUGINS>" + entry + "</PLUGINS></KELVANE>");
    ASSERT_NE (document, nullptr);
    content.loadFromSettings (document.get());

    // Loading reports the missing plug-in once through onStartupWarning, by name.
    ASSERT_EQ (warnings.size(), 1);
    EXPECT_TRUE (warnings[0].contains ("Gone Away")) << warnings[0];
    ASSERT_EQ (app.engine->slots.size(), 1u);
    // The slot is kept but holds no loaded plug-in.
    EXPECT_FALSE (app.engine->slots[0]->isLoaded());
    // A missing plug-in is not a user change, so the preset stays clean.
    EXPECT_FALSE (content.presetDirty);

    app.saveSettings();
    const auto written = juce::parseXML (settingsFile());
    ASSERT_NE (written, nullptr);
    const auto* plugins = written->getChildByName ("PLUGINS");
    ASSERT_NE (plugins, nullptr);
    ASSERT_EQ (plugins->getNumChildElements(), 1);
    // Written back with all that was read of it: the state as it was, the description as the
    // framework reads and writes it.
    const auto* back = plugins->getChildElement (0);
    EXPECT_EQ (back->getStringAttribute ("state"), state);
    EXPECT_TRUE (back->getBoolAttribute ("bypass"));
    juce::PluginDescription read;
    // The expected description is the hand-written entry read by PluginDescription and written
    // back by it. With false, isEquivalentTo also compares attribute order, so the saved PLUGIN
    // must match the framework's own output.
    ASSERT_TRUE (read.loadFromXml (*juce::parseXML (entry)->getChildByName ("PLUGIN")));
    ASSERT_NE (back->getChildByName ("PLUGIN"), nullptr);
    EXPECT_TRUE (back->getChildByName ("PLUGIN")->isEquivalentTo (read.createXml().get(), false));

    app.mainComponent = nullptr;
}

// The cable's output recording what the program plays into the cable would howl on the cable.
TEST (SettingsFile, ASavedLoopIsToldOnceAndEveryStartRunsOnTheMicrophone)
{
    // The file sets the cable's output as input and the cable's input as output, which is the
    // loop. The parent folder is created first so the write can succeed.
    const auto writeLoop = []
    {
        const auto file = settingsFile();
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText ("<KELVANE stableMigrated=\"1\"><DEVICESETUP deviceType=\""
                                           + PlatformAudio::sharedTypeName + "\" audioInputDeviceName=\""
                                           + SimulatedAudio::cableOutputName + "\" audioOutputDeviceName=\""
                                           + SimulatedAudio::cableInputName + "\"/></KELVANE>"));
    };

    // "(none)" stands for a missing file or DEVICESETUP, so the failure message shows that case
    // too.
    const auto savedInput = []
    {
        const auto saved = juce::parseXML (settingsFile());
        const auto* devices = saved != nullptr ? saved->getChildByName ("DEVICESETUP") : nullptr;
        return devices != nullptr ? devices->getStringAttribute ("audioInputDeviceName") : juce::String ("(none)");
    };

    // The texts of the visible alerts are collected, so the loop message can be searched for in
    // them.
    const auto messagesShown = []
    {
        juce::StringArray texts;

        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                if (alert->isVisible())
                    texts.add (alert->getDescription());

        return texts;
    };

    // Both starts share one settings file. The loop is written only for the first.
    for (const auto start : { "the first start", "the next start" })
    {
        SCOPED_TRACE (start);
        const bool first = juce::String (start) == "the first start";
        app_testing::RunningApp running ({}, {}, first ? std::function<void()> (writeLoop) : std::function<void()>());

        auto& manager = running.engine().deviceManager;
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
        // On both starts the input is the microphone and the output is the cable's input.
        EXPECT_EQ (manager.getAudioDeviceSetup().inputDeviceName, SimulatedAudio::microphoneName);
        EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, SimulatedAudio::cableInputName);

        const auto shown = messagesShown();

        if (first)
        {
            // The first start shows exactly one message, and it contains the loop's description
            // from DeviceFallback.
            ASSERT_EQ (shown.size(), 1) << shown.joinIntoString ("\n");
            EXPECT_TRUE (shown[0].contains (DeviceFallback::describeLoop (SimulatedAudio::cableOutputName,
                                                                         SimulatedAudio::cableInputName)))
                << shown[0];

            // The file has the microphone before long, not only at the quit.
            EXPECT_TRUE (testing_support::pumpUntil (5000, [&] { return savedInput() == SimulatedAudio::microphoneName; }))
                << savedInput();
        }
        else
        {
            // The next start reads the microphone the first one saved, so there is nothing to
            // tell.
            EXPECT_TRUE (shown.isEmpty()) << shown.joinIntoString ("\n");
        }

        // Closing the alerts here keeps the first start's message from being counted at the next
        // start.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    }

    // After both starts the file still holds the microphone as input.
    EXPECT_EQ (savedInput(), SimulatedAudio::microphoneName);
}
