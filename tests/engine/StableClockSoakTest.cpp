// The stable device on clocks as real devices have them, on the virtual clock: two sides whose
// blocks differ, a microphone whose blocks come late and wander as wine's capture does, a
// drift near the correction's limit, and a stall of the whole program.

#include "CorrectionFigures.h"
#include "StableFakes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
/** How the two sides' clocks run. */
struct ClockCase
{
    const char* what;
    double rate;
    int inputBlock, outputBlock;
    double micPpm = 0.0;
    bool wineCapture = false;   // the microphone's blocks late and wandering, as wine's are
    double stallMs = 0.0;       // both sides stall that long, 20 s after the start
};

void PrintTo (const ClockCase& c, std::ostream* os) { *os << c.what; }

// Wine's capture over PulseAudio: every block (but one after a late one) up to 16 ms after it
// was due, and the blocks wandering up to 8 ms late over 4 s and catching up; its render side's
// blocks late by up to 4 ms one time in two.
constexpr double wineLateSeconds = 0.016;
constexpr double wineWanderSeconds = 0.008;
constexpr double wineWanderPeriod = 4.0;
constexpr double renderLateSeconds = 0.004;

constexpr double stallAtSeconds = 20.0;

/** The runs of silence in a stream of samples, once the sound has started. */
struct SilenceRuns
{
    /** n samples, null for silence, that ended at now. */
    void listen (const float* x, int n, double now)
    {
        for (int i = 0; i < n; ++i)
        {
            if (x != nullptr && std::abs (x[i]) >= 1.0e-3f)
            {
                if (heard && silentRun > 0)
                    runs.push_back ({ now, silentRun });

                heard = true;
                silentRun = 0;
            }
            else if (heard)
            {
                ++silentRun;
            }
        }
    }

    /** The runs of at least minLength samples that ended from..to seconds. */
    std::vector<int> between (double from, double to, int minLength) const
    {
        std::vector<int> found;

        for (const auto& [seconds, length] : runs)
            if (seconds >= from && seconds < to && length >= minLength)
                found.push_back (length);

        return found;
    }

    bool heard = false;
    int silentRun = 0;
    std::vector<std::pair<double, int>> runs;
};

/** Where a sine rises through zero in a stream of samples, counted from the stream's start. */
struct RisingCrossings
{
    void listen (const float* x, int n)
    {
        for (int i = 0; i < n; ++i, ++index)
        {
            if (previous < 0.0f && x[i] >= 0.0f)
                at.push_back ((double) index - 1.0 + (double) previous / (double) (previous - x[i]));

            previous = x[i];
        }
    }

    long long index = 0;
    float previous = 0.0f;
    std::vector<double> at;
};

/** Watches every block the stable device hands its client, and plays the corrected input. */
struct ClockWatcher : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const* ins, int numIns, float* const* outs, int numOuts, int n,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int i = 0; i < numOuts; ++i)
            if (outs[i] != nullptr)
            {
                if (numIns > 0 && ins[0] != nullptr)
                    juce::FloatVectorOperations::copy (outs[i], ins[0], n);
                else
                    juce::FloatVectorOperations::clear (outs[i], n);
            }

        const auto now = SimulatedAudio::getVirtualTime();

        if (! device->reader.isPriming())
            primed = true;

        if (primed)
        {
            levels.push_back ({ now, device->fillSamples.load() - device->targetSamples.load() });
            correction.add (now, (double) device->driftPpm.load());
            ppms.push_back ({ now, (double) device->driftPpm.load() });
        }

        silences.listen (numIns > 0 ? ins[0] : nullptr, n, now);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    int largestDistance (double from) const
    {
        auto largest = 0;

        for (const auto& [seconds, distance] : levels)
            if (seconds >= from)
                largest = juce::jmax (largest, std::abs (distance));

        return largest;
    }

    /** The share of the whole seconds from..to in which every block's correction lay within
        that much of the true drift.
    */
    double shareWithin (double from, double to, double truePpm, double within) const
    {
        std::map<long long, bool> seconds;

        for (const auto& [t, ppm] : ppms)
            if (t >= from && t < to)
            {
                auto& ok = seconds.try_emplace ((long long) std::floor (t), true).first->second;
                ok = ok && std::abs (ppm - truePpm) <= within;
            }

        auto good = 0;

        for (const auto& [second, ok] : seconds)
            good += ok ? 1 : 0;

        return seconds.empty() ? 0.0 : (double) good / (double) seconds.size();
    }

    StableDevice* device = nullptr;
    bool primed = false;
    SilenceRuns silences;
    std::vector<std::pair<double, int>> levels;
    std::vector<std::pair<double, double>> ppms;
    stable_fakes::CorrectionFigures correction;
};

class StableClockSoak : public ::testing::TestWithParam<ClockCase>
{
protected:
    void start (const ClockCase& c)
    {
        testing_support::useSimulatedAudio();
        SimulatedAudio::setVirtualClock (true);
        SimulatedAudio::setSineSignal (1000.0);
        SimulatedAudio::setClockOffsetPpm (SimulatedAudio::microphoneName, c.micPpm);
        SimulatedAudio::setBufferSizes (SimulatedAudio::microphoneName, { c.inputBlock });

        SimulatedAudio::setOutputTap (SimulatedAudio::cableInputName, [this] (const float* const* channels, int numChannels, int n)
        {
            if (numChannels > 0 && channels[0] != nullptr)
            {
                cable.listen (channels[0], n, SimulatedAudio::getVirtualTime());
                cableRises.listen (channels[0], n);
            }
        });

        if (c.wineCapture)
        {
            SimulatedAudio::setLateWakes (SimulatedAudio::microphoneName, wineLateSeconds, 1.0, 11);
            SimulatedAudio::setWander (SimulatedAudio::microphoneName, wineWanderSeconds, wineWanderPeriod);
            SimulatedAudio::setLateWakes (SimulatedAudio::cableInputName, renderLateSeconds, 0.5, 23);
        }

        type = stable_fakes::makeSimulatedStableType();
        device = stable_fakes::openSimulatedStable (*type, c.outputBlock, c.rate);
        ASSERT_NE (device, nullptr);
        ASSERT_EQ (device->inputDevice->getCurrentBufferSizeSamples(), c.inputBlock);
        ASSERT_EQ (device->outputDevice->getCurrentBufferSizeSamples(), c.outputBlock);

        watcher.device = device.get();
        device->start (&watcher);
    }

    void TearDown() override
    {
        if (device != nullptr)
            device->close();

        SimulatedAudio::reset();
    }

    std::unique_ptr<StableDeviceType> type;
    std::unique_ptr<StableDevice> device;
    ClockWatcher watcher;
    SilenceRuns cable;   // what the cable played, a stalled output's own silence too
    RisingCrossings cableRises;
};

//==============================================================================
class StableDriftSoakBlockPairs : public StableClockSoak {};

// A sine slow enough that a delay is shorter than its period, so that where the cable's sine
// rises through zero tells the delay from the microphone: the microphone's sine rises at its
// first sample and every period after.
constexpr double delaySineHz = 4.0;
constexpr double latencyWithinMs = 2.0;

TEST_P (StableDriftSoakBlockPairs, HoldTheLevelWithoutAGap)
{
    const auto c = GetParam();
    start (c);
    SimulatedAudio::setSineSignal (delaySineHz);
    SimulatedAudio::advance (600.0);

    // As in the latency test: a cable block goes out a block after its first sample's place.
    const auto shownMs = (device->getInputLatencyInSamples() + device->getOutputLatencyInSamples()) * 1000.0 / c.rate;
    auto nearest = 1.0e9, farthest = 0.0;

    for (const auto rise : cableRises.at)
    {
        const auto played = (rise + c.outputBlock) / c.rate;

        if (played < 30.0)
            continue;

        const auto delayMs = std::fmod (played, 1.0 / delaySineHz) * 1000.0;
        nearest = std::min (nearest, delayMs);
        farthest = std::max (farthest, delayMs);
    }

    std::cout << c.what << ": latency shown " << shownMs << " ms, measured " << nearest << " ... " << farthest << " ms\n";
    EXPECT_NEAR (nearest, shownMs, latencyWithinMs);
    EXPECT_NEAR (farthest, shownMs, latencyWithinMs);

    const auto gaps = watcher.silences.between (1.0, 1.0e9, (int) (c.rate / 1000.0));
    std::cout << c.what << ": " << device->underruns.load() << " underruns, " << device->overflows.load()
              << " cuts, " << gaps.size() << " gaps, level within " << watcher.largestDistance (30.0)
              << " of the set point from 30 s, at the limit " << watcher.correction.limitShare() * 100.0 << " %\n";

    EXPECT_EQ (device->underruns.load(), 0);
    EXPECT_EQ (device->overflows.load(), 0);
    EXPECT_TRUE (gaps.empty());
}

INSTANTIATE_TEST_SUITE_P (
    Blocks, StableDriftSoakBlockPairs,
    ::testing::Values (ClockCase { "microphone 441, output 416", 44100.0, 441, 416, 0.0, true },
                       ClockCase { "microphone 441, output 256", 44100.0, 441, 256, 0.0, true },
                       ClockCase { "microphone 441, output 128", 44100.0, 441, 128, 0.0, true },
                       ClockCase { "microphone 512, output 441", 44100.0, 512, 441, 0.0, true },
                       ClockCase { "microphone 512, output 480", 48000.0, 512, 480, 0.0, true }));

//==============================================================================
class StableDriftSoakNearLimit : public StableClockSoak {};

TEST_P (StableDriftSoakNearLimit, SettlesWithinAMillisecond)
{
    const auto c = GetParam();
    start (c);
    SimulatedAudio::advance (600.0);

    const auto distance = watcher.largestDistance (30.0);
    std::cout << c.what << ": " << device->underruns.load() << " underruns, " << device->overflows.load()
              << " cuts, level within " << distance << " of the set point from 30 s, at the limit "
              << watcher.correction.limitShare() * 100.0 << " % of the seconds, mean " << watcher.correction.meanPpm()
              << " ppm\n";

    EXPECT_EQ (device->underruns.load(), 0);
    EXPECT_EQ (device->overflows.load(), 0);
    EXPECT_LE (distance, (int) (c.rate / 1000.0));
}

INSTANTIATE_TEST_SUITE_P (
    Drifts, StableDriftSoakNearLimit,
    ::testing::Values (ClockCase { "+480 ppm", 48000.0, 480, 480, 480.0 },
                       ClockCase { "-480 ppm", 48000.0, 480, 480, -480.0 },
                       ClockCase { "+490 ppm", 48000.0, 480, 480, 490.0 },
                       ClockCase { "-490 ppm", 48000.0, 480, 480, -490.0 }));

//==============================================================================
class StableDriftSoakJitter : public StableClockSoak {};

TEST_P (StableDriftSoakJitter, TheCorrectionStaysNearTheDrift)
{
    const auto c = GetParam();
    start (c);
    SimulatedAudio::advance (80.0);

    const auto share = watcher.shareWithin (20.0, 80.0, c.micPpm, 50.0);
    std::cout << c.what << ": within 50 ppm of the drift in " << share * 100.0 << " % of the seconds, "
              << device->underruns.load() << " underruns, " << device->overflows.load() << " cuts, at the limit "
              << watcher.correction.limitShare() * 100.0 << " %\n";

    EXPECT_GE (share, 0.95);
    EXPECT_EQ (device->underruns.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (
    Wine, StableDriftSoakJitter,
    ::testing::Values (ClockCase { "wine's capture, 0 ppm", 44100.0, 441, 441, 0.0, true },
                       ClockCase { "wine's capture, +300 ppm", 44100.0, 441, 441, 300.0, true },
                       ClockCase { "wine's capture, -300 ppm", 44100.0, 441, 441, -300.0, true }));

//==============================================================================
class StableDriftSoakStall : public StableClockSoak {};

TEST_P (StableDriftSoakStall, CostsNoMoreThanItsLengthAndABlock)
{
    const auto c = GetParam();
    start (c);
    SimulatedAudio::advance (stallAtSeconds);
    const auto underrunsBefore = device->underruns.load();
    const auto overflowsBefore = device->overflows.load();
    SimulatedAudio::stall (SimulatedAudio::microphoneName, c.stallMs * 0.001);
    SimulatedAudio::stall (SimulatedAudio::cableInputName, c.stallMs * 0.001);
    SimulatedAudio::advance (20.0);

    const auto gaps = cable.between (stallAtSeconds, 1.0e9, 4);
    auto silence = 0;

    for (auto g : gaps)
        silence += g;

    std::cout << c.what << ": " << gaps.size() << " silences on the cable, " << silence * 1000.0 / c.rate << " ms in all; "
              << device->underruns.load() << " underruns, " << device->overflows.load() << " cuts\n";

    // The cable is silent for the stall and at most a block more, and it counts once: as the
    // silence it was, an underrun.
    EXPECT_LE (silence, (int) (c.stallMs * 0.001 * c.rate) + c.outputBlock);
    EXPECT_EQ (device->underruns.load() - underrunsBefore, 1);
    EXPECT_EQ (device->overflows.load(), overflowsBefore);
}

INSTANTIATE_TEST_SUITE_P (
    Stalls, StableDriftSoakStall,
    ::testing::Values (ClockCase { "a stall of 100 ms", 48000.0, 480, 480, 0.0, false, 100.0 },
                       ClockCase { "a stall of 200 ms", 48000.0, 480, 480, 0.0, false, 200.0 },
                       ClockCase { "a stall of 300 ms", 48000.0, 480, 480, 0.0, false, 300.0 },
                       ClockCase { "a stall of 500 ms", 48000.0, 480, 480, 0.0, false, 500.0 }));
}
