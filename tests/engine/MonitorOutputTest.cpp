// The monitor output's pull from the engine's FIFO, block by block.

#include "TrialTestSupport.h"

#include "engine/StableDevice.h"
#include "platform/PlatformAudio.h"
#include "platform/SimulatedAudio.h"

using trial_support::FakeDevice;

namespace
{
constexpr float leftValue = 0.25f;
constexpr float rightValue = -0.5f;

// Both sides' blocks run at one frozen moment, so the level the correction sees is the fill.
const uint64_t frozenTimeNs = 0;
const juce::AudioIODeviceCallbackContext frozen { &frozenTimeNs };

// With 480-sample blocks on both sides and a margin of 5 ms: T = 480 + 480 + 240, and the
// level held at T + 480 + 3, so that the least fill a block meets is T.
constexpr int target = 1200;
constexpr int setPoint = target + 480 + 3;

/** The engine at 48 kHz with 480-sample blocks and the monitor callback started on a device
    of its own; the test pushes into the FIFO as the engine's block would.
*/
struct MonitorRig
{
    explicit MonitorRig (int monitorBlock = 480, int engineBlock = 480)
    {
        startEngine (engineBlock);
        FakeDevice headphones (48000.0, monitorBlock);
        monitor.audioDeviceAboutToStart (&headphones);
    }

    void startEngine (int block)
    {
        FakeDevice device (48000.0, block);
        engine.audioDeviceAboutToStart (&device);
    }

    void push (int numSamples)
    {
        const std::vector<float> l ((size_t) numSamples, leftValue), r ((size_t) numSamples, rightValue);
        engine.pushMonitor (l.data(), r.data(), numSamples, 0.0);
    }

    /** One monitor block on a device with that many output channels. */
    void play (int numChannels, int n = 480)
    {
        outputs.assign ((size_t) numChannels, std::vector<float> ((size_t) n, -9.0f));
        std::vector<float*> pointers;

        for (auto& channel : outputs)
            pointers.push_back (channel.data());

        monitor.audioDeviceIOCallbackWithContext (nullptr, 0, pointers.data(), numChannels, n, frozen);
    }

    bool silent() const
    {
        for (auto& channel : outputs)
            for (auto x : channel)
                if (x != 0.0f)
                    return false;

        return true;
    }

    /** Past the interpolators' first few samples, which blend in their silent history. */
    void expectChannel (size_t channel, float value) const
    {
        for (size_t i = 8; i < outputs[channel].size(); ++i)
            ASSERT_NEAR (outputs[channel][i], value, 1.0e-5f) << "channel " << channel << " sample " << i;
    }

    /** Fills the FIFO just enough for the block that ends priming, and plays it: the FIFO then
        holds one block less than the set point.
    */
    void prime()
    {
        push (setPoint - 480);
        play (2);
        ASSERT_FALSE (monitor.reader.isPriming());
        ASSERT_EQ (engine.monitorFifo.getNumReady(), setPoint - 480);
    }

    AudioEngine engine;
    AudioEngine::MonitorCallback& monitor = engine.monitorCallback;
    std::vector<std::vector<float>> outputs;
};
}

struct ScratchCase
{
    int monitorBlock;
    int scratchLength;
};

class MonitorOutputSizes : public ::testing::TestWithParam<ScratchCase> {};

TEST_P (MonitorOutputSizes, BuffersFollowTheMonitorBlock)
{
    MonitorRig rig (GetParam().monitorBlock);

    EXPECT_EQ (rig.monitor.reader.getReadLength(), 32768);
    EXPECT_EQ (rig.monitor.reader.getScratch().getNumChannels(), 2);
    EXPECT_EQ (rig.monitor.reader.getScratch().getNumSamples(), GetParam().scratchLength);
    EXPECT_TRUE (rig.monitor.reader.isPriming());
    EXPECT_EQ (rig.monitor.reader.getSmoothedLevel(), 0.0);
}

INSTANTIATE_TEST_SUITE_P (Cases, MonitorOutputSizes,
                          ::testing::Values (ScratchCase { 480, 4 * 480 + 4096 }, ScratchCase { 1024, 4 * 1024 + 4096 },
                                             ScratchCase { 2048, 4 * 2048 + 4096 }));

TEST (MonitorOutput, PlaysSilenceUntilTheFifoHoldsTheTarget)
{
    MonitorRig rig;
    ASSERT_EQ (setPoint, DriftReader::setPoint (target, 480, 480));

    for (const auto fill : { 480, 960 })
    {
        rig.push (480);
        rig.play (2);
        EXPECT_TRUE (rig.silent()) << fill;
        EXPECT_TRUE (rig.monitor.reader.isPriming()) << fill;
        EXPECT_EQ (rig.engine.monitorFifo.getNumReady(), fill) << "nothing is read while priming";
    }

    // Enough for the next block to meet the set point ends priming, cuts the excess and still
    // plays silence; the next block, with one more block in, starts from the set point.
    rig.push (480);
    rig.play (2);
    EXPECT_TRUE (rig.silent());
    EXPECT_FALSE (rig.monitor.reader.isPriming());
    EXPECT_EQ (rig.engine.monitorFifo.getNumReady(), setPoint - 480);
    EXPECT_EQ (rig.monitor.reader.getSmoothedLevel(), (double) setPoint);

    rig.push (480);
    rig.play (2);
    rig.expectChannel (0, leftValue);
    rig.expectChannel (1, rightValue);
    EXPECT_NEAR (rig.engine.monitorFifo.getNumReady(), setPoint - 480, 2);
    EXPECT_NEAR (rig.monitor.ratio, 1.0, 1.0e-9);
}

struct ChannelCase
{
    int numChannels;
    std::vector<float> heard;
};

class MonitorOutputChannels : public ::testing::TestWithParam<ChannelCase> {};

TEST_P (MonitorOutputChannels, LeftOnTheFirstChannelRightOnTheOthers)
{
    const auto& c = GetParam();
    MonitorRig rig;
    rig.prime();
    rig.push (480);
    rig.play (c.numChannels);

    for (size_t ch = 0; ch < c.heard.size(); ++ch)
        rig.expectChannel (ch, c.heard[ch]);
}

INSTANTIATE_TEST_SUITE_P (Cases, MonitorOutputChannels,
                          ::testing::Values (ChannelCase { 1, { leftValue } },
                                             ChannelCase { 2, { leftValue, rightValue } },
                                             ChannelCase { 4, { leftValue, rightValue, rightValue, rightValue } }));

struct DiscardCase
{
    int fill;
    bool discarded;
};

class MonitorOutputDiscard : public ::testing::TestWithParam<DiscardCase> {};

TEST_P (MonitorOutputDiscard, ExcessAboveTheThresholdIsThrownAway)
{
    MonitorRig rig;
    rig.prime();

    // The threshold: T + 4 × (480 + 480) + 2400 = 7440; what passes it is cut to the set point.
    rig.push (GetParam().fill - (setPoint - 480));
    ASSERT_EQ (rig.engine.monitorFifo.getNumReady(), GetParam().fill);
    rig.play (2);

    const auto left = rig.engine.monitorFifo.getNumReady();
    EXPECT_EQ (left < setPoint, GetParam().discarded) << left;
    EXPECT_FALSE (rig.monitor.reader.isPriming());
}

INSTANTIATE_TEST_SUITE_P (Cases, MonitorOutputDiscard,
                          ::testing::Values (DiscardCase { 7440, false }, DiscardCase { 7441, true }));

TEST (MonitorOutput, UnderrunPlaysWhatThereIsAndPrimesAgain)
{
    MonitorRig rig;
    rig.prime();
    rig.play (2); // reads about 480 of the 1203
    rig.play (2); // and about 480 more
    const auto fill = rig.engine.monitorFifo.getNumReady();
    ASSERT_LT (fill, 482);

    rig.play (2);
    EXPECT_TRUE (rig.monitor.reader.isPriming());
    EXPECT_EQ (rig.engine.monitorFifo.getNumReady(), 0);
    EXPECT_FLOAT_EQ (rig.outputs[0][(size_t) fill - 1], leftValue);
    EXPECT_EQ (rig.outputs[0][(size_t) fill], 0.0f);
}

TEST (MonitorOutput, BlockLongerThanTheScratchIsPlayedInFull)
{
    MonitorRig rig;
    rig.prime();
    const auto n = rig.monitor.reader.getScratch().getNumSamples() + 1000;
    rig.push (2 * n);

    rig.play (4, n);
    rig.expectChannel (0, leftValue);
    rig.expectChannel (3, rightValue);
    EXPECT_FALSE (rig.monitor.reader.isPriming());
}

TEST (MonitorOutput, TargetFollowsTheEnginesBlockSize)
{
    MonitorRig rig;
    rig.startEngine (960);
    rig.play (2); // takes up the engine's request to empty the FIFO

    // T = 960 + 480 + 240 = 1680 and the set point T + 960 + 3: priming ends once the fill
    // and the block that the engine adds meanwhile reach it.
    rig.push (2643 - 480 - 1);
    rig.play (2);
    EXPECT_TRUE (rig.monitor.reader.isPriming());

    rig.push (1);
    rig.play (2);
    EXPECT_FALSE (rig.monitor.reader.isPriming());
    EXPECT_EQ (rig.engine.monitorFifo.getNumReady(), 2643 - 480);
}

// The FIFO's read position belongs to the monitor's thread: a start of the main device, on
// the message thread, only asks for it to be emptied, and the reader does it.
TEST (MonitorOutput, FifoIsEmptiedOnlyByItsReader)
{
    MonitorRig rig;
    rig.prime();
    rig.push (3000);
    const auto held = rig.engine.monitorFifo.getNumReady();

    rig.startEngine (480);
    EXPECT_EQ (rig.engine.monitorFifo.getNumReady(), held) << "the message thread moved the reader's position";
    EXPECT_FALSE (rig.monitor.reader.isPriming());

    rig.play (2);
    EXPECT_TRUE (rig.silent());
    EXPECT_TRUE (rig.monitor.reader.isPriming());
    EXPECT_EQ (rig.engine.monitorFifo.getNumReady(), 0);

    // Attaching the callback to a newly opened monitor device starts it from an empty FIFO too.
    rig.push (2000);
    FakeDevice headphones (48000.0, 480);
    rig.monitor.audioDeviceAboutToStart (&headphones);
    EXPECT_EQ (rig.engine.monitorFifo.getNumReady(), 0);
}

TEST (MonitorOutput, ListsTheOutputsOfTheSharedType)
{
    testing_support::useSimulatedAudio();

    {
        AudioEngine engine;
        const auto names = engine.getMonitorOutputNames();

        EXPECT_TRUE (names.contains (SimulatedAudio::headphonesName)) << names.joinIntoString (", ");
        EXPECT_TRUE (names.contains (SimulatedAudio::cableInputName)) << names.joinIntoString (", ");
        EXPECT_FALSE (names.contains (SimulatedAudio::microphoneName));

        // The monitor page opens the monitor under this type, here as on Windows.
        juce::StringArray typeNames;

        for (auto* type : engine.monitorDeviceManager.getAvailableDeviceTypes())
            typeNames.add (type->getTypeName());

        EXPECT_TRUE (typeNames.contains (PlatformAudio::sharedTypeName)) << typeNames.joinIntoString (", ");
    }

    SimulatedAudio::reset();
}
