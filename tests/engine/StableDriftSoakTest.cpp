#include "StableFakes.h"
#include "support/TestSupport.h"
#include "CorrectionFigures.h"

#include <gtest/gtest.h>

#include <algorithm>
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

        if (! device->reader.isPriming())
            primedOnce = true;

        if (overflowsNow + underrunsNow > countsSeen && firstFaultSeconds < 0.0)
            firstFaultSeconds = seconds;

        countsSeen = overflowsNow + underrunsNow;

        if (primedOnce && seconds > 60.0)
        {
            const auto deviation = device->fillSamples.load() - device->targetSamples.load();
            maxDeviation = juce::jmax (maxDeviation, std::abs (deviation));
            deviations.push_back (deviation);
        }

        const auto ppm = (double) device->driftPpm.load();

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
    std::vector<int> deviations;    // level less target, block by block after the first minute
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

    // What the panel shows as the buffer agrees with its target: over the blocks, the median
    // of the level less the target lies within half an input block.
    auto deviations = client.deviations;
    ASSERT_FALSE (deviations.empty());
    std::nth_element (deviations.begin(), deviations.begin() + (long) deviations.size() / 2, deviations.end());
    const auto median = deviations[deviations.size() / 2];
    EXPECT_LE (std::abs (median), c.inputBlock / 2);

    // The correction follows the drift instead of switching between its limits.
    EXPECT_LT (client.limits.limitShare(), 0.01);
    EXPECT_NEAR (client.limits.meanPpm(), trueOffsetPpm, 20.0);

    std::cout << "offset " << c.micPpm << " ppm, blocks " << c.inputBlock << "/" << c.outputBlock << ", late "
              << c.lateMs << " ms: level within its target +/- " << client.maxDeviation << " (median " << median
              << "), mean drift " << meanPpm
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

//==============================================================================
/** A level moved far from the set point: by a microphone that hands over a backlog, or by
    the margin changed from 20 to 2 and then to 10 ms (at 30 and 60 s).
*/
struct FarLevelCase
{
    const char* what;
    double micPpm;
    double backlogSeconds = 0.0, backlogAfterSeconds = 0.0;
    bool marginSteps = false;
    int overflows = 0;      // the cuts that are heard; -1: any until 2 s after the last event, none then
    double lateMs = 0.0;    // both halves wake late at every other block, by up to this
    double slowStartSeconds = 0.0;  // the cable runs at 60 % of its rate for that long after start
    double wanderMs = 0.0;  // the microphone's blocks come up to this late over 4 s, then catch up
    double micLateMs = 0.0; // the microphone's every wake (but one after a late one) is up to this late
};

void PrintTo (const FarLevelCase& c, std::ostream* os) { *os << c.what; }

/** Each output block's time and how far its level lies from its target. */
struct LevelWatcher : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outs, int numOuts, int n,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int i = 0; i < numOuts; ++i)
            if (outs[i] != nullptr)
                juce::FloatVectorOperations::clear (outs[i], n);

        if (! device->reader.isPriming())
            levels.push_back ({ SimulatedAudio::getVirtualTime(), device->fillSamples.load() - device->targetSamples.load() });

        // What a cut leaves in the FIFO, against the set point it cuts to.
        if (device->overflows.load() > overflowsSeen)
        {
            lastCutSeconds = SimulatedAudio::getVirtualTime();
            cuts.push_back ({ lastCutSeconds, device->fifo.getNumReady() - device->targetSamples.load() });
        }

        overflowsSeen = device->overflows.load();
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    /** The largest distance between level and target over the blocks from..to seconds. */
    int largestDistance (double from, double to) const
    {
        auto largest = 0;

        for (const auto& [seconds, distance] : levels)
            if (seconds >= from && seconds < to)
                largest = juce::jmax (largest, std::abs (distance));

        return largest;
    }

    StableDevice* device = nullptr;
    std::vector<std::pair<double, int>> levels;
    std::vector<std::pair<double, int>> cuts;   // when, and the FIFO's fill after it less the set point
    int overflowsSeen = 0;
    double lastCutSeconds = -1.0;
};

class StableDriftSoakFarLevel : public ::testing::TestWithParam<FarLevelCase> {};

TEST_P (StableDriftSoakFarLevel, ComesBackToTheSetPointWithinTwoSeconds)
{
    const auto c = GetParam();
    testing_support::useSimulatedAudio();
    SimulatedAudio::setVirtualClock (true);
    SimulatedAudio::setClockOffsetPpm (SimulatedAudio::microphoneName, c.micPpm);
    SimulatedAudio::setStartBacklog (SimulatedAudio::microphoneName, c.backlogSeconds, c.backlogAfterSeconds);
    if (c.micLateMs > 0.0)
        SimulatedAudio::setLateWakes (SimulatedAudio::microphoneName, c.micLateMs * 0.001, 1.0, 11);
    else
        SimulatedAudio::setLateWakes (SimulatedAudio::microphoneName, c.lateMs * 0.001, 0.5, 11);
    SimulatedAudio::setLateWakes (SimulatedAudio::cableInputName, c.lateMs * 0.001, 0.5, 23);
    SimulatedAudio::setSlowStart (SimulatedAudio::cableInputName, c.slowStartSeconds, 0.6);
    SimulatedAudio::setWander (SimulatedAudio::microphoneName, c.wanderMs * 0.001, 4.0);

    std::atomic<int> margin { c.marginSteps ? 20 : StableDevice::defaultMarginMs };
    auto type = stable_fakes::makeSimulatedStableType (&margin);
    auto device = stable_fakes::openSimulatedStable (*type, 480);
    ASSERT_NE (device, nullptr);

    LevelWatcher watcher;
    watcher.device = device.get();
    device->start (&watcher);

    // The start, the backlog and each margin change are the events; the level must be within
    // an input block of the set point from 2 s after each until the next.
    std::vector<double> events { 0.0 };

    if (c.backlogSeconds > 0.0)
        events.push_back (c.backlogAfterSeconds);

    if (c.slowStartSeconds > 0.0)
        events.push_back (c.slowStartSeconds);

    SimulatedAudio::advance (30.0);

    if (c.marginSteps)
    {
        events.push_back (30.0);
        margin = 2;
        SimulatedAudio::advance (30.0);
        events.push_back (60.0);
        margin = 10;
    }

    SimulatedAudio::advance (30.0);
    events.push_back (SimulatedAudio::getVirtualTime());
    std::sort (events.begin(), events.end());

    for (size_t i = 0; i + 1 < events.size(); ++i)
        EXPECT_LE (watcher.largestDistance (events[i] + 2.0, events[i + 1]), 480) << "after " << events[i] << " s";

    EXPECT_EQ (device->underruns.load(), 0);
    // A cut once the level stopped moving leaves the set point (a block's worth more in, the
    // writer's last block having come), however the clocks have run so far.
    for (const auto& [seconds, left] : watcher.cuts)
    {
        if (seconds >= events[events.size() - 2])
        {
            EXPECT_LE (left, 480) << "the cut at " << seconds << " s";
        }
    }

    if (c.overflows >= 0)
        EXPECT_EQ (device->overflows.load(), c.overflows);
    else
        EXPECT_LT (watcher.lastCutSeconds, events[events.size() - 2] + 2.0) << "a cut once the level had come back";

    device->close();
    SimulatedAudio::reset();
}

INSTANTIATE_TEST_SUITE_P (
    StableDriftSoak, StableDriftSoakFarLevel,
    ::testing::Values (FarLevelCase { "a backlog of 100 ms with the first callbacks", 0.0, 0.1, 0.0 },
                       FarLevelCase { "a backlog of 100 ms a second after start, +400 ppm", 400.0, 0.1, 1.0, false, 1 },
                       FarLevelCase { "a backlog of 50 ms half a second after start, -400 ppm", -400.0, 0.05, 0.5, false, 1 },
                       FarLevelCase { "a backlog of 140 ms, beyond the discard threshold, after 2 s", 0.0, 0.14, 2.0, false, 1 },
                       FarLevelCase { "margins 20, 2 and 10 ms at +400 ppm", 400.0, 0.0, 0.0, true, 1 },
                       FarLevelCase { "margins 20, 2 and 10 ms at -400 ppm", -400.0, 0.0, 0.0, true, 1 },
                       // As the Windows program's devices run under wine, over PulseAudio: the
                       // blocks of both come up to 8 ms late, one in two, and the cable plays
                       // its first 1.5 s at 60 % of its pace, so the FIFO fills up meanwhile.
                       FarLevelCase { "a slow start of the cable, blocks late by up to 8 ms", 0.0, 0.0, 0.0, false, -1, 8.0, 1.5 },
                       FarLevelCase { "a backlog of 100 ms, blocks late by up to 8 ms", 0.0, 0.1, 1.0, false, 1, 8.0 },
                       // And wine's capture: its blocks come up to 16 ms after they were due, every
                       // other one, and wander some 8 ms late over 4 s and catch up. A clock on
                       // its earliest blocks holds the fill a late block finds at too little.
                       FarLevelCase { "the microphone's blocks late by up to 16 ms and wandering by 8 ms, a slow start of the cable",
                                      0.0, 0.0, 0.0, false, -1, 8.0, 1.5, 8.0, 16.0 },
                       FarLevelCase { "margins 20, 2 and 10 ms at +400 ppm, the microphone's blocks wandering by 8 ms",
                                      400.0, 0.0, 0.0, true, 1, 0.0, 0.0, 8.0 }));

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
