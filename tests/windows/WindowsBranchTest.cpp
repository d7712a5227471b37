// What only the Windows branches do, on the system's own interfaces: the stable-mode types over
// the framework's WASAPI types, the per-user Run key of the registry, the shell's folders.
// scripts/windows/smoke runs this under wine, with a PulseAudio server of its own whose sink is
// "CABLE Input (Test Cable)" and whose microphone is "Test Microphone".

#include "engine/AudioEngine.h"
#include "engine/StableDevice.h"
#include "engine/StableDeviceManager.h"
#include "platform/PlatformAudio.h"
#include "platform/PlatformAutostart.h"
#include "platform/PlatformFolders.h"
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <atomic>

namespace juce
{
// Overloads in namespace juce are found by argument-dependent lookup, so gtest failure messages
// print a String quoted and a StringArray joined with bars, for example [a|b], rather than as raw
// objects.
inline void PrintTo (const String& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo (const StringArray& a, std::ostream* os) { *os << '[' << a.joinIntoString ("|").toStdString() << ']'; }
}

namespace
{
// The stable type's lists must contain these exact names: one as an output, the other as an input.
const juce::String testCable { "CABLE Input (Test Cable)" };
const juce::String testMicrophone { "Test Microphone" };

// Names are gathered in the manager's own order, which the first test checks by position.
juce::StringArray typeNames (juce::AudioDeviceManager& manager)
{
    juce::StringArray names;

    for (auto* type : manager.getAvailableDeviceTypes())
        names.add (type->getTypeName());

    return names;
}

// An unset variable fails the test but still yields a File of an empty path, so the comparison
// that uses it fails instead of the test stopping.
juce::File environmentFolder (const char* name)
{
    const auto path = juce::SystemStats::getEnvironmentVariable (name, {});
    EXPECT_TRUE (path.isNotEmpty()) << name;
    return juce::File (path);
}

// A callback that silences every non-null output and counts the samples it was handed; the count
// is atomic because the audio thread adds to it while the test thread polls it.
struct CountingCallback : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr)
                juce::FloatVectorOperations::clear (outputs[ch], numSamples);

        samples += numSamples;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    std::atomic<juce::int64> samples { 0 };
};
}

TEST (WindowsAudio, StableTypesFollowTheFrameworksOwn)
{
    StableDeviceManager manager;
    const auto names = typeNames (manager);

    // The framework's WASAPI types come first and are its own, not the stand-ins used elsewhere.
    ASSERT_GE (names.size(), 5) << testing::PrintToString (names);
    EXPECT_EQ (names[0], PlatformAudio::sharedTypeName);
    EXPECT_TRUE (names.contains ("Windows Audio (Exclusive Mode)")) << testing::PrintToString (names);
    EXPECT_TRUE (names.contains (PlatformAudio::lowLatencyTypeName)) << testing::PrintToString (names);
    // The two stable-mode types come last, the low-latency one just before the plain one.
    EXPECT_EQ (names[names.size() - 2], stableLowLatencyTypeName);
    EXPECT_EQ (names[names.size() - 1], stableTypeName);
    // indexOf gives the first match, so it equals the last index only when the stable name appears
    // once.
    EXPECT_EQ (names.indexOf (stableTypeName), names.size() - 1) << "listed twice";
}

TEST (WindowsAudio, StableModeOpensOnTheCableAndTheMicrophone)
{
    StableDeviceManager manager;
    // Finds the stable type by name; null when it is not listed, which the assertion below turns
    // into a failure.
    auto* type = [&]() -> juce::AudioIODeviceType*
    {
        for (auto* t : manager.getAvailableDeviceTypes())
            if (t->getTypeName() == stableTypeName)
                return t;

        return nullptr;
    }();

    ASSERT_NE (type, nullptr);
    // JUCE device types list their devices only after a scan, so the scan comes before both
    // getDeviceNames calls.
    type->scanForDevices();
    const auto outputs = type->getDeviceNames (false);
    const auto inputs = type->getDeviceNames (true);
    ASSERT_TRUE (outputs.contains (testCable)) << testing::PrintToString (outputs);
    ASSERT_TRUE (inputs.contains (testMicrophone)) << testing::PrintToString (inputs);

    juce::XmlElement state ("DEVICESETUP");
    state.setAttribute ("deviceType", stableTypeName);
    state.setAttribute ("audioOutputDeviceName", testCable);
    state.setAttribute ("audioInputDeviceName", testMicrophone);
    state.setAttribute ("audioDeviceRate", 48000.0);
    // One input and two output channels are asked for, and the XML state picks the stable type,
    // both devices and the rate; an empty string means the device opened.
    ASSERT_EQ (manager.initialise (1, 2, &state, false), "");

    auto* device = dynamic_cast<StableDevice*> (manager.getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);
    ASSERT_NE (device->inputDevice, nullptr);
    ASSERT_NE (device->outputDevice, nullptr);
    // The stable device holds a separate input and output device, and its output is opened through
    // the framework's shared WASAPI type.
    EXPECT_EQ (device->outputDevice->getTypeName(), PlatformAudio::sharedTypeName);
    EXPECT_EQ (device->outputDevice->getName(), testCable);
    EXPECT_EQ (device->inputDevice->getName(), testMicrophone);
    // The combined device maps back to the list positions of its output name and of its input
    // name.
    EXPECT_EQ (type->getIndexOfDevice (device, false), outputs.indexOf (testCable));
    EXPECT_EQ (type->getIndexOfDevice (device, true), inputs.indexOf (testMicrophone));

    // Half a second of blocks, however long a loaded machine takes to play them.
    CountingCallback callback;
    // At 48000 Hz this is 24000 samples.
    const auto halfASecond = (juce::int64) device->getCurrentSampleRate() / 2;
    manager.addAudioCallback (&callback);

    // Waits until more than half a second of samples has been counted or 20000 ms have passed,
    // sleeping 20 ms at a time; the deadline keeps a device that never calls back from hanging the
    // test.
    for (const auto end = juce::Time::getMillisecondCounter() + 20000;
         callback.samples.load() <= halfASecond && juce::Time::getMillisecondCounter() < end;)
        juce::Thread::sleep (20);

    EXPECT_TRUE (device->isPlaying());
    // The callback is removed before the count is read and the device closed, so the audio thread
    // no longer uses it.
    manager.removeAudioCallback (&callback);
    EXPECT_GT (callback.samples.load(), halfASecond);
    manager.closeAudioDevice();
}

TEST (WindowsAutostart, EntriesAreValuesOfTheRunKey)
{
    const juce::String name { "Orlenza Windows Test" };
    const auto valuePath = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\" + name;
    const juce::StringArray arguments { "C:\\Program Files\\Orlenza\\Orlenza.exe", "--autostart" };
    const juce::StringArray moved { "D:\\Tools\\Orlenza.exe", "--autostart" };

    // Any value left by an earlier run is deleted first, so the checks start from no entry.
    juce::WindowsRegistry::deleteValue (valuePath);
    EXPECT_FALSE (PlatformAutostart::exists (name));
    EXPECT_TRUE (PlatformAutostart::read (name).isEmpty());

    // The value holds the command line in the Windows form, the program quoted.
    ASSERT_TRUE (PlatformAutostart::write (name, arguments));
    EXPECT_TRUE (juce::WindowsRegistry::valueExists (valuePath));
    // The program path holds a space and is quoted; the argument follows unquoted after one space.
    EXPECT_EQ (juce::WindowsRegistry::getValue (valuePath), "\"C:\\Program Files\\Orlenza\\Orlenza.exe\" --autostart");
    EXPECT_TRUE (PlatformAutostart::exists (name));
    EXPECT_TRUE (PlatformAutostart::isEnabled (name));
    EXPECT_EQ (PlatformAutostart::read (name), arguments);
    EXPECT_TRUE (PlatformAutostart::pointsAt (name, arguments));
    EXPECT_FALSE (PlatformAutostart::pointsAt (name, moved));

    // Repointing rewrites the same value in place with the new command line.
    ASSERT_TRUE (PlatformAutostart::repoint (name, moved));
    EXPECT_EQ (juce::WindowsRegistry::getValue (valuePath), "\"D:\\Tools\\Orlenza.exe\" --autostart");

    // No desktop entry is made on Windows.
    EXPECT_EQ (PlatformFolders::userAutostart(), juce::File());

    EXPECT_TRUE (PlatformAutostart::remove (name));
    EXPECT_FALSE (PlatformAutostart::exists (name));
    EXPECT_FALSE (juce::WindowsRegistry::valueExists (valuePath));
}

TEST (WindowsFolders, AreTheShellsKnownFolders)
{
    EXPECT_EQ (PlatformFolders::programFiles(), environmentFolder ("ProgramFiles"));
    EXPECT_EQ (PlatformFolders::localAppData(), environmentFolder ("LOCALAPPDATA"));
    EXPECT_EQ (PlatformFolders::userAppData(), environmentFolder ("APPDATA"));

    // Both the current and the former settings files live under APPDATA, each in its own folder.
    EXPECT_EQ (settingsFile(), environmentFolder ("APPDATA").getChildFile ("Orlenza").getChildFile ("settings.xml"));
    EXPECT_EQ (SettingsFile::formerFile(), environmentFolder ("APPDATA").getChildFile ("Kelvane").getChildFile ("settings.xml"));
}

TEST (WindowsFolders, DefaultScanFoldersAreTheVst3Ones)
{
    AudioEngine engine;
    const auto paths = engine.getDefaultVst3Paths();
    const auto common = environmentFolder ("ProgramFiles").getChildFile ("Common Files").getChildFile ("VST3");
    // The per-user VST3 folder under LOCALAPPDATA, next to the common one under Program Files.
    const auto local = environmentFolder ("LOCALAPPDATA").getChildFile ("Programs").getChildFile ("Common").getChildFile ("VST3");

    juce::VST3PluginFormat vst3;
    const auto frameworks = vst3.getDefaultLocationsToSearch();
    int commonCount = 0, localCount = 0;

    for (int i = 0; i < paths.getNumPaths(); ++i)
    {
        const auto path = paths[i].getFullPathName();
        // No default path may point into the 32-bit Program Files folder.
        EXPECT_FALSE (path.contains ("(x86)")) << path;
        // Windows paths ignore case, so the match does too; counting catches a folder listed
        // twice.
        commonCount += path.equalsIgnoreCase (common.getFullPathName()) ? 1 : 0;
        localCount += path.equalsIgnoreCase (local.getFullPathName()) ? 1 : 0;
    }

    // The framework lists both fixed folders itself: each stays once, at the framework's place.
    EXPECT_EQ (commonCount, 1) << paths.toString();
    EXPECT_EQ (localCount, 1) << paths.toString();

    // Only the framework's count is walked: the defaults must begin with its list in its order,
    // and any further folders may follow.
    for (int i = 0; i < frameworks.getNumPaths(); ++i)
        EXPECT_EQ (paths[i], frameworks[i]) << paths.toString();
}
