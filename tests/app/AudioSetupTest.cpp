// The devices restored from the settings file: the first start's choice and the one-time move
// to the stable-mode device types.

#include "app/AudioSetup.h"
#include "app/DeviceRetry.h"
#include "settings/AppSettings.h"
#include "engine/StableDeviceManager.h"
#include "engine/StableFakes.h"
#include "platform/PlatformAudio.h"
#include "platform/SimulatedAudio.h"
#include "ui/DeviceFallback.h"
#include "ui/FakeAlsaType.h"
#include "look/Utf8.h"

#include <gtest/gtest.h>

TEST (SettingsFile, OnlyTheSharedWasapiTypesMoveToStableMode)
{
    // Only the exact shared and low-latency WASAPI names map to stable types. Exclusive mode,
    // DirectSound, another letter case, a name that is already stable and the empty name all map
    // to an empty string, which means no move.
    const std::vector<std::pair<juce::String, juce::String>> table {
        { "Windows Audio", stableTypeName },
        { "Windows Audio (Low Latency Mode)", stableLowLatencyTypeName },
        { "Windows Audio (Exclusive Mode)", {} },
        { "DirectSound", {} },
        { "windows audio", {} },
        { stableTypeName, {} },
        { {}, {} },
    };

    // The old type is streamed with each failure, so the failing row is named.
    for (const auto& [oldType, newType] : table)
        EXPECT_EQ (AudioSetup::stableMigrationTarget (oldType), newType) << oldType;
}

//==============================================================================
namespace
{
// Builds a saved state as the manager writes one: the simulated microphone in, the cable's input
// out unless another output is given, 44100 Hz and 512 samples.
std::unique_ptr<juce::XmlElement> sharedSetup (const juce::String& type,
                                               const juce::String& output = SimulatedAudio::cableInputName)
{
    auto xml = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    xml->setAttribute ("deviceType", type);
    xml->setAttribute ("audioInputDeviceName", SimulatedAudio::microphoneName);
    xml->setAttribute ("audioOutputDeviceName", output);
    xml->setAttribute ("audioDeviceRate", 44100.0);
    xml->setAttribute ("audioDeviceBufferSize", 512);
    return xml;
}

struct SimulatedMachine
{
    // The manager member is built before this body runs, so forcing simulated audio here comes
    // before any device is opened but after the manager exists.
    SimulatedMachine() { SimulatedAudio::setForced (true); }
    // The open device is closed before the manager is destroyed.
    ~SimulatedMachine() { manager.closeAudioDevice(); }

    StableDeviceManager manager;
};
}

TEST (SettingsFile, AFirstStartChoosesStableModeAndTheCable)
{
    SimulatedMachine machine;
    AudioSetup::restore (machine.manager, nullptr, false);

    EXPECT_EQ (machine.manager.getCurrentAudioDeviceType(), stableTypeName);
    ASSERT_NE (machine.manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (machine.manager.getAudioDeviceSetup().outputDeviceName, SimulatedAudio::cableInputName);

    const auto state = machine.manager.createStateXml();
    ASSERT_NE (state, nullptr) << "the choice is the one the next save writes";
    EXPECT_EQ (state->getStringAttribute ("deviceType"), stableTypeName);
}

TEST (SettingsFile, AFirstStartTriesNoDeviceOfTheManagersFirstType)
{
    // A first type that lists devices, as the framework's ALSA type does ahead of ours: trying
    // each of its devices would open every ALSA plug-in, JACK's among them.
    struct CountingType : stable_fakes::FakeType
    {
        // Counts every device this type is asked to create, so the test can show that restore
        // never asked.
        juce::AudioIODevice* createDevice (const juce::String& out, const juce::String& in) override
        {
            ++created;
            return FakeType::createDevice (out, in);
        }

        int created = 0;
    };

    struct Manager : StableDeviceManager
    {
        // The counting type is added ahead of the stable manager's own types, which makes it the
        // first type.
        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override
        {
            // The array owns the type, and first only points at it.
            types.add (first = new CountingType());
            StableDeviceManager::createAudioDeviceTypes (types);
        }

        CountingType* first = nullptr;
    };

    // Here simulated audio is forced before the manager is built, and the device is closed by hand
    // at the end.
    SimulatedAudio::setForced (true);
    Manager manager;
    AudioSetup::restore (manager, nullptr, false);

    ASSERT_NE (manager.first, nullptr);
    // Zero devices were created: a first start goes straight to the stable type and does not try
    // the first type's devices.
    EXPECT_EQ (manager.first->created, 0);
    EXPECT_EQ (manager.getCurrentAudioDeviceType(), stableTypeName);
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (manager.getAudioDeviceSetup().inputDeviceName, SimulatedAudio::microphoneName);
    EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, SimulatedAudio::cableInputName);
    manager.closeAudioDevice();
}

TEST (SettingsFile, AFirstStartWithoutACableKeepsTheManagersOutput)
{
    // With both ends of the cable gone, no cable output is found, and the first start keeps the
    // output the manager picks, the headphones.
    SimulatedAudio::setDeviceAvailable (SimulatedAudio::cableInputName, false);
    SimulatedAudio::setDeviceAvailable (SimulatedAudio::cableOutputName, false);
    SimulatedMachine machine;
    AudioSetup::restore (machine.manager, nullptr, false);

    EXPECT_EQ (machine.manager.getCurrentAudioDeviceType(), stableTypeName);
    EXPECT_TRUE (AudioSetup::findCableOutput (machine.manager).isEmpty());
    ASSERT_NE (machine.manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (machine.manager.getAudioDeviceSetup().outputDeviceName, SimulatedAudio::headphonesName);
}

TEST (SettingsFile, AnOlderSharedSetupMovesToStableModeWithItsDevices)
{
    // Each pair is a saved old type and the stable type it must end on, each tried on a fresh
    // machine.
    for (const auto& [oldType, newType] : { std::pair { PlatformAudio::sharedTypeName, stableTypeName },
                                            std::pair { PlatformAudio::lowLatencyTypeName, stableLowLatencyTypeName } })
    {
        SimulatedMachine machine;
        const auto saved = sharedSetup (oldType);
        // true asks restore to try the move to stable mode.
        AudioSetup::restore (machine.manager, saved.get(), true);

        EXPECT_EQ (machine.manager.getCurrentAudioDeviceType(), newType);
        ASSERT_NE (machine.manager.getCurrentAudioDevice(), nullptr);
        const auto setup = machine.manager.getAudioDeviceSetup();
        EXPECT_EQ (setup.inputDeviceName, SimulatedAudio::microphoneName);
        EXPECT_EQ (setup.outputDeviceName, SimulatedAudio::cableInputName);
        EXPECT_EQ (setup.sampleRate, 44100.0);
        EXPECT_EQ (setup.bufferSize, 512);
        // The state the next save writes already names the stable type.
        EXPECT_EQ (machine.manager.createStateXml()->getStringAttribute ("deviceType"), newType);
    }
}

TEST (SettingsFile, TheMigrationIsTriedOnlyOnce)
{
    SimulatedMachine machine;
    const auto saved = sharedSetup (PlatformAudio::sharedTypeName);
    // With false the move is not tried, so the saved shared type stays.
    AudioSetup::restore (machine.manager, saved.get(), false);
    EXPECT_EQ (machine.manager.getCurrentAudioDeviceType(), PlatformAudio::sharedTypeName);

    // The flag is what decides, and every save writes it.
    auto document = juce::parseXML ("<KELVANE/>");
    EXPECT_FALSE (AppSettings::fromXml (document.get()).stableMigrated);
    // A document without the flag reads as not moved. Written and read back, it reads as moved, so
    // later starts do not try again.
    EXPECT_TRUE (AppSettings::fromXml (AppSettings::fromXml (document.get()).toXml().get()).stableMigrated);
}

TEST (SettingsFile, AStableSetupThatDoesNotOpenIsUndone)
{
    SimulatedMachine machine;
    const auto saved = sharedSetup (PlatformAudio::sharedTypeName, SimulatedAudio::headphonesName);
    // Opens the old shared setup on the headphones, the state the move starts from.
    machine.manager.initialise (1, 2, saved.get(), true);
    ASSERT_NE (machine.manager.getCurrentAudioDevice(), nullptr);

    // The headphones are taken now: neither the stable type nor the old setup opens them,
    // while the stable type's own default devices would.
    SimulatedAudio::setOpenFailure (SimulatedAudio::headphonesName, "busy");
    // Neither the stable type nor the old setup can open the busy headphones, so the manager goes
    // back to the shared type.
    AudioSetup::migrateToStable (machine.manager, *saved);

    EXPECT_EQ (machine.manager.getCurrentAudioDeviceType(), PlatformAudio::sharedTypeName);
    const auto state = machine.manager.createStateXml();
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("deviceType"), PlatformAudio::sharedTypeName);
    EXPECT_EQ (state->getStringAttribute ("audioOutputDeviceName"), SimulatedAudio::headphonesName)
        << "the next save keeps the user's devices, not the stable type's defaults";

    // The failure is cleared so that it does not carry into later tests, since SimulatedAudio's
    // settings are static.
    SimulatedAudio::setOpenFailure (SimulatedAudio::headphonesName, {});
}

TEST (SettingsFile, TheMoveToStableModeKeepsASavedCableThatIsNotThereYet)
{
    SimulatedMachine machine;
    SimulatedAudio::setDeviceAvailable (SimulatedAudio::cableInputName, false);

    // At this start the framework falls back to other devices.
    const auto saved = sharedSetup (PlatformAudio::sharedTypeName);
    AudioSetup::restore (machine.manager, saved.get(), true);
    ASSERT_NE (machine.manager.getCurrentAudioDevice(), nullptr);
    // The output that opened is some other device the framework fell back to.
    EXPECT_NE (machine.manager.getAudioDeviceSetup().outputDeviceName, SimulatedAudio::cableInputName);

    const auto state = machine.manager.createStateXml();
    ASSERT_NE (state, nullptr);
    // The state keeps both the stable type and the saved devices despite the fallback.
    EXPECT_EQ (state->getStringAttribute ("deviceType"), stableTypeName) << "what the next save writes";
    EXPECT_EQ (state->getStringAttribute ("audioOutputDeviceName"), SimulatedAudio::cableInputName)
        << "the saved cable, not the fallback";
    EXPECT_EQ (state->getStringAttribute ("audioInputDeviceName"), SimulatedAudio::microphoneName);

    // So the retry has the cable to wait for, and opens it in stable mode once it is there.
    DeviceRetry retry (machine.manager);
    // The first attempt fails while the cable is missing. Once it is available, the retry opens it
    // in stable mode at the saved rate.
    EXPECT_FALSE (retry.attempt());
    SimulatedAudio::setDeviceAvailable (SimulatedAudio::cableInputName, true);
    EXPECT_TRUE (retry.attempt());
    EXPECT_EQ (machine.manager.getCurrentAudioDeviceType(), stableTypeName);
    EXPECT_EQ (machine.manager.getAudioDeviceSetup().outputDeviceName, SimulatedAudio::cableInputName);
    EXPECT_EQ (machine.manager.getAudioDeviceSetup().sampleRate, 44100.0);
}

// fixes: a choice that had opened one side only (an ALSA entry that cannot carry sound, beside
// a microphone that works) was saved and stopped the next start as well.
TEST (SettingsFile, ASavedDeviceThatOpensOneSideOnlyFallsBackAtStartAndStaysTheChoice)
{
    // A plain manager whose only device type is the fake one, built around the cable input.
    struct Manager : juce::AudioDeviceManager
    {
        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override
        {
            types.add (new fake_alsa::FakeAlsaType ("Fake", "CABLE Input"));
        }
    };

    Manager manager;
    juce::XmlElement saved ("DEVICESETUP");
    saved.setAttribute ("deviceType", "Fake");
    saved.setAttribute ("audioInputDeviceName", "Mic");
    saved.setAttribute ("audioOutputDeviceName", fake_alsa::oneSided);
    // restore falls back to the cable input so that both sides open, leaving no shortfall.
    AudioSetup::restore (manager, &saved, false);

    EXPECT_EQ (DeviceFallback::shortfallOf (manager), DeviceFallback::Shortfall::none);
    EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, "CABLE Input");
    const auto state = manager.createStateXml();
    ASSERT_NE (state, nullptr);
    // The manager's state still names the one-sided entry as the output.
    EXPECT_EQ (state->getStringAttribute ("audioOutputDeviceName"), fake_alsa::oneSided)
        << "the fallback is no choice of the user's";
}

TEST (SettingsFile, ASetupOfTheFrameworksAlsaTypeStartsOnTheSharedType)
{
    // Saved by a program that still offered that type; it is not offered now.
    SimulatedMachine machine;
    // The devices named here are not among the simulated ones either.
    auto saved = sharedSetup ("ALSA", "JACK Audio Connection Kit");
    saved->setAttribute ("audioInputDeviceName", "PulseAudio Sound Server");
    AudioSetup::restore (machine.manager, saved.get(), true);

    // restore lands on the shared type with the simulated microphone and nothing short.
    EXPECT_EQ (machine.manager.getCurrentAudioDeviceType(), PlatformAudio::sharedTypeName);
    EXPECT_EQ (DeviceFallback::shortfallOf (machine.manager), DeviceFallback::Shortfall::none);
    EXPECT_EQ (machine.manager.getAudioDeviceSetup().inputDeviceName, SimulatedAudio::microphoneName);
}

//==============================================================================
namespace
{
/** A saved state of the simulated devices with the cable's output as its input. */
std::unique_ptr<juce::XmlElement> savedLoop (const juce::String& type)
{
    // The input is the cable's output and the output the cable's input, so sound would go round
    // through the cable.
    auto xml = sharedSetup (type);
    xml->setAttribute ("audioInputDeviceName", SimulatedAudio::cableOutputName);
    return xml;
}

/** A manager over a type of that name whose default input is the cable's output, as on a
    system that records from the cable by default.
*/
struct RecordingFromTheCable : juce::AudioDeviceManager
{
    explicit RecordingFromTheCable (const juce::String& name) : typeName (name) {}

    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        types.add (new fake_alsa::FakeAlsaType (typeName, "CABLE Input", "CABLE Output"));
    }

    const juce::String typeName;
};
}

TEST (SettingsFile, ASavedLoopStartsOnTheMicrophoneWhichBecomesTheChoice)
{
    // Each case gives the saved type, the type expected to run, and whether the move is tried.
    struct Case { const char* name; juce::String savedType, runningType; bool migrates; };
    const Case cases[] {
        { "the plain type", PlatformAudio::sharedTypeName, PlatformAudio::sharedTypeName, false },
        { "stable mode", stableTypeName, stableTypeName, false },
        { "an older setup moving to stable mode", PlatformAudio::sharedTypeName, stableTypeName, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SimulatedMachine machine;
        // restore returns the text for the user, which is empty when nothing had to change.
        const auto told = AudioSetup::restore (machine.manager, savedLoop (c.savedType).get(), c.migrates);

        // The message describes the loop through describeLoop and then names the microphone it
        // switched to.
        EXPECT_EQ (told, utf8 ("設定にあるデバイスでは開始できませんでした:\n")
                             + DeviceFallback::describeLoop (SimulatedAudio::cableOutputName, SimulatedAudio::cableInputName)
                             + utf8 ("\n\n入力を「") + SimulatedAudio::microphoneName + utf8 ("」にして開始しました。"));
        EXPECT_EQ (machine.manager.getCurrentAudioDeviceType(), c.runningType);
        EXPECT_EQ (DeviceFallback::shortfallOf (machine.manager), DeviceFallback::Shortfall::none);
        EXPECT_EQ (machine.manager.getAudioDeviceSetup().inputDeviceName, SimulatedAudio::microphoneName);
        EXPECT_EQ (machine.manager.getAudioDeviceSetup().outputDeviceName, SimulatedAudio::cableInputName);
        // Only the input changes, and the buffer size stays as saved.
        EXPECT_EQ (machine.manager.getAudioDeviceSetup().bufferSize, 512) << "the rest as saved";

        // What the next save writes, so that the next start has nothing to tell.
        const auto state = machine.manager.createStateXml();
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getStringAttribute ("audioInputDeviceName"), SimulatedAudio::microphoneName);
        // Restoring the state just saved gives no message, so the microphone is now the saved
        // choice.
        EXPECT_EQ (AudioSetup::restore (machine.manager, state.get(), false), "");
    }
}

TEST (SettingsFile, ASavedLoopOnAMachineWithoutAMicrophoneStartsWithoutAnInput)
{
    // Without a microphone, the loop is broken by opening no input at all.
    SimulatedAudio::setDeviceAvailable (SimulatedAudio::microphoneName, false);
    SimulatedMachine machine;

    EXPECT_TRUE (AudioSetup::restore (machine.manager, savedLoop (PlatformAudio::sharedTypeName).get(), false)
                     .endsWith (utf8 ("\n\n入力なしで開始しました。入力にはマイクを選んでください。")));
    EXPECT_EQ (machine.manager.getAudioDeviceSetup().inputDeviceName, "");
    EXPECT_EQ (machine.manager.getAudioDeviceSetup().outputDeviceName, SimulatedAudio::cableInputName);
    // Availability is restored for later tests in the same process.
    SimulatedAudio::setDeviceAvailable (SimulatedAudio::microphoneName, true);
}

TEST (SettingsFile, TheCablesOutputBesideAnotherOutputStartsAsSaved)
{
    SimulatedMachine machine;
    auto saved = savedLoop (PlatformAudio::sharedTypeName);
    // With the headphones as output, taking the cable's output as input forms no loop, so the
    // setup starts as saved.
    saved->setAttribute ("audioOutputDeviceName", SimulatedAudio::headphonesName);

    EXPECT_EQ (AudioSetup::restore (machine.manager, saved.get(), false), "");
    EXPECT_EQ (machine.manager.getAudioDeviceSetup().inputDeviceName, SimulatedAudio::cableOutputName);
    EXPECT_EQ (machine.manager.getAudioDeviceSetup().outputDeviceName, SimulatedAudio::headphonesName);
    EXPECT_EQ (DeviceFallback::shortfallOf (machine.manager), DeviceFallback::Shortfall::none);
}

TEST (SettingsFile, TheDefaultDevicesOfASystemThatRecordsFromTheCableMakeNoLoop)
{
    // A first start takes the default input beside the cable; a start whose saved devices are
    // gone falls back to the default devices. The system's default input is the cable's output.
    juce::XmlElement gone ("DEVICESETUP");
    gone.setAttribute ("deviceType", "Fake");
    gone.setAttribute ("audioInputDeviceName", "Unplugged Mic");
    gone.setAttribute ("audioOutputDeviceName", "CABLE Input");

    // Each case gives the fake type's name and a saved state, or none for a first start.
    struct Case { const char* name; juce::String type; const juce::XmlElement* saved; };
    const Case cases[] { { "a first start", stableTypeName, nullptr },
                         { "a first start without the stable mode", "Fake", nullptr },
                         { "saved devices that are gone", "Fake", &gone } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingFromTheCable manager (c.type);

        // Although the system's default input is the cable's output, the input comes up as the
        // fake's Mic, so no loop forms and nothing is reported.
        EXPECT_EQ (AudioSetup::restore (manager, c.saved, false), "") << "nothing the user chose is changed";
        EXPECT_EQ (DeviceFallback::shortfallOf (manager), DeviceFallback::Shortfall::none);
        EXPECT_EQ (manager.getAudioDeviceSetup().inputDeviceName, "Mic");
        EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, "CABLE Input");

        if (c.saved != nullptr)
        {
            // Checked only when a state was saved: it still names the unplugged microphone.
            EXPECT_EQ (manager.createStateXml()->getStringAttribute ("audioInputDeviceName"), "Unplugged Mic")
                << "the saved choice stays the one the retry waits for";
        }
    }
}

TEST (SettingsFile, AnAutostartRetryOnASavedLoopOpensTheMicrophoneOnceTheCableIsUp)
{
    SimulatedMachine machine;
    // Both cable ends are missing at this start, so restore reports that it fell back.
    SimulatedAudio::setDeviceAvailable (SimulatedAudio::cableInputName, false);
    SimulatedAudio::setDeviceAvailable (SimulatedAudio::cableOutputName, false);

    EXPECT_NE (AudioSetup::restore (machine.manager, savedLoop (stableTypeName).get(), false), "");
    DeviceRetry retry (machine.manager);
    EXPECT_FALSE (retry.attempt()) << "the cable's driver is not up yet";

    SimulatedAudio::setDeviceAvailable (SimulatedAudio::cableInputName, true);
    SimulatedAudio::setDeviceAvailable (SimulatedAudio::cableOutputName, true);
    // Once the cable is up, the retry opens the stable type with the microphone as input rather
    // than the saved loop.
    EXPECT_TRUE (retry.attempt());
    EXPECT_EQ (machine.manager.getCurrentAudioDeviceType(), stableTypeName);
    EXPECT_EQ (machine.manager.getAudioDeviceSetup().inputDeviceName, SimulatedAudio::microphoneName);
    EXPECT_EQ (machine.manager.getAudioDeviceSetup().outputDeviceName, SimulatedAudio::cableInputName);
}
