#include "StableFakes.h"

#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

namespace
{
struct FaultCase
{
    const char* name;
    std::function<void()> apply;
    int underruns, overflows;
    double unplayedSeconds = 0.0;   // what a stalled output leaves unasked
};

struct PacedClient : stable_fakes::RecordingClient
{
    void audioDeviceIOCallbackWithContext (const float* const* ins, int numIns, float* const* outs, int numOuts,
                                           int n, const juce::AudioIODeviceCallbackContext& context) override
    {
        RecordingClient::audioDeviceIOCallbackWithContext (ins, numIns, outs, numOuts, n, context);
        samples += n;
    }

    juce::int64 samples = 0;
};
}

// Faults of the real world, on the virtual clock: the stable device counts what they cost, once
// each, and the output goes on at its own pace.
TEST (StableDevice, SurvivesTheFaultsOfItsInnerDevices)
{
    const auto& mic = SimulatedAudio::microphoneName;
    const auto& cable = SimulatedAudio::cableInputName;

    const FaultCase cases[] {
        { "microphone delivers null channels", [&] { SimulatedAudio::setNullChannelMask (mic, 1); }, 0, 0 },
        { "cable gives null channels", [&] { SimulatedAudio::setNullChannelMask (cable, 3); }, 0, 0 },
        { "microphone bursts", [&] { SimulatedAudio::burst (mic, 10); }, 0, 0 },
        { "odd microphone blocks", [&] { SimulatedAudio::setBlockSizePattern (mic, { 480, 13, 947 }); }, 0, 0 },
        { "odd cable blocks", [&] { SimulatedAudio::setBlockSizePattern (cable, { 480, 7, 953 }); }, 0, 0 },
        { "microphone stalls", [&] { SimulatedAudio::stall (mic, 0.2); }, 1, 0 },
        { "cable stalls", [&] { SimulatedAudio::stall (cable, 0.2); }, 1, 0, 0.2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testing_support::useSimulatedAudio();
        SimulatedAudio::setVirtualClock (true);

        auto type = stable_fakes::makeSimulatedStableType();
        auto device = stable_fakes::openSimulatedStable (*type, 480);
        ASSERT_NE (device, nullptr);

        PacedClient client;
        device->start (&client);
        SimulatedAudio::advance (2.0);
        c.apply();
        SimulatedAudio::advance (8.0);

        EXPECT_EQ (device->underruns.load(), c.underruns);
        EXPECT_EQ (device->overflows.load(), c.overflows);
        EXPECT_FALSE (device->reader.isPriming());
        EXPECT_NEAR ((double) client.samples, (10.0 - c.unplayedSeconds) * 48000.0, 2000.0);
        device->close();
    }

    SimulatedAudio::reset();
}

// Both sides' blocks, the engine's included, allocate nothing: in steady state, and neither
// through an underrun, a discard and the priming that follows, nor through the refill and the
// cut that a margin raised and lowered bring.
TEST (StableDevice, BlocksAllocateNothing)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "no allocation counting in this build";

    testing_support::useSimulatedAudio();
    SimulatedAudio::setVirtualClock (true);

    AudioEngine engine;
    std::atomic<int> margin { StableDevice::defaultMarginMs };
    auto type = stable_fakes::makeSimulatedStableType (&margin);
    auto device = stable_fakes::openSimulatedStable (*type, 480);
    ASSERT_NE (device, nullptr);
    device->start (&engine);
    SimulatedAudio::advance (1.0);

    AllocationCounter::reset();

    {
        const AllocationCounter::Scope counting;
        SimulatedAudio::advance (2.0);
        SimulatedAudio::stall (SimulatedAudio::microphoneName, 0.2);
        SimulatedAudio::advance (2.0);
        SimulatedAudio::stall (SimulatedAudio::cableInputName, 0.2);
        SimulatedAudio::advance (2.0);
        margin = 20;
        SimulatedAudio::advance (2.0);
        margin = 2;
        SimulatedAudio::advance (2.0);
    }

    EXPECT_EQ (AllocationCounter::count(), 0u);
    // An underrun for each stall and for the raised margin's refill, a cut for the lowered one.
    EXPECT_EQ (device->underruns.load(), 3);
    EXPECT_EQ (device->overflows.load(), 1);
    device->close();
    SimulatedAudio::reset();
}
