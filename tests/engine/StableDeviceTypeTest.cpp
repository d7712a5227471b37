/*
 * Tests StableDeviceType, which wraps an inner device type. TypeRig builds one over a FakeType
 * whose name lists and counters the test can still reach. The first tests check device creation,
 * index lookup, forwarded queries and list-change notices. The rest go through StableDeviceManager
 * over simulated audio: the order of offered types, that each stable type wraps its own inner
 * type, that list changes reach listeners, and that a stable open succeeds or returns a half's
 * failure unchanged.
 */
#include "StableFakes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace stable_fakes;

namespace
{
// Counts list-change notices, so a test can check that one change in the inner type arrives
// exactly once.
struct CountingListener : juce::AudioIODeviceType::Listener
{
    void audioDeviceListChanged() override { ++changes; }
    int changes = 0;
};

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

/** A stable type over a fake type that the test keeps a hand on. */
struct TypeRig
{
    // The raw pointer is taken before ownership moves into the StableDeviceType. The test can then
    // edit the fake's lists and read its counters for as long as type lives.
    TypeRig()
    {
        auto owned = std::make_unique<FakeType>();
        fake = owned.get();
        fake->inputs = { "Mic", "Headset Mic" };
        fake->outputs = { "CABLE Input", "Speakers" };
        type = std::make_unique<StableDeviceType> (stableTypeName, std::move (owned));
    }

    FakeType* fake;
    std::unique_ptr<StableDeviceType> type;
};

// Keeps the manager's order, so tests can check positions as well as membership.
juce::StringArray typeNames (juce::AudioDeviceManager& manager)
{
    juce::StringArray names;

    for (auto* t : manager.getAvailableDeviceTypes())
        names.add (t->getTypeName());

    return names;
}
}

TEST (StableDeviceType, CreatesDevicesWithTheNamedHalves)
{
    // Each row gives the output name, the input name, whether a device is expected, which halves
    // it has, and the name it reports. For example, an empty output with "Mic" gives an input-only
    // device named "Mic". "Nowhere" is not among the fake's outputs, so no device is made.
    const struct { const char* output; const char* input; bool created, hasOutput, hasInput; const char* name; } cases[] {
        { "CABLE Input", "", true, true, false, "CABLE Input" },
        { "", "Mic", true, false, true, "Mic" },
        { "CABLE Input", "Mic", true, true, true, "CABLE Input" },
        { "", "", false, false, false, "" },
        { "Nowhere", "", false, false, false, "" },
    };

    for (auto c : cases)
    {
        // A fresh rig per case keeps the lists and destroyed counts of one case out of the next.
        TypeRig rig;
        std::unique_ptr<juce::AudioIODevice> device (rig.type->createDevice (c.output, c.input));
        ASSERT_EQ (device != nullptr, c.created) << c.output << "/" << c.input;

        // Null results have already been checked by the assert, so only created devices are
        // inspected further.
        if (auto* stable = dynamic_cast<StableDevice*> (device.get()))
        {
            EXPECT_EQ (stable->outputDevice != nullptr, c.hasOutput);
            EXPECT_EQ (stable->inputDevice != nullptr, c.hasInput);
            EXPECT_EQ (stable->getName(), c.name);
            EXPECT_EQ (stable->getTypeName(), stableTypeName);
            EXPECT_EQ (stable->outputName, c.output);
            EXPECT_EQ (stable->inputName, c.input);
        }
    }
}

TEST (StableDeviceType, AnInputItCannotCreateDestroysTheOutputHalf)
{
    TypeRig rig;
    // The output half is created first. When the input can't be found, that half is destroyed, so
    // the fake counts exactly one destruction.
    EXPECT_EQ (rig.type->createDevice ("CABLE Input", "Vanished Mic"), nullptr);
    EXPECT_EQ (rig.fake->destroyedCount, 1);
}

TEST (StableDeviceType, IndexOfDeviceMatchesItsOwnDevicesByExactName)
{
    TypeRig rig;
    std::unique_ptr<juce::AudioIODevice> device (rig.type->createDevice ("Speakers", "Headset Mic"));
    ASSERT_NE (device, nullptr);

    // "Speakers" and "Headset Mic" are both at index 1 of their lists, so either direction answers
    // 1.
    EXPECT_EQ (rig.type->getIndexOfDevice (device.get(), false), 1);
    EXPECT_EQ (rig.type->getIndexOfDevice (device.get(), true), 1);
    EXPECT_EQ (rig.type->getIndexOfDevice (nullptr, true), -1);

    // A device not made by this type gets -1, even when its name matches.
    FakeDevice other ("Speakers", {});
    EXPECT_EQ (rig.type->getIndexOfDevice (&other, false), -1);

    // Names match exactly: lower-casing the input loses its index, while the output index stays 1.
    rig.fake->inputs = { "Mic", "headset mic" };
    EXPECT_EQ (rig.type->getIndexOfDevice (device.get(), true), -1);
    EXPECT_EQ (rig.type->getIndexOfDevice (device.get(), false), 1);

    rig.fake->inputs = { "Mic" };
    EXPECT_EQ (rig.type->getIndexOfDevice (device.get(), true), -1);
}

TEST (StableDeviceType, AnswersForTheWrappedTypeAndPassesOnListChanges)
{
    TypeRig rig;
    EXPECT_TRUE (rig.type->hasSeparateInputsAndOutputs());
    EXPECT_EQ (rig.type->getDeviceNames (true), rig.fake->inputs);
    EXPECT_EQ (rig.type->getDeviceNames (false), rig.fake->outputs);
    EXPECT_EQ (rig.type->getDefaultDeviceIndex (true), 0);

    CountingListener listener;
    rig.type->addListener (&listener);
    // A change in the wrapped type must reach the stable type's listeners.
    rig.fake->changeList();
    EXPECT_EQ (listener.changes, 1);
    rig.type->removeListener (&listener);
}

TEST (StableDeviceType, ManagerOffersTheStableTypesAfterTheFrameworksOwn)
{
    // Simulated audio must be in place before the manager builds its list of types.
    testing_support::useSimulatedAudio();
    StableDeviceManager manager;
    const auto names = typeNames (manager);

   #if JUCE_WINDOWS
    EXPECT_EQ (names.indexOf ("Windows Audio"), 0);
   #else
    // The framework's ALSA type is left out: the shared types offer its devices.
    const juce::StringArray expected { PlatformAudio::sharedTypeName, PlatformAudio::lowLatencyTypeName,
                                       stableLowLatencyTypeName, stableTypeName };
    EXPECT_EQ (names, expected);
   #endif

    // On every platform the two stable types come last, with the low-latency one before the shared
    // one.
    EXPECT_EQ (names[names.size() - 2], stableLowLatencyTypeName);
    EXPECT_EQ (names[names.size() - 1], stableTypeName);
    EXPECT_EQ (stableTypeName, juce::String (juce::CharPointer_UTF8 ("Windows Audio (\xe5\xae\x89\xe5\xae\x9a\xe3\x83\xa2\xe3\x83\xbc\xe3\x83\x89)")));

    // Each stable type wraps a type of its own.
    auto* stable = dynamic_cast<StableDeviceType*> (manager.getAvailableDeviceTypes().getLast());
    ASSERT_NE (stable, nullptr);

    // The inner type is a separate object from every type the manager lists.
    for (auto* t : manager.getAvailableDeviceTypes())
        EXPECT_NE (t, stable->inner.get());

    EXPECT_EQ (stable->inner->getTypeName(), PlatformAudio::sharedTypeName);
}

TEST (StableDeviceType, WithoutTheLowLatencyModeOnlyTheSharedStableTypeIsOffered)
{
    testing_support::useSimulatedAudio();
    // Turned off only while the manager is built, and restored at once so later tests see the mode
    // available.
    PlatformAudio::setLowLatencyModeAvailable (false);
    StableDeviceManager manager;
    const auto names = typeNames (manager);
    PlatformAudio::setLowLatencyModeAvailable (true);

    EXPECT_EQ (names.getReference (names.size() - 1), stableTypeName);
    EXPECT_FALSE (names.contains (stableLowLatencyTypeName));
}

TEST (StableDeviceType, ManagerHearsOfListChangesThroughTheStableType)
{
    testing_support::useSimulatedAudio();
    StableDeviceManager manager;
    auto* stable = dynamic_cast<StableDeviceType*> (manager.getAvailableDeviceTypes().getLast());
    ASSERT_NE (stable, nullptr);

    CountingListener listener;
    stable->addListener (&listener);
    EXPECT_TRUE (stable->getDeviceNames (false).contains (SimulatedAudio::headphonesName));

    // Each availability change must notify once and update the output names.
    SimulatedAudio::setDeviceAvailable (SimulatedAudio::headphonesName, false);
    EXPECT_EQ (listener.changes, 1);
    EXPECT_FALSE (stable->getDeviceNames (false).contains (SimulatedAudio::headphonesName));

    SimulatedAudio::setDeviceAvailable (SimulatedAudio::headphonesName, true);
    EXPECT_EQ (listener.changes, 2);
    stable->removeListener (&listener);
}

TEST (StableDeviceType, ManagerOpensAStableDeviceOverSimulatedDevices)
{
    testing_support::useSimulatedAudio();
    SimulatedAudio::setVirtualClock (true);
    StableDeviceManager manager;
    // openStableMode returns an error text, which is empty on success.
    EXPECT_EQ (openStableMode (manager), "");

    auto* stable = dynamic_cast<StableDevice*> (manager.getCurrentAudioDevice());
    ASSERT_NE (stable, nullptr);
    EXPECT_EQ (stable->getName(), SimulatedAudio::cableInputName);
    EXPECT_EQ (stable->inputName, SimulatedAudio::microphoneName);
    EXPECT_TRUE (stable->isOpen());
    EXPECT_EQ (manager.getCurrentDeviceTypeObject()->getIndexOfDevice (stable, true),
               manager.getCurrentDeviceTypeObject()->getDeviceNames (true).indexOf (SimulatedAudio::microphoneName));

    // The open failure of a half reaches the manager as it is.
    manager.closeAudioDevice();
    // The microphone's failure text reaches the caller as it is. reset then clears this and every
    // other simulated setting for the next test.
    SimulatedAudio::setOpenFailure (SimulatedAudio::microphoneName, "mic in use");
    EXPECT_EQ (openStableMode (manager), "mic in use");
    SimulatedAudio::reset();
}
