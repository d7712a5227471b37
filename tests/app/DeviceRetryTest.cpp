// The autostart's device retry: it must reopen the saved devices, whether they did not exist
// at the first open or the framework fell back to another device meanwhile.

#include "AppTestSupport.h"

#include "app/DeviceRetry.h"
#include "app/KelvaneApplication.h"
#include "settings/SettingsFile.h"
#include "engine/AudioEngine.h"
#include "engine/StableDeviceManager.h"
#include "platform/SimulatedAudio.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** Devices of a type whose list the test changes, as a driver coming up late would. */
struct FakeDevices
{
    juce::StringArray inputs, outputs;
    juce::StringArray failing;
};

// Stands in for one open pair of devices. Its name joins the output and input names with "|", as
// in "CABLE Input|Mic", so that FakeType can split it back into the two sides.
class FakeDevice : public juce::AudioIODevice
{
public:
    FakeDevice (const juce::String& output, const juce::String& input, FakeDevices& d)
        : AudioIODevice (output + "|" + input, "Fake"), devices (d), inputName (input), outputName (output) {}

    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return { "In" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }

    // Opening fails with "busy" if either name is in the shared failing list at the moment of the
    // call. Clearing that list therefore lets the next open succeed. Channels, rate and buffer
    // size are ignored.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override
    {
        if (devices.failing.contains (inputName) || devices.failing.contains (outputName))
            return "busy";

        isOpenNow = true;
        return {};
    }

    void close() override { isOpenNow = false; }
    bool isOpen() override { return isOpenNow; }
    void start (juce::AudioIODeviceCallback*) override { playing = true; }
    void stop() override { playing = false; }
    bool isPlaying() override { return playing; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    // 3 is binary 11: both listed outputs, L and R, are active. The 1 on the input side marks its
    // single channel.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 1; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    FakeDevices& devices;
    juce::String inputName, outputName;
    bool isOpenNow = false, playing = false;
};

// Holds a copy of the shared lists. It is taken only when scanForDevices runs, so a test's change
// to FakeDevices reaches getDeviceNames only after the next scan.
class FakeType : public juce::AudioIODeviceType
{
public:
    explicit FakeType (FakeDevices& d) : AudioIODeviceType ("Fake"), devices (d) {}

    void scanForDevices() override { scanned = devices; }
    juce::StringArray getDeviceNames (bool wantInputNames) const override { return wantInputNames ? scanned.inputs : scanned.outputs; }
    // Index 0 is the first listed name. With outputs { "Speakers", "Headset" }, any fallback the
    // framework makes is to Speakers, which is what the fallback tests assert.
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool asInput) const override
    {
        // A null device has index -1. Otherwise the joined name is cut at "|" and that part is
        // looked up in the scanned list. For an output, "CABLE Input|Mic" gives "CABLE Input".
        return d == nullptr ? -1 : getDeviceNames (asInput).indexOf (d->getName().fromFirstOccurrenceOf (asInput ? "|" : "", false, false)
                                                                                  .upToFirstOccurrenceOf (asInput ? "" : "|", false, false));
    }
    // With separate inputs and outputs, the setup carries both names, and createDevice receives
    // both.
    bool hasSeparateInputsAndOutputs() const override { return true; }

    // The returned device belongs to the caller. Nothing here checks that the names were scanned,
    // so a busy name fails only in open.
    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String& input) override
    {
        return new FakeDevice (output, input, devices);
    }

private:
    FakeDevices& devices;
    FakeDevices scanned;
};

// The only device type is "Fake", built over this manager's own devices member. Tests edit that
// member between retry attempts to mimic a driver coming up late.
class FakeManager : public juce::AudioDeviceManager
{
public:
    FakeDevices devices;

protected:
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        types.add (new FakeType (devices));
    }
};

// The state a previous run would have saved: Mic in, CABLE Input out. The 48000 rate and 256
// buffer are the only ones the fake devices offer, so a reopen never has to adjust them.
std::unique_ptr<juce::XmlElement> savedState()
{
    return juce::parseXML ("<DEVICESETUP deviceType=\"Fake\" audioInputDeviceName=\"Mic\" audioOutputDeviceName=\"CABLE Input\""
                           " audioDeviceRate=\"48000\" audioDeviceBufferSize=\"256\"/>");
}

/** Starts the manager from the saved state on a machine with these devices. */
void startFrom (FakeManager& manager, const juce::StringArray& inputs, const juce::StringArray& outputs,
                const juce::StringArray& failing = {})
{
    // The lists must be set before initialise, because that call scans and tries the saved
    // devices. With its last argument true, the framework falls back to the default device when
    // the saved ones are missing or fail.
    manager.devices = { inputs, outputs, failing };
    const auto saved = savedState();
    manager.initialise (1, 2, saved.get(), true);
}

juce::String openOutput (juce::AudioDeviceManager& manager)
{
    // Returns empty while no device is open, so a closed setup whose names still read "CABLE
    // Input" never counts as a match.
    return manager.getCurrentAudioDevice() != nullptr ? manager.getAudioDeviceSetup().outputDeviceName : juce::String();
}
}

TEST (DeviceRetry, OpensTheSavedDevicesOnceTheyAppear)
{
    FakeManager manager;
    // Both lists are empty, so neither the saved pair nor any fallback can open.
    startFrom (manager, {}, {});
    ASSERT_EQ (manager.getCurrentAudioDevice(), nullptr) << "no device exists yet";

    DeviceRetry retry (manager);
    EXPECT_FALSE (retry.wantedIsOpen());

    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (retry.attempt());

    // The new lists are seen only because attempt rescans. The Speakers entry ahead of the cable
    // shows that the retry asks for the saved name, not the first one.
    manager.devices.inputs = { "Mic" };
    manager.devices.outputs = { "Speakers", "CABLE Input" };
    EXPECT_TRUE (retry.attempt());
    EXPECT_EQ (openOutput (manager), "CABLE Input");
    EXPECT_EQ (manager.getAudioDeviceSetup().inputDeviceName, "Mic");
    const auto state = manager.createStateXml();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("audioOutputDeviceName"), "CABLE Input")
        << "the state the next save writes names the saved devices";
    EXPECT_EQ (state->getStringAttribute ("audioInputDeviceName"), "Mic");
}

TEST (DeviceRetry, LeavesTheFallbackForTheSavedDevices)
{
    FakeManager manager;
    // Both saved names are missing but other devices exist, so initialise's fallback opens
    // Speakers and Webcam.
    startFrom (manager, { "Webcam" }, { "Speakers" });
    ASSERT_EQ (openOutput (manager), "Speakers") << "the framework fell back to another device";

    DeviceRetry retry (manager);
    EXPECT_FALSE (retry.wantedIsOpen());
    EXPECT_FALSE (retry.attempt());
    EXPECT_EQ (openOutput (manager), "Speakers") << "a fallback keeps running while the saved devices are missing";

    manager.devices.inputs.add ("Mic");
    manager.devices.outputs.add ("CABLE Input");
    EXPECT_TRUE (retry.attempt());
    EXPECT_EQ (openOutput (manager), "CABLE Input");
}

TEST (DeviceRetry, AFailedOpenBringsTheFallbackBack)
{
    FakeManager manager;
    // Both saved devices are listed, but the cable is busy. The saved pair therefore fails to open
    // and initialise settles on Speakers. The failed attempt below must leave Speakers running
    // rather than nothing.
    startFrom (manager, { "Webcam", "Mic" }, { "Speakers", "CABLE Input" }, { "CABLE Input" });
    ASSERT_EQ (openOutput (manager), "Speakers");

    DeviceRetry retry (manager);
    EXPECT_FALSE (retry.attempt());
    EXPECT_EQ (openOutput (manager), "Speakers");

    manager.devices.failing.clear();
    EXPECT_TRUE (retry.attempt());
    EXPECT_EQ (openOutput (manager), "CABLE Input");
}

TEST (DeviceRetry, AnOpenSavedDeviceNeedsNoRetry)
{
    FakeManager manager;
    startFrom (manager, { "Mic" }, { "CABLE Input" });

    DeviceRetry retry (manager);
    EXPECT_TRUE (retry.wantedIsOpen());
    // With the saved pair already open, attempt reports success without further work.
    EXPECT_TRUE (retry.attempt());
}

TEST (DeviceRetry, StopsOnceTheUserPicksADeviceByHand)
{
    FakeManager manager;
    startFrom (manager, { "Webcam" }, { "Speakers", "Headset" });
    ASSERT_EQ (openOutput (manager), "Speakers");

    DeviceRetry retry (manager);
    EXPECT_FALSE (retry.attempt());
    EXPECT_FALSE (retry.userChoseAnother()) << "the framework's fallback is no choice of the user's";

    // The user picks the headset on the audio page while the retry still runs.
    auto setup = manager.getAudioDeviceSetup();
    setup.outputDeviceName = "Headset";
    // A change made through setAudioDeviceSetup counts as the user's choice. After that, attempt
    // returns true and leaves the picked device alone even once the saved ones appear.
    ASSERT_TRUE (manager.setAudioDeviceSetup (setup, true).isEmpty());
    EXPECT_TRUE (retry.userChoseAnother());
    EXPECT_TRUE (retry.attempt()) << "nothing more to retry";

    manager.devices.inputs.add ("Mic");
    manager.devices.outputs.add ("CABLE Input");
    EXPECT_TRUE (retry.attempt());
    EXPECT_EQ (openOutput (manager), "Headset") << "the saved devices do not replace the user's pick";
}

//==============================================================================
TEST (DeviceRetry, AnAutostartOpensTheSavedCableOnceItsDriverIsUp)
{
    app_testing::behaveAsStandaloneApplication();

    SimulatedAudio::setForced (true);
    // The cable is missing before the application starts, as at logon before its driver loads.
    SimulatedAudio::setDeviceAvailable (SimulatedAudio::cableInputName, false);

    const auto file = settingsFile();
    file.getParentDirectory().createDirectory();
    // The settings file is written before initialise, naming the microphone and cable under the
    // stable device type, so that the autostart reads them as saved devices.
    ASSERT_TRUE (file.replaceWithText ("<KELVANE stableMigrated=\"1\" miniOnClose=\"0\"><DEVICESETUP deviceType=\""
                                       + stableTypeName + "\" audioInputDeviceName=\"" + SimulatedAudio::microphoneName
                                       + "\" audioOutputDeviceName=\"" + SimulatedAudio::cableInputName
                                       + "\"/></KELVANE>"));

    KelvaneApplication app;
    app.initialise ("--autostart");
    ASSERT_NE (app.engine, nullptr);
    auto& manager = app.engine->deviceManager;

    EXPECT_NE (openOutput (manager), SimulatedAudio::cableInputName) << "the cable is not there at logon";

    // The first attempt, 3 s after the start, still finds no cable.
    testing_support::pumpUntil (20000, [&app] { return app.retryCount != 0; });

    // Exactly one attempt has run by the time the count first changes. The cable is made available
    // only after it.
    EXPECT_EQ (app.retryCount, 1);
    SimulatedAudio::setDeviceAvailable (SimulatedAudio::cableInputName, true);

    testing_support::pumpUntil (20000, [&manager] { return openOutput (manager) == SimulatedAudio::cableInputName; });

    EXPECT_EQ (openOutput (manager), SimulatedAudio::cableInputName) << "the next attempt opens the saved device";
    EXPECT_EQ (manager.getCurrentAudioDeviceType(), stableTypeName);
    // The attempt that opens the cable leaves the count where the first failure put it.
    EXPECT_EQ (app.retryCount, 1) << "and the retries stop there";

    // Shutdown saves the settings. Reading the file back checks that the reopened cable is what
    // gets stored, not the device that ran before it.
    app.shutdown();
    const auto saved = juce::parseXML (file);
    ASSERT_NE (saved, nullptr);
    ASSERT_NE (saved->getChildByName ("DEVICESETUP"), nullptr);
    EXPECT_EQ (saved->getChildByName ("DEVICESETUP")->getStringAttribute ("audioOutputDeviceName"),
               SimulatedAudio::cableInputName);
}
