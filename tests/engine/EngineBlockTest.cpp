// The engine's block, driven through its device callback as a device would drive it.

#include "support/TestSupport.h"

#include <cmath>

using namespace testing_support;

namespace
{
constexpr int blockLength = 256;

struct Block
{
    explicit Block (int n = blockLength, float inputValue = 0.5f)
        : input ((size_t) n, inputValue), left ((size_t) n, 9.0f), right ((size_t) n, 9.0f) {}

    void run (AudioEngine& engine, bool withInput = true)
    {
        runBlock (engine, withInput ? input.data() : nullptr, left.data(), right.data(), (int) input.size());
    }

    std::vector<float> input, left, right;
};

float peakOf (const std::vector<float>& v)
{
    float peak = 0.0f;

    for (auto x : v)
        peak = std::max (peak, std::abs (x));

    return peak;
}
}

TEST (EngineBlock, InputGainAndOutputGainAreApplied)
{
    struct Case { float inDb, outDb; bool mute; float expected; };
    const Case cases[] = {
        { 0.0f, 0.0f, false, 0.5f },
        { 6.0f, 0.0f, false, 0.5f * std::pow (10.0f, 0.3f) },
        { 0.0f, -6.0f, false, 0.5f * std::pow (10.0f, -0.3f) },
        { -100.0f, 0.0f, false, 0.0f },
        { -99.9f, 0.0f, false, 0.5f * std::pow (10.0f, -4.995f) },
        { 0.0f, -100.0f, false, 0.0f },
        { 6.0f, 6.0f, true, 0.0f },
    };

    for (const auto& c : cases)
    {
        AudioEngine engine;
        engine.inputGainDb = c.inDb;
        engine.outputGainDb = c.outDb;
        engine.mute = c.mute;
        Block block;
        block.run (engine);
        EXPECT_NEAR (block.left[100], c.expected, 1.0e-5f * c.expected) << c.inDb << " " << c.outDb << " " << c.mute;
        EXPECT_EQ (block.right[100], block.left[100]);
    }
}

TEST (EngineBlock, MissingInputIsSilenceAndTheInputMeterFalls)
{
    AudioEngine engine;
    Block block;
    block.run (engine);
    EXPECT_FLOAT_EQ (engine.inputLevel, 0.5f);

    block.run (engine, false);
    EXPECT_EQ (peakOf (block.left), 0.0f);
    EXPECT_FLOAT_EQ (engine.inputLevel, 0.45f);

    // A null pointer in place of the first channel is the same as no channel.
    const float* inputs[] = { nullptr };
    float* outputs[] = { block.left.data(), block.right.data() };
    engine.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 2, blockLength, {});
    EXPECT_EQ (peakOf (block.left), 0.0f);
    EXPECT_FLOAT_EQ (engine.inputLevel, 0.405f);
}

TEST (EngineBlock, OutputChannelsBeyondTheSecondAreSilentAndOneChannelGetsTheLeft)
{
    AudioEngine engine;
    std::vector<float> input (blockLength, 0.25f);
    std::vector<std::vector<float>> outs (4, std::vector<float> (blockLength, 7.0f));
    const float* inputs[] = { input.data() };
    float* outputs[] = { outs[0].data(), outs[1].data(), outs[2].data(), outs[3].data() };

    engine.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 4, blockLength, {});
    EXPECT_FLOAT_EQ (outs[0][5], 0.25f);
    EXPECT_FLOAT_EQ (outs[1][5], 0.25f);
    EXPECT_EQ (peakOf (outs[2]), 0.0f);
    EXPECT_EQ (peakOf (outs[3]), 0.0f);

    // A null pointer among the outputs is skipped.
    float* withGap[] = { outs[0].data(), nullptr, outs[2].data() };
    engine.audioDeviceIOCallbackWithContext (inputs, 1, withGap, 3, blockLength, {});

    std::vector<float> single (blockLength, 7.0f);
    float* one[] = { single.data() };
    engine.audioDeviceIOCallbackWithContext (inputs, 1, one, 1, blockLength, {});
    EXPECT_FLOAT_EQ (single[5], 0.25f);
}

TEST (EngineBlock, MeterRuleFallsToNinetyPercentEvenAboveTheNewPeak)
{
    AudioEngine engine;
    Block loud (blockLength, 1.0f);
    loud.run (engine);
    ASSERT_FLOAT_EQ (engine.inputLevel, 1.0f);
    ASSERT_FLOAT_EQ (engine.outputLevelLeft, 1.0f);

    Block quieter (blockLength, 0.95f);
    quieter.run (engine);
    EXPECT_FLOAT_EQ (engine.inputLevel, 0.9f);
    EXPECT_FLOAT_EQ (engine.outputLevelLeft, 0.9f);
    EXPECT_FLOAT_EQ (engine.outputLevelRight, 0.9f);

    // The peak is taken from the magnitudes of both extremes.
    Block negative (blockLength, -2.0f);
    negative.run (engine);
    EXPECT_FLOAT_EQ (engine.inputLevel, 2.0f);
}

TEST (EngineBlock, SpectrumRingFollowsItsSource)
{
    struct Case { int source; float expected; bool written; };
    const Case cases[] = { { 0, 0.5f * 2.0f, true }, { 1, 0.5f * 2.0f * 0.5f, true }, { 2, 0.0f, false }, { -1, 0.0f, false } };

    for (const auto& c : cases)
    {
        AudioEngine engine;
        engine.spectrumSource = c.source;
        engine.inputGainDb = 20.0f * std::log10 (2.0f);
        engine.outputGainDb = 20.0f * std::log10 (0.5f);
        Block block;
        block.run (engine);
        EXPECT_EQ (engine.spectrumWritePos.load(), c.written ? blockLength : 0) << c.source;
        EXPECT_NEAR (engine.spectrumRing[blockLength - 1].load(), c.expected, 1.0e-5f) << c.source;
    }

    // The write position wraps inside the ring.
    AudioEngine engine;
    Block block (3000);

    for (int i = 0; i < 3; ++i)
        block.run (engine);

    EXPECT_EQ (engine.spectrumWritePos.load(), (3 * 3000) & (AudioEngine::spectrumSize - 1));
}

TEST (EngineBlock, LongerBlocksThanAnnouncedGrowTheBuffersAndAreProcessedInFull)
{
    AudioEngine engine;
    const auto announced = engine.workBuffer.getNumSamples();
    Block block (3 * announced, 0.3f);
    block.run (engine);
    EXPECT_GE (engine.workBuffer.getNumSamples(), 3 * announced);
    EXPECT_FLOAT_EQ (block.left.back(), 0.3f);
    EXPECT_FLOAT_EQ (block.right.back(), 0.3f);
}

TEST (EngineBlock, MonitorFifoFillsUpAndDropsTheRest)
{
    AudioEngine engine;
    engine.monitorOn = true;
    Block block (1000);

    for (int i = 0; i < 40; ++i)
        block.run (engine);

    EXPECT_EQ (engine.monitorFifo.getNumReady(), AudioEngine::monitorFifoSize - 1);

    // With the monitor off nothing is pushed.
    AudioEngine quiet;
    block.run (quiet);
    EXPECT_EQ (quiet.monitorFifo.getNumReady(), 0);
}

TEST (EngineBlock, MonitorReceivesExactlyWhatWentToTheOutput)
{
    AudioEngine engine;
    engine.monitorOn = true;
    engine.outputGainDb = -6.0f;
    Block block (300, 0.8f);
    block.run (engine);

    ASSERT_EQ (engine.monitorFifo.getNumReady(), 300);
    EXPECT_FLOAT_EQ (engine.monitorFifoBuffer.getSample (0, 299), block.left[299]);
    EXPECT_FLOAT_EQ (engine.monitorFifoBuffer.getSample (1, 0), block.right[0]);
}

TEST (EngineBlock, EmptyBlockLeavesTheLoadFiguresFinite)
{
    AudioEngine engine;
    Block block;
    block.run (engine);

    // A busy machine may make a real block overrun; the empty one must add none of its own.
    const auto overruns = engine.overrunCount.load();
    runBlock (engine, block.input.data(), block.left.data(), block.right.data(), 0);
    EXPECT_EQ (engine.overrunCount.load(), overruns);
    EXPECT_TRUE (std::isfinite (engine.cpuLoad.load()));
    EXPECT_TRUE (std::isfinite (engine.cpuPeak.load()));

    block.run (engine);
    EXPECT_TRUE (std::isfinite (engine.cpuLoad.load()));
    EXPECT_TRUE (std::isfinite (engine.cpuPeak.load()));
}

TEST (EngineBlock, SlowBlockCountsAnOverrunAndRaisesThePeak)
{
    AudioEngine engine;
    // Long enough to take a measurable time (the clock counts microseconds).
    Block block (48000);
    block.run (engine);
    EXPECT_EQ (engine.overrunCount.load(), 0);

    // At this rate any block lasts far less than its processing takes.
    engine.sampleRate = 1.0e12;
    block.run (engine);
    EXPECT_EQ (engine.overrunCount.load(), 1);
    EXPECT_GE (engine.cpuPeak.load(), 1.2f);

    engine.sampleRate = 48000.0;
    block.run (engine);
    EXPECT_EQ (engine.overrunCount.load(), 1);
}

//==============================================================================
class EngineChainBlock : public ::testing::Test
{
protected:
    void add (const juce::String& fixture)
    {
        appendToChain (engine, makeSlot (engine, scanFixture (engine, fixture)));
    }

    AudioEngine engine;
};

TEST_F (EngineChainBlock, MonoEffectIsHeardOnBothSides)
{
    add ("Orlenza Test Mono");
    setParameter (*engine.slots[0]->instance, "gain", 6.0f);
    Block block;
    block.run (engine);
    const auto expected = 0.5f * juce::Decibels::decibelsToGain (6.0f);
    EXPECT_NEAR (block.left[10], expected, 1.0e-4f);
    EXPECT_NEAR (block.right[10], expected, 1.0e-4f);
}

TEST_F (EngineChainBlock, SideChainInputsReceiveSilence)
{
    add ("Orlenza Test SideChain");
    ASSERT_EQ (engine.slots[0]->numChannels, 4);

    // Whatever is left in the extra channels would be added to the output by this plug-in.
    for (int ch = 2; ch < 4; ++ch)
        for (int i = 0; i < blockLength; ++i)
            engine.workBuffer.setSample (ch, i, 1.0f);

    Block block;
    block.run (engine);
    EXPECT_FLOAT_EQ (block.left[10], 0.5f);
    EXPECT_FLOAT_EQ (block.right[10], 0.5f);
}

TEST_F (EngineChainBlock, BypassedSlotsAndAllOffSkipTheChain)
{
    add ("Orlenza Test Gain");
    auto& slot = *engine.slots[0];
    setParameter (*slot.instance, "gain", 12.0f);

    Block block;
    block.run (engine);
    const auto boosted = 0.5f * juce::Decibels::decibelsToGain (12.0f);
    ASSERT_NEAR (block.left[0], boosted, 1.0e-3f);
    ASSERT_NEAR (slot.level.load(), boosted, 1.0e-3f);
    const auto load = slot.load.load();
    ASSERT_GT (load, 0.0f);

    for (const auto mode : { 0, 1 })
    {
        const auto before = slot.level.load();
        (mode == 0 ? engine.bypassAll : slot.bypassed) = true;
        block.run (engine);
        EXPECT_FLOAT_EQ (block.left[0], 0.5f) << mode;
        EXPECT_FLOAT_EQ (slot.level.load(), 0.85f * before) << mode;
        EXPECT_FLOAT_EQ (slot.load.load(), load) << mode;
        engine.bypassAll = false;
        slot.bypassed = false;
    }
}

TEST_F (EngineChainBlock, ThrowingPlugInIsSwitchedOffUntilTheUserSwitchesItOnAgain)
{
    add ("Orlenza Test Gain");
    add ("Orlenza Test Gain");
    auto& failing = *engine.slots[0];
    setParameter (*failing.instance, "gain", 6.0f);
    setParameter (*failing.instance, "latency", 480.0f);
    failing.instance->releaseResources();
    failing.instance->prepareToPlay (48000.0, 256);
    setParameter (*engine.slots[1]->instance, "offset", 0.125f);
    const auto boosted = 0.5f * juce::Decibels::decibelsToGain (6.0f) + 0.125f;

    Block block;
    block.run (engine);
    ASSERT_NEAR (block.left[0], boosted, 1.0e-4f);
    ASSERT_NEAR (engine.getLatencyMs(), 10.0, 1.0e-9);

    setParameter (*failing.instance, "fault", 1.0f);

    // The block it throws in loses what it had written; the rest of the chain still runs.
    block.run (engine);
    EXPECT_TRUE (failing.failed.load());
    EXPECT_FALSE (failing.isSwitchedOn());
    EXPECT_FLOAT_EQ (block.left[0], 0.125f);
    EXPECT_FLOAT_EQ (block.right.back(), 0.125f);

    // From then on the chain runs without it, and the user is told once.
    for (int i = 0; i < 3; ++i)
    {
        block.run (engine);
        EXPECT_FLOAT_EQ (block.left[0], 0.5f + 0.125f) << i;
    }

    EXPECT_NEAR (engine.getLatencyMs(), 0.0, 1.0e-9);
    EXPECT_EQ (engine.takeNewFailures(), juce::StringArray (failing.description.name));
    EXPECT_TRUE (engine.takeNewFailures().isEmpty());
    EXPECT_TRUE (AudioEngine::describeSlotFailures (juce::StringArray (failing.description.name))
                     .endsWith ("\n" + failing.description.name));

    // The failure is nobody's setting: the saved chain has the slot switched on.
    juce::XmlElement saved ("PLUGINS");
    engine.saveChainToXml (saved);
    EXPECT_EQ (saved.getChildElement (0)->getStringAttribute ("bypass"), "0");

    // Switched on while it still throws, it fails again and is named again.
    failing.setSwitchedOn (true);
    EXPECT_TRUE (failing.isSwitchedOn());
    block.run (engine);
    EXPECT_TRUE (failing.failed.load());
    EXPECT_EQ (engine.takeNewFailures(), juce::StringArray (failing.description.name));

    // Mended, and switched on: it is heard again.
    setParameter (*failing.instance, "fault", 0.0f);
    failing.setSwitchedOn (true);
    block.run (engine);
    EXPECT_FALSE (failing.failed.load());
    EXPECT_NEAR (block.left[0], boosted, 1.0e-4f);

    // The lock was let go of on every way out: a publication does not wait for ever.
    auto chain = engine.slots;
    engine.setChain (chain);
}

TEST_F (EngineChainBlock, ABlockWithSamplesThatAreNotNumbersGoesOutAsSilence)
{
    // The faulty effect spoils one sample of its last output channel per block; a second gain
    // follows it, as in a longer chain.
    struct Case { const char* what; const char* fixture; float fault; };
    const Case cases[] = {
        { "a NaN on the right", "Orlenza Test Gain", 2.0f },
        { "an infinity on the right", "Orlenza Test Gain", 3.0f },
        { "a NaN from a mono effect, on both sides", "Orlenza Test Mono", 2.0f },
    };

    engine.monitorOn = true;
    engine.spectrumSource = 1;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<std::shared_ptr<PluginSlot>> chain { makeSlot (engine, scanFixture (engine, c.fixture)),
                                                         makeSlot (engine, scanFixture (engine, "Orlenza Test Gain")) };
        auto& faulty = *chain[0];
        engine.setChain (chain);
        setParameter (*faulty.instance, "offset", 0.125f);

        Block block;
        block.run (engine);
        ASSERT_FLOAT_EQ (block.right.back(), 0.625f);

        setParameter (*faulty.instance, "fault", c.fault);
        engine.monitorFifo.reset();
        const auto held = engine.outputLevelRight.load();
        block.run (engine);

        for (size_t i = 0; i < block.left.size(); ++i)
        {
            ASSERT_EQ (block.left[i], 0.0f) << "cable, left, sample " << i;
            ASSERT_EQ (block.right[i], 0.0f) << "cable, right, sample " << i;
        }

        ASSERT_EQ (engine.monitorFifo.getNumReady(), blockLength);

        for (int i = 0; i < blockLength; ++i)
        {
            ASSERT_EQ (engine.monitorFifoBuffer.getSample (0, i), 0.0f) << "monitor, left, sample " << i;
            ASSERT_EQ (engine.monitorFifoBuffer.getSample (1, i), 0.0f) << "monitor, right, sample " << i;
        }

        // The meters and the spectrum show what went out; the effect is not taken for failed,
        // and its load is measured as in any block.
        EXPECT_FLOAT_EQ (engine.outputLevelRight.load(), 0.9f * held);
        EXPECT_EQ (engine.spectrumRing[(size_t) ((engine.spectrumWritePos.load() - 1) & (AudioEngine::spectrumSize - 1))].load(), 0.0f);
        EXPECT_FALSE (faulty.failed.load());
        EXPECT_TRUE (faulty.isSwitchedOn());
        EXPECT_GT (faulty.load.load(), 0.0f);

        // Mended, it is heard again in the next block.
        setParameter (*faulty.instance, "fault", 0.0f);
        block.run (engine);
        EXPECT_FLOAT_EQ (block.left[0], 0.625f);
        EXPECT_FLOAT_EQ (block.right.back(), 0.625f);
    }
}

TEST_F (EngineChainBlock, LatencyCountsSwitchedOnSlotsOnly)
{
    add ("Orlenza Test Gain");
    add ("Orlenza Test Gain");
    setParameter (*engine.slots[0]->instance, "latency", 480.0f);
    setParameter (*engine.slots[1]->instance, "latency", 96.0f);

    // A plug-in's latency reaches the host when it is prepared again, as at a device start.
    for (auto& slot : engine.slots)
    {
        slot->instance->releaseResources();
        slot->instance->prepareToPlay (48000.0, 256);
    }

    ASSERT_EQ (engine.slots[0]->instance->getLatencySamples(), 480);

    EXPECT_NEAR (engine.getLatencyMs(), (480.0 + 96.0) * 1000.0 / 48000.0, 1.0e-9);

    engine.slots[1]->bypassed = true;
    EXPECT_NEAR (engine.getLatencyMs(), 10.0, 1.0e-9);

    engine.bypassAll = true;
    EXPECT_NEAR (engine.getLatencyMs(), 10.0, 1.0e-9);
}

TEST_F (EngineChainBlock, DeviceBlockLongerThanPreparedReachesPlugInsInPreparedPieces)
{
    // The plug-ins are prepared for 256 samples; a device that delivers three times as much
    // must not hand them more than that in one call (the framework's plug-ins overrun then),
    // and every piece must be processed.
    add ("Orlenza Test Gain");
    add ("Orlenza Test Mono");
    setParameter (*engine.slots[0]->instance, "gain", 6.0f);
    setParameter (*engine.slots[1]->instance, "gain", 3.0f);
    ASSERT_EQ (engine.blockSize.load(), 256);

    fixtureCounters().longestBlock = 0;
    Block longer (3 * 256 + 17, 0.5f);
    longer.run (engine);

    EXPECT_EQ (fixtureCounters().longestBlock.load(), 256);

    const auto expected = 0.5f * juce::Decibels::decibelsToGain (6.0f) * juce::Decibels::decibelsToGain (3.0f);

    for (const auto i : { 0, 255, 256, 511, 512, 767, 768, 3 * 256 + 16 })
    {
        EXPECT_NEAR (longer.left[(size_t) i], expected, 1.0e-4f) << i;
        EXPECT_NEAR (longer.right[(size_t) i], expected, 1.0e-4f) << i;
    }

    EXPECT_NEAR (engine.slots[1]->level.load(), expected, 1.0e-4f);
}
