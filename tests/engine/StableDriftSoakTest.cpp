#include "StableFakes.h"
#include "support/TestSupport.h"
#include "CorrectionFigures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** Watches every output block of a stable device, on the virtual clock's thread. */
struct SoakClient : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outs, int numOuts, int n,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int i = 0; i < numOuts; ++i)
            if (outs[i] != nullptr)
                juce::FloatVectorOperations::clear (outs[i], n);

        ++blocks;
        outputSamples += n;
        const auto seconds = (double) outputSamples / 48000.0;
        const auto overflowsNow = device->overflows.load();
        const auto underrunsNow = device->underruns.load();

        if (! device->priming)
            primedOnce = true;

        if (overflowsNow + underrunsNow > countsSeen && firstFaultSeconds < 0.0)
            firstFaultSeconds = seconds;

        countsSeen = overflowsNow + underrunsNow;

        if (primedOnce && seconds > 60.0)
            maxDeviation = juce::jmax (maxDeviation, std::abs (stableFillSamples.load() - stableTargetSamples.load()));

        const auto ppm = (double) stableDriftPpm.load();

        if (seconds > lastTenMinutesFrom)
        {
            driftSum += ppm;
            ++driftBlocks;
        }

        limits.add (seconds, ppm);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    StableDevice* device = nullptr;
    double lastTenMinutesFrom = 0.0;
    juce::int64 outputSamples = 0;
    int blocks = 0, countsSeen = 0, maxDeviation = 0;
    bool primedOnce = false;
    double firstFaultSeconds = -1.0, driftSum = 0.0;
    juce::int64 driftBlocks = 0;
    stable_fakes::CorrectionFigures limits;
};

/** lateMs: both halves' threads wake late now and then, by up to that much. */
struct SoakCase
{
    double micPpm;
    int inputBlock, outputBlock;
    double lateMs = 0.0;
};

void PrintTo (const SoakCase& c, std::ostream* os)
{
    *os << c.micPpm << " ppm, blocks " << c.inputBlock << "/" << c.outputBlock << ", late by up to " << c.lateMs << " ms";
}

class StableDriftSoak : public ::testing::TestWithParam<SoakCase>
{
protected:
    void SetUp() override
    {
        const auto c = GetParam();
        stable_fakes::resetStableFigures();
        testing_support::useSimulatedAudio();
        SimulatedAudio::setVirtualClock (true);
        SimulatedAudio::setClockOffsetPpm (SimulatedAudio::microphoneName, c.micPpm);

        if (c.inputBlock != c.outputBlock)
            SimulatedAudio::setBufferSizes (SimulatedAudio::microphoneName, { c.inputBlock });

        // One wake in 200 (every two seconds or so) is late; each half has its own sequence.
        SimulatedAudio::setLateWakes (SimulatedAudio::microphoneName, c.lateMs * 0.001, 0.005, 11);
        SimulatedAudio::setLateWakes (SimulatedAudio::cableInputName, c.lateMs * 0.001, 0.005, 23);

        type = stable_fakes::makeSimulatedStableType();
        device = stable_fakes::openSimulatedStable (*type, c.outputBlock);
        ASSERT_NE (device, nullptr);
        ASSERT_EQ (device->inputDevice->getCurrentBufferSizeSamples(), c.inputBlock);
        ASSERT_EQ (device->outputDevice->getCurrentBufferSizeSamples(), c.outputBlock);

        client.device = device.get();
        client.lastTenMinutesFrom = duration - 600.0;
        device->start (&client);
    }

    void TearDown() override
    {
        if (device != nullptr)
            device->close();

        SimulatedAudio::reset();
    }

    static constexpr double duration = 20.0 * 60.0;

    std::unique_ptr<StableDeviceType> type;
    std::unique_ptr<StableDevice> device;
    SoakClient client;
};

TEST_P (StableDriftSoak, HoldsTheFillAndFindsTheOffset)
{
    const auto c = GetParam();
    SimulatedAudio::advance (duration);

    EXPECT_TRUE (client.primedOnce);
    EXPECT_EQ (device->underruns.load(), 0);
    EXPECT_EQ (device->overflows.load(), 0);

    // A late thread moves the fill by what it kept back, not the loop.
    EXPECT_LE (client.maxDeviation, c.inputBlock + c.outputBlock + (int) (c.lateMs * 48.0));

    const auto meanPpm = client.driftSum / (double) client.driftBlocks;
    const auto trueOffsetPpm = c.micPpm;
    EXPECT_NEAR (meanPpm, trueOffsetPpm, 3.0);

    // The correction follows the drift instead of switching between its limits.
    EXPECT_LT (client.limits.limitShare(), 0.01);
    EXPECT_NEAR (client.limits.meanPpm(), trueOffsetPpm, 20.0);

    std::cout << "offset " << c.micPpm << " ppm, blocks " << c.inputBlock << "/" << c.outputBlock << ", late "
              << c.lateMs << " ms: fill within T +/- " << client.maxDeviation << ", mean drift " << meanPpm
              << " ppm (" << client.limits.meanPpm() << " after 10 s), at the limit in "
              << client.limits.limitShare() * 100.0 << " % of the seconds\n";
}

INSTANTIATE_TEST_SUITE_P (Offsets, StableDriftSoak,
                          ::testing::Values (SoakCase { -450.0, 480, 480 }, SoakCase { -300.0, 480, 480 },
                                             SoakCase { -100.0, 480, 480 }, SoakCase { 0.0, 480, 480 },
                                             SoakCase { 100.0, 480, 480 }, SoakCase { 300.0, 480, 480 },
                                             SoakCase { 450.0, 480, 480 },
                                             SoakCase { 300.0, 441, 480 }, SoakCase { -300.0, 128, 1024 },
                                             SoakCase { -450.0, 480, 480, 15.0 }, SoakCase { -300.0, 480, 480, 15.0 },
                                             SoakCase { 0.0, 480, 480, 15.0 }, SoakCase { 300.0, 480, 480, 15.0 },
                                             SoakCase { 450.0, 480, 480, 15.0 }));

class StableDriftSoakBeyondReach : public StableDriftSoak {};

TEST_P (StableDriftSoakBeyondReach, CountsFaultsAndPlaysOn)
{
    SimulatedAudio::advance (duration);

    const auto faults = GetParam().micPpm > 0.0 ? device->overflows.load() : device->underruns.load();
    EXPECT_GT (faults, 0);
    EXPECT_EQ (device->getXRunCount(), device->overflows.load() + device->underruns.load());
    EXPECT_NEAR ((double) client.outputSamples, duration * 48000.0, 480.0);

    std::cout << "offset " << GetParam().micPpm << " ppm: " << device->underruns.load() << " underruns, "
              << device->overflows.load() << " overflows, first after " << client.firstFaultSeconds << " s\n";
}

INSTANTIATE_TEST_SUITE_P (StableDriftSoak, StableDriftSoakBeyondReach,
                          ::testing::Values (SoakCase { -700.0, 480, 480 }, SoakCase { 700.0, 480, 480 }));
}
