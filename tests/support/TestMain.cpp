// The tests' entry point: each test process gets a HOME of its own and the framework set up,
// with this thread as the message thread.

#include "support/TestSupport.h"
#include "platform/PlatformBrokenPipe.h"
#include "platform/PlatformLocale.h"

#include <cstdlib>
#include <unistd.h>

// Called by the test plug-ins (looked up by name), see fixtures/TestPlugin.cpp.
extern "C" __attribute__ ((visibility ("default"), used)) void orlenzaFixtureCreated (int serial)
{
    auto& counters = testing_support::fixtureCounters();
    ++counters.created;
    counters.lastCreatedSerial = serial;
}

extern "C" __attribute__ ((visibility ("default"), used)) void orlenzaFixtureDestroyed (int)
{
    auto& counters = testing_support::fixtureCounters();
    ++counters.destroyed;

    if (! juce::MessageManager::existsAndIsCurrentThread())
        ++counters.destroyedOffMessageThread;
}

extern "C" __attribute__ ((visibility ("default"), used)) void orlenzaFixtureLongestBlock (int, int numSamples)
{
    auto& longest = testing_support::fixtureCounters().longestBlock;
    auto seen = longest.load();

    while (seen < numSamples && ! longest.compare_exchange_weak (seen, numSamples))
    {
    }
}

namespace
{
void useOwnHome()
{
    if (std::getenv ("ORLENZA_TEST_KEEP_HOME") != nullptr)
        return;

    const juce::File root (ORLENZA_TEST_HOME_ROOT);
    root.createDirectory();
    const auto home = root.getNonexistentChildFile ("home-" + juce::String ((int) getpid()), {}, false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
}

// A drift, sine or recording set in the shell for the app would change what the tests set up.
void useOwnAudioSettings()
{
    unsetenv ("ORLENZA_SIMULATED_DRIFT_PPM");
    unsetenv ("ORLENZA_SIMULATED_SINE_HZ");
    unsetenv ("ORLENZA_SIMULATED_RECORD_DIR");
}
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Listing the tests needs no home and no framework.
    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    useOwnHome();
    useOwnAudioSettings();
    PlatformLocale::enableUnicodeCaseMapping();
    PlatformBrokenPipe::ignoreSignal();
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto result = RUN_ALL_TESTS();
    // Message boxes a test left open belong to the modal stack, which may have come before the
    // timer thread and so go after it, when their native windows still call on it.
    juce::ModalComponentManager::deleteInstance();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
