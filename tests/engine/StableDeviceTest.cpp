#include "StableFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace stable_fakes;

namespace
{
// Both halves' blocks run at one frozen moment, so the level the correction sees is the fill.
const uint64_t frozenTimeNs = 0;
const juce::AudioIODeviceCallbackContext noContext { &frozenTimeNs };

// The level the loop holds at 48000 Hz with 480-sample blocks and a margin of 5 ms.
constexpr int setPoint = 1200 + 480 + 3;

/** A stable device over two fake halves, driven block by block. */
struct Rig
{
    explicit Rig (FakeDevice::Config inConfig = {}, FakeDevice::Config outConfig = {},
                  bool withInput = true, bool withOutput = true)
    {
        device = std::make_unique<StableDevice> (withOutput ? "CABLE Input" : "", withInput ? "Mic" : "", "Stable", &margin);

        if (withOutput)
            device->outputDevice.reset (out = new FakeDevice ("CABLE Input", std::move (outConfig), &destroyed));

        if (withInput)
            device->inputDevice.reset (in = new FakeDevice ("Mic", std::move (inConfig), &destroyed));
    }

    juce::String open (double rate = 48000.0, int size = 480, int numInputs = 1)
    {
        juce::BigInteger ins, outs;
        ins.setRange (0, numInputs, true);
        outs.setRange (0, 2, true);
        return device->open (ins, outs, rate, size);
    }

    void openAndStart (double rate = 48000.0, int size = 480, int numInputs = 1)
    {
        ASSERT_EQ (open (rate, size, numInputs), "");
        device->start (&client);
        ASSERT_TRUE (device->isPlaying());
    }

    void push (int n, float value = 0.5f)
    {
        std::vector<float> data ((size_t) n, value);
        const float* channels[] { data.data() };
        in->callback->audioDeviceIOCallbackWithContext (channels, 1, nullptr, 0, n, noContext);
    }

    std::vector<float> pull (int n = 480)
    {
        std::vector<float> left ((size_t) n, 9.0f), right ((size_t) n, 9.0f);
        float* channels[] { left.data(), right.data() };
        out->callback->audioDeviceIOCallbackWithContext (nullptr, 0, channels, 2, n, noContext);
        return left;
    }

    /** One input block of an input clock that runs ppm fast (in whole samples, the fractions
        carried on), then one output block.
    */
    void driftingBlock (double ppm)
    {
        given += 480.0 * (1.0 + ppm * 1.0e-6);
        const auto n = (int) given - pushed;
        push (n);
        pushed += n;
        pull();
    }

    /** Skips priming: the FIFO holds fill samples and the smoothed fill is as given. */
    void runningWith (int fill, double smoothed)
    {
        push (fill);
        device->reader.runFrom (smoothed);
    }

    // The client and the margin outlive the device, which tells the client of the stop when it goes.
    RecordingClient client;
    std::atomic<int> margin { StableDevice::defaultMarginMs };
    int destroyed = 0;
    FakeDevice* in = nullptr;
    FakeDevice* out = nullptr;
    std::unique_ptr<StableDevice> device;
    double given = 0.0;
    juce::int64 pushed = 0;
};

/** Both halves of a rig on one clock, a 480-sample block each every 10 ms: the microphone
    speaks a sine of 440 Hz at half of full scale and the client plays its input, so what was
    played shows every join.
*/
struct SineClock
{
    explicit SineClock (Rig& r) : rig (r) { rig.client.echoInput = true; }

    /** One input block, with extra samples more at once, then one output block. */
    void block (int extra = 0)
    {
        nowNs += 10000000;
        const juce::AudioIODeviceCallbackContext timed { &nowNs };
        std::vector<float> data ((size_t) (480 + extra));

        for (auto& sample : data)
            sample = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * (double) position++ / 48000.0);

        const float* ins[] { data.data() };
        rig.in->callback->audioDeviceIOCallbackWithContext (ins, 1, nullptr, 0, (int) data.size(), timed);

        std::vector<float> left (480), right (480);
        float* outs[] { left.data(), right.data() };
        rig.out->callback->audioDeviceIOCallbackWithContext (nullptr, 0, outs, 2, 480, timed);
        played.insert (played.end(), left.begin(), left.end());
    }

    void run (int numBlocks)
    {
        for (int i = 0; i < numBlocks; ++i)
            block();
    }

    /** The largest step between two samples played from that block on: the sine's own is 0.029. */
    float largestStep (int fromBlock) const
    {
        auto largest = 0.0f;

        for (auto i = (size_t) fromBlock * 480 + 1; i < played.size(); ++i)
            largest = juce::jmax (largest, std::abs (played[i] - played[i - 1]));

        return largest;
    }

    Rig& rig;
    uint64_t nowNs = 0;
    juce::int64 position = 0;
    std::vector<float> played;
};

bool allEqual (const std::vector<float>& v, size_t from, size_t to, float value)
{
    for (auto i = from; i < to; ++i)
        if (v[i] != value)
            return false;

    return true;
}
}

//==============================================================================
TEST (StableDevice, InnerRatesMustAgreeWithinOneHertz)
{
    const struct { double inputRate; bool opens; } cases[] { { 48000.5, true }, { 48001.0, true }, { 44100.0, false } };

    for (auto c : cases)
    {
        FakeDevice::Config inConfig;
        inConfig.openedRate = c.inputRate;
        Rig rig (inConfig);

        const auto error = rig.open();
        EXPECT_EQ (error.isEmpty(), c.opens) << c.inputRate;
        EXPECT_EQ (rig.device->isOpen(), c.opens);
        EXPECT_EQ (rig.out->opened, c.opens);
        EXPECT_EQ (rig.in->opened, c.opens);

        if (! c.opens)
        {
            EXPECT_EQ (error, juce::String::fromUTF8 ("マイクと出力のサンプルレートが違います。Windowsのサウンド設定で同じ値（例: 48000Hz）に揃えてください"));
            EXPECT_EQ (rig.device->getLastError(), error);
        }
    }
}

TEST (StableDevice, OpenFailuresReturnTheInnerTextAndLeaveItClosed)
{
    {
        FakeDevice::Config outConfig;
        outConfig.openError = "output busy";
        Rig rig ({}, outConfig);
        EXPECT_EQ (rig.open(), "output busy");
        EXPECT_EQ (rig.in->openCount, 0);
        EXPECT_FALSE (rig.device->isOpen());
    }
    {
        FakeDevice::Config inConfig;
        inConfig.openError = "mic busy";
        Rig rig (inConfig);
        EXPECT_EQ (rig.open(), "mic busy");
        EXPECT_FALSE (rig.out->opened);
        EXPECT_FALSE (rig.device->isOpen());
        EXPECT_EQ (rig.device->getLastError(), "mic busy");
    }
}

TEST (StableDevice, SampleRatesAreThoseBothHalvesOffer)
{
    const struct { juce::Array<double> inputRates, expected; } cases[] {
        { { 48000.5, 96000.0 }, { 48000.0, 96000.0 } },
        { { 22050.0 }, { 44100.0, 48000.0, 96000.0 } },
    };

    for (const auto& c : cases)
    {
        FakeDevice::Config inConfig;
        inConfig.rates = c.inputRates;
        Rig rig (inConfig);
        EXPECT_EQ (rig.device->getAvailableSampleRates(), c.expected);
    }

    FakeDevice::Config inConfig;
    inConfig.rates = { 8000.0 };
    Rig inputOnly (inConfig, {}, true, false);
    EXPECT_EQ (inputOnly.device->getAvailableSampleRates(), juce::Array<double> { 8000.0 });
}

TEST (StableDevice, InputBufferSizeIsChosenFromTheInputsList)
{
    const struct { juce::Array<int> sizes; int requested, expected; } cases[] {
        { { 128, 256, 512, 1024 }, 480, 512 },
        { { 128, 256, 512, 1024 }, 2048, 1024 },
        { { 128, 256, 512, 1024 }, 256, 256 },
        { {}, 480, 480 },
    };

    for (const auto& c : cases)
    {
        FakeDevice::Config inConfig;
        inConfig.sizes = c.sizes;
        Rig rig (inConfig);
        ASSERT_EQ (rig.open (48000.0, c.requested), "");
        EXPECT_EQ (rig.in->requestedSize, c.expected) << c.requested;
        EXPECT_EQ (rig.out->requestedSize, c.requested);
        EXPECT_EQ (rig.in->requestedRate, 48000.0);
        EXPECT_TRUE (rig.in->requestedOutputs.isZero());
        EXPECT_TRUE (rig.out->requestedInputs.isZero());
    }
}

TEST (StableDevice, FifoChannelsAndSizesFollowTheOpenedHalves)
{
    const struct { int activeInputs, channels; } channelCases[] { { 1, 1 }, { 3, 2 }, { 0, 1 } };

    for (auto c : channelCases)
    {
        FakeDevice::Config inConfig;
        inConfig.numActiveInputs = c.activeInputs;
        Rig rig (inConfig);
        ASSERT_EQ (rig.open(), "");
        EXPECT_EQ (rig.device->fifoChannels, c.channels) << c.activeInputs;
        EXPECT_EQ (rig.device->fifoBuffer.getNumChannels(), c.channels);
        EXPECT_EQ (rig.device->reader.getScratch().getNumChannels(), c.channels);
    }

    const struct { double rate; int block, fifoSize; } sizeCases[] { { 48000.0, 480, 32768 }, { 96000.0, 1024, 65536 },
                                                                    { 44100.0, 128, 32768 }, { 8000.0, 128, 8192 } };

    for (auto c : sizeCases)
    {
        Rig rig;
        ASSERT_EQ (rig.open (c.rate, c.block), "");
        EXPECT_EQ (rig.device->fifo.getTotalSize(), c.fifoSize) << c.rate;
        EXPECT_EQ (rig.device->reader.getReadLength(), c.fifoSize);
        EXPECT_EQ (rig.device->reader.getScratch().getNumSamples(), 4 * c.block + 4096);
    }
}

TEST (StableDevice, MissingInputChannelsFeedFromChannelZeroOrSilence)
{
    FakeDevice::Config inConfig;
    inConfig.numActiveInputs = 2;
    Rig rig (inConfig);
    rig.openAndStart (48000.0, 480, 2);

    // Stale samples where the blocks land show a write that leaves its channel untouched.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (rig.device->fifoBuffer.getWritePointer (c), 9.0f, 16);

    std::vector<float> first (4, 0.75f);
    const float* withNull[] { first.data(), nullptr };
    rig.in->callback->audioDeviceIOCallbackWithContext (withNull, 2, nullptr, 0, 4, noContext);
    rig.in->callback->audioDeviceIOCallbackWithContext (withNull, 1, nullptr, 0, 4, noContext);
    rig.in->callback->audioDeviceIOCallbackWithContext (nullptr, 0, nullptr, 0, 4, noContext);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ (rig.device->fifoBuffer.getSample (c, i), i < 8 ? 0.75f : 0.0f) << c << "/" << i;

    EXPECT_EQ (rig.device->fifo.getNumReady(), 12);
}

TEST (StableDevice, PrimingGivesSilenceUntilTheTargetThenCutsTheExcess)
{
    // T = 1200; the loop holds the level at T + the input block + 3 (what a block at the
    // fastest ratio reads beyond its own 480), so the least fill a block meets is T.
    ASSERT_EQ (setPoint, DriftReader::setPoint (1200, 480, 480));
    Rig rig;
    rig.openAndStart();

    for (int expectedReady : { 480, 960 })
    {
        rig.push (480);
        rig.pull();
        EXPECT_TRUE (rig.device->reader.isPriming());
        EXPECT_EQ (rig.device->fifo.getNumReady(), expectedReady);
        EXPECT_TRUE (allEqual (rig.client.lastInput, 0, 480, 0.0f));
    }

    // The block that ends priming takes nothing, so it leaves one input block less than the
    // set point: the next block, with that block in, starts the loop from the set point.
    rig.push (480);
    rig.pull();
    EXPECT_FALSE (rig.device->reader.isPriming());
    EXPECT_EQ (rig.device->fifo.getNumReady(), setPoint - 480);
    EXPECT_EQ (rig.device->fillSamples.load(), setPoint - 480);
    EXPECT_EQ (rig.device->targetSamples.load(), setPoint);
    EXPECT_TRUE (allEqual (rig.client.lastInput, 0, 480, 0.0f));
    EXPECT_EQ (rig.device->driftPpm.load(), 0.0f);
    EXPECT_EQ (rig.device->reader.getSmoothedLevel(), (double) setPoint);

    rig.push (480);
    rig.pull();
    EXPECT_EQ (rig.device->fillSamples.load(), setPoint);
    EXPECT_EQ (rig.device->driftPpm.load(), 0.0f);
    EXPECT_NEAR (rig.client.lastInput[479], 0.5f, 1.0e-6f);
    EXPECT_NEAR (rig.device->fifo.getNumReady(), setPoint - 480, 2);
    EXPECT_EQ (rig.client.blocks, 4);
    EXPECT_EQ (rig.client.lastNumInputs, 1);
}

TEST (StableDevice, AFillOfExactlyNeedIsNoUnderrun)
{
    // Smoothed fill 1200 = T: fill 482 smooths to 1185.64, ratio 0.9997, need 482.
    const struct { int fill; bool underrun; } cases[] { { 482, false }, { 481, true } };

    for (auto c : cases)
    {
        Rig rig;
        rig.openAndStart();
        rig.runningWith (c.fill, 1200.0);
        rig.pull();
        EXPECT_EQ (rig.device->underruns.load(), c.underrun ? 1 : 0) << c.fill;
        EXPECT_EQ (rig.device->reader.isPriming(), c.underrun);
    }
}

TEST (StableDevice, UnderrunPassesWhatThereIsThenSilenceAndPrimesAgain)
{
    Rig rig;
    rig.openAndStart();
    rig.runningWith (300, 1200.0);
    rig.pull();

    EXPECT_EQ (rig.device->underruns.load(), 1);
    EXPECT_EQ (rig.device->underruns.load(), 1);
    EXPECT_TRUE (rig.device->reader.isPriming());
    EXPECT_EQ (rig.device->fifo.getNumReady(), 0);
    EXPECT_TRUE (allEqual (rig.client.lastInput, 0, 300, 0.5f));
    EXPECT_TRUE (allEqual (rig.client.lastInput, 300, 480, 0.0f));
    EXPECT_EQ (rig.device->getXRunCount(), 1);
}

TEST (StableDevice, RatioIsLimitedTo500Ppm)
{
    // Far from the set point the correction stops at its limit; a few samples off it is a part
    // of the limit, the same either way.
    const auto correctionAt = [] (int offset)
    {
        Rig rig;
        rig.openAndStart();
        rig.runningWith (setPoint + offset, setPoint + offset);
        rig.pull();
        return rig.device->driftPpm.load();
    };

    EXPECT_EQ (correctionAt (100), 500.0f);
    EXPECT_EQ (correctionAt (-100), -500.0f);

    const auto small = correctionAt (2);
    EXPECT_GT (small, 0.0f);
    EXPECT_LT (small, 500.0f);
    EXPECT_NEAR (correctionAt (-2), -small, 1.0e-3f);
}

TEST (StableDevice, ASteadyDriftIsFollowedWithoutAStandingError)
{
    // The input gives 300 ppm more than the output takes. A proportional loop alone would hold
    // the level 24 samples high to ask for 300 ppm; the integral takes that error away.
    Rig rig;
    rig.openAndStart();
    rig.runningWith (setPoint - 480, setPoint);
    double ppmSum = 0.0;

    for (int block = 0; block < 9000; ++block)
    {
        rig.driftingBlock (300.0);

        if (block >= 6000)
            ppmSum += rig.device->driftPpm.load();
    }

    EXPECT_EQ (rig.device->underruns.load(), 0);
    EXPECT_NEAR (ppmSum / 3000.0, 300.0, 1.0);
    EXPECT_NEAR (rig.device->reader.getSmoothedLevel(), (double) setPoint, 2.0);
}

TEST (StableDevice, TheCorrectionLeavesItsLimitAsSoonAsTheErrorIsGone)
{
    // Ten seconds of a smoothed level held 100 samples high keep the correction at its limit,
    // with the input giving just what that takes; the integral must not grow on meanwhile, or
    // the correction would stay at the limit long after the error has gone.
    Rig rig;
    rig.openAndStart();
    rig.runningWith (setPoint - 480, setPoint);

    for (int i = 0; i < 1000; ++i)
    {
        rig.device->reader.runFrom (setPoint + 100.0);
        rig.driftingBlock (500.0);
        ASSERT_EQ (rig.device->driftPpm.load(), 500.0f) << i;
    }

    // The smoothing lets go of the error within half a second or so.
    for (int i = 0; i < 100; ++i)
        rig.driftingBlock (0.0);

    EXPECT_LT (rig.device->driftPpm.load(), 400.0f);
    EXPECT_EQ (rig.device->underruns.load(), 0);
}

TEST (StableDevice, InputThatLostSamplesIsMeasuredAfreshWithinASecond)
{
    // Blocks on a clock of their own; the microphone then gives nothing for 100 ms. What it
    // lost must not count as taken in for long: a few seconds later the level the loop sees
    // is what the FIFO holds again, not 100 ms more.
    Rig rig;
    rig.openAndStart();
    uint64_t nowNs = 0;
    const juce::AudioIODeviceCallbackContext timed { &nowNs };
    std::vector<float> data (480, 0.5f), left (480), right (480);
    const float* ins[] { data.data() };
    float* outs[] { left.data(), right.data() };

    std::vector<double> seenOverHeld;

    for (int block = 0; block < 800; ++block)
    {
        nowNs = (uint64_t) block * 10000000;

        if (block < 200 || block >= 210)
            rig.in->callback->audioDeviceIOCallbackWithContext (ins, 1, nullptr, 0, 480, timed);

        const auto fill = rig.device->fifo.getNumReady();
        rig.out->callback->audioDeviceIOCallbackWithContext (nullptr, 0, outs, 2, 480, timed);
        seenOverHeld.push_back (rig.device->reader.getSmoothedLevel() - fill);
    }

    EXPECT_EQ (rig.device->underruns.load(), 1);

    for (auto i = (size_t) 600; i < seenOverHeld.size(); ++i)
        ASSERT_LT (std::abs (seenOverHeld[i]), 50.0) << i;
}

TEST (StableDevice, AFillAboveTheThresholdIsCutToTheSetPoint)
{
    const struct { int fill; int overflows; int published; } cases[] { { 7441, 1, setPoint }, { 7440, 0, 7440 } };

    for (auto c : cases)
    {
        Rig rig;
        rig.openAndStart();
        rig.runningWith (c.fill, setPoint);
        rig.pull();
        EXPECT_EQ (rig.device->overflows.load(), c.overflows) << c.fill;
        EXPECT_EQ (rig.device->overflows.load(), c.overflows);
        EXPECT_EQ (rig.device->fillSamples.load(), c.published);
        EXPECT_EQ (rig.device->underruns.load(), 0);
    }
}

TEST (StableDevice, AnExcessIsCutAtOnceWithoutAClick)
{
    // A microphone that hands over 100 ms at once, long after priming: far more than a block
    // above the set point but below the discard threshold, which the correction alone would
    // take minutes to walk back.
    Rig rig;
    rig.openAndStart();
    SineClock clock (rig);
    clock.run (300);
    ASSERT_FALSE (rig.device->reader.isPriming());
    ASSERT_LE (std::abs (rig.device->fillSamples.load() - setPoint), 10);

    clock.block (4817);
    clock.run (10);
    EXPECT_EQ (rig.device->overflows.load(), 0) << "a fill that only rose for a moment is left alone";

    clock.run (90);
    EXPECT_EQ (rig.device->overflows.load(), 1) << "the cut is heard, so it counts";
    EXPECT_LE (std::abs (rig.device->fillSamples.load() - setPoint), 480);
    EXPECT_LE (std::abs (rig.device->fifo.getNumReady() - setPoint), 480);
    EXPECT_EQ (rig.device->underruns.load(), 0);
    EXPECT_LT (clock.largestStep (300), 0.05f) << "the join is a crossfade";
}

TEST (StableDevice, AShortfallFadesOutAndFillsUpAsAtTheStart)
{
    // A margin raised from 5 to 20 ms puts the set point 720 samples above the level.
    Rig rig;
    rig.openAndStart();
    SineClock clock (rig);
    clock.run (300);

    rig.margin = 20;
    clock.block();
    EXPECT_EQ (rig.device->underruns.load(), 1) << "the silence of the refill is heard, so it counts";
    EXPECT_TRUE (rig.device->reader.isPriming());

    clock.run (199);
    const auto heldSetPoint = DriftReader::setPoint (480 + 480 + 960, 480, 480);
    EXPECT_EQ (rig.device->targetSamples.load(), heldSetPoint);
    EXPECT_LE (std::abs (rig.device->fillSamples.load() - heldSetPoint), 480);
    EXPECT_EQ (rig.device->underruns.load(), 1);
    EXPECT_EQ (rig.device->overflows.load(), 0);
    EXPECT_LT (clock.largestStep (290), 0.05f) << "the voice fades out and in again";
}

TEST (StableDevice, AFullFifoDropsTheWholeInputBlock)
{
    Rig rig;
    rig.openAndStart();
    rig.push (32767 - 100);
    rig.push (101);
    EXPECT_EQ (rig.device->overflows.load(), 1);
    EXPECT_EQ (rig.device->overflows.load(), 1);
    EXPECT_EQ (rig.device->fifo.getNumReady(), 32667);
}

TEST (StableDevice, OutputRatesBelow8000UseTheFloor)
{
    // At 8000 Hz: T = 480 + 480 + 40, the set point T + 483, the threshold T + 4 × 960 + 400 =
    // 5240 and α = 0.12, and the correction is what a device at 8000 Hz finds; the reported
    // 4000 Hz would give 980, 1463, 5020 and 0.24.
    {
        Rig rig;
        rig.openAndStart (4000.0, 480);
        rig.pull();
        EXPECT_EQ (rig.device->targetSamples.load(), DriftReader::setPoint (1000, 480, 480));
    }

    constexpr int low = 1483;
    const struct { int fill; double smoothed; int overflows; double smoothedAfter; } cases[] {
        { 5240, low, 0, low + (5240.0 - low) * 0.12 },
        { 5241, low, 1, low },
        { low + 100, low, 0, low + 12.0 },
        { low, low + 0.5, 0, low + 0.5 - 0.5 * 0.12 },
    };

    for (auto c : cases)
    {
        Rig rig, atFloor;
        rig.openAndStart (4000.0, 480);
        atFloor.openAndStart (8000.0, 480);

        for (auto* r : { &rig, &atFloor })
        {
            r->runningWith (c.fill, c.smoothed);
            r->pull();
        }

        EXPECT_EQ (rig.device->overflows.load(), c.overflows) << c.fill;
        EXPECT_NEAR (rig.device->reader.getSmoothedLevel(), c.smoothedAfter, 1.0e-9) << c.fill;
        EXPECT_NEAR (rig.device->driftPpm.load(), atFloor.device->driftPpm.load(), 1.0e-3f) << c.fill;
    }
}

TEST (StableDevice, MarginChangesTakeEffectAtTheNextBlock)
{
    Rig rig;
    rig.openAndStart();
    rig.pull();
    EXPECT_EQ (rig.device->targetSamples.load(), setPoint);
    rig.margin = 20;
    rig.pull();
    EXPECT_EQ (rig.device->targetSamples.load(), DriftReader::setPoint (480 + 480 + 960, 480, 480));
}

TEST (StableDevice, BlocksLongerThanTheScratchReachTheClientInPieces)
{
    // The client plays its input, so the output shows what each piece carried and where.
    Rig rig;
    rig.client.echoInput = true;
    rig.openAndStart();
    const auto scratchLength = rig.device->reader.getScratch().getNumSamples();
    const auto n = scratchLength + 1000;
    rig.runningWith (2 * n, 2.0 * n);

    const auto left = rig.pull (n);
    EXPECT_EQ (rig.client.blocks, 2);
    EXPECT_EQ (rig.client.lastNumSamples, 1000);
    EXPECT_EQ (rig.device->underruns.load(), 0);

    // Past the interpolator's first few samples the whole block carries the input.
    for (auto i = (size_t) 8; i < (size_t) n; ++i)
        ASSERT_NEAR (left[i], 0.5f, 1.0e-5f) << i;
}

TEST (StableDevice, OverflowsFromBothThreadsAreAllCountedAndNeverGoBack)
{
    Rig rig;
    rig.openAndStart();

    constexpr int perThread = 20000;
    std::atomic<bool> done { false };
    std::atomic<bool> wentBack { false };

    std::thread watcher ([&]
    {
        int last = 0;

        while (! done)
        {
            const auto now = rig.device->overflows.load();
            wentBack = wentBack || now < last;
            last = now;
        }
    });

    std::thread a ([&] { for (int i = 0; i < perThread; ++i) rig.device->countOverflow(); });
    std::thread b ([&] { for (int i = 0; i < perThread; ++i) rig.device->countOverflow(); });
    a.join();
    b.join();
    done = true;
    watcher.join();

    EXPECT_EQ (rig.device->overflows.load(), 2 * perThread);
    EXPECT_EQ (rig.device->overflows.load(), 2 * perThread);
    EXPECT_FALSE (wentBack.load());
}

TEST (StableDevice, OneHalfPassesStraightThrough)
{
    {
        Rig rig ({}, {}, false, true);
        rig.openAndStart();
        EXPECT_FALSE (rig.device->running.load());
        rig.pull();
        EXPECT_EQ (rig.client.lastNumInputs, 0);
        EXPECT_EQ (rig.client.lastNumOutputs, 2);
        EXPECT_EQ (rig.client.lastNumSamples, 480);
    }
    {
        Rig rig ({}, {}, true, false);
        rig.openAndStart();
        EXPECT_FALSE (rig.device->running.load());
        rig.push (256);
        EXPECT_EQ (rig.client.lastNumOutputs, 0);
        EXPECT_EQ (rig.client.lastNumInputs, 1);
        EXPECT_TRUE (allEqual (rig.client.lastInput, 0, 256, 0.5f));
        EXPECT_EQ (rig.device->getInputLatencyInSamples(), 0) << "what the microphone reports";
        EXPECT_EQ (rig.device->getCurrentSampleRate(), 48000.0);
        EXPECT_EQ (rig.device->getName(), "Mic");
    }
}

TEST (StableDevice, StartAndStopFrameTheClientsBlocks)
{
    Rig rig;
    rig.device->start (&rig.client);
    EXPECT_EQ (rig.client.starts, 0);

    ASSERT_EQ (rig.open(), "");
    rig.device->start (nullptr);
    rig.device->stop();
    EXPECT_EQ (rig.client.starts, 0);
    EXPECT_EQ (rig.client.stops, 0);
    EXPECT_FALSE (rig.device->isPlaying());

    rig.device->start (&rig.client);
    EXPECT_TRUE (rig.device->running.load());
    EXPECT_EQ (rig.client.starts, 1);
    EXPECT_NE (rig.in->callback, nullptr);
    EXPECT_NE (rig.out->callback, nullptr);

    rig.in->callback->audioDeviceError ("gone");
    EXPECT_EQ (rig.client.errors, juce::StringArray { "gone" });

    rig.device->stop();
    EXPECT_FALSE (rig.device->running.load());
    EXPECT_EQ (rig.client.stops, 1);
    EXPECT_EQ (rig.in->callback, nullptr);
    EXPECT_EQ (rig.out->callback, nullptr);

    // Stopped, the output side plays silence and calls no one.
    rig.device->start (&rig.client);
    auto* outCb = rig.out->callback;
    rig.device->stop();
    std::vector<float> left (64, 9.0f);
    float* channels[] { left.data() };
    outCb->audioDeviceIOCallbackWithContext (nullptr, 0, channels, 1, 64, noContext);
    EXPECT_TRUE (allEqual (left, 0, 64, 0.0f));

    // Start clears the counts.
    rig.device->start (&rig.client);
    rig.runningWith (100, 1200.0);
    rig.pull();
    EXPECT_EQ (rig.device->underruns.load(), 1);
    rig.device->start (&rig.client);
    EXPECT_EQ (rig.device->underruns.load(), 0);
    EXPECT_EQ (rig.device->underruns.load(), 0);
    EXPECT_EQ (rig.client.events.joinIntoString (","), "start,stopped,start,stopped,start,stopped,start");

    rig.device->close();
    EXPECT_FALSE (rig.device->isOpen());
    EXPECT_FALSE (rig.in->opened);
    EXPECT_FALSE (rig.out->opened);
}

TEST (StableDevice, XRunsAddTheInnerCountsIgnoringNegativeOnes)
{
    FakeDevice::Config inConfig, outConfig;
    inConfig.xruns = -1;
    outConfig.xruns = 3;
    Rig rig (inConfig, outConfig);
    rig.openAndStart();
    rig.runningWith (100, 1200.0);
    rig.pull();
    EXPECT_EQ (rig.device->getXRunCount(), 1 + 3);
}

TEST (StableDevice, InputLatencyIncludesWhatWaitsInTheFifo)
{
    // The microphone's own latency covers its block; a level of 1300 has a sample wait 820
    // more, and the resampler 2.
    FakeDevice::Config inConfig;
    inConfig.latency = 100;
    Rig rig (inConfig);
    ASSERT_EQ (rig.open(), "");

    rig.device->fillSamples = 1300;
    EXPECT_EQ (rig.device->getInputLatencyInSamples(), 100 + 820 + 2);
    rig.device->fillSamples = 300;
    EXPECT_EQ (rig.device->getInputLatencyInSamples(), 100 + 2);
    EXPECT_EQ (rig.device->getCurrentBitDepth(), 32);
    EXPECT_EQ (rig.device->getName(), "CABLE Input");
}

TEST (StableDevice, DestructionDestroysBothHalves)
{
    Rig rig;
    rig.openAndStart();
    rig.device.reset();
    EXPECT_EQ (rig.destroyed, 2);
    EXPECT_EQ (rig.client.stops, 1);
}
