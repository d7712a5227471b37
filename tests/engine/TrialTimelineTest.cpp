// The whole trial, block by block: the state, which chain is heard on the output and on the
// monitor, and the fade weights sample by sample.

#include "TrialTestSupport.h"

using trial_support::dcOf;

namespace
{
struct TimelineCase
{
    const char* name;
    double rate;
    int block;
    bool mute;
    int warmUpBlocks;  // blocks until the fade to the clones begins
    int fadeBlocks;    // blocks of each fade
    int tailBlocks;    // blocks of the tail after the loop is let go
    int fadeLength;    // samples of each fade
};

const TimelineCase timelineCases[] = {
    { "Rate48k", 48000.0, 512, false, 47, 4, 188, 1920 },
    { "Rate44k", 44100.0, 441, false, 50, 4, 200, 1764 },
    { "Rate48kMuted", 48000.0, 512, true, 47, 4, 188, 1920 },
};

void PrintTo (const TimelineCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrialTimeline : public ::testing::TestWithParam<TimelineCase>
{
protected:
    trial_support::TrialRig rig;
};

// The recorded take: a ramp that is exact in float, so each looped sample shows its index.
float takeValue (int k)
{
    return 0.1f + (float) k / 65536.0f;
}

TEST_P (TrialTimeline, StatesChainsAndFades)
{
    const auto& c = GetParam();
    auto& engine = rig.engine;
    const auto n = c.block;

    rig.startDevice (c.rate, n);
    const auto mainDc = dcOf (rig.addIdentifyingGain());
    engine.monitorOn = true;
    engine.mute = c.mute;
    const auto heard = [&] (float x) { return c.mute ? 0.0f : x; };

    // Records ten blocks of the ramp; meanwhile the main chain is heard everywhere.
    constexpr int takeBlocks = 10;
    rig.record (takeBlocks, takeValue);
    ASSERT_EQ (engine.takeLength.load(), takeBlocks * n);
    EXPECT_FLOAT_EQ (rig.left[3], heard (takeValue ((takeBlocks - 1) * n + 3) + mainDc));

    const auto& counters = testing_support::fixtureCounters();
    ASSERT_TRUE (engine.startLoop().isEmpty());
    const auto cloneDc = dcOf (counters.lastCreatedSerial.load());
    ASSERT_NE (cloneDc, mainDc);

    // Runs a stage of the timeline on silent live input: the stored state after each block,
    // then what the output and the monitor carry at each sample k counted from the stage's
    // start. The last block of a stage moves on to the next state.
    const auto runStage = [&] (const char* stage, int blocks, int phase, int nextPhase, auto&& outputAt, auto&& monitorAt)
    {
        for (int block = 0; block < blocks; ++block)
        {
            SCOPED_TRACE (::testing::Message() << stage << " block " << block);
            rig.runSilence();
            ASSERT_EQ (engine.playbackPhase.load(), block + 1 < blocks ? phase : nextPhase);
            ASSERT_EQ ((int) rig.monitorLeft.size(), n);

            for (int j = 0; j < n; ++j)
            {
                const auto k = block * n + j;
                ASSERT_NEAR (rig.left[(size_t) j], outputAt (k), 1.0e-7) << "output sample " << j;
                ASSERT_EQ (rig.right[(size_t) j], rig.left[(size_t) j]);
                ASSERT_NEAR (rig.monitorLeft[(size_t) j], monitorAt (k), 1.0e-7) << "monitor sample " << j;
                ASSERT_EQ (rig.monitorRight[(size_t) j], rig.monitorLeft[(size_t) j]);
            }
        }
    };

    // The weight of the side faded to rises by 1/L per sample from 0 and stays at 1.
    const auto weight = [&] (int k) { return juce::jmin (1.0, (double) k / c.fadeLength); };
    const auto mainOnly = [&] (int) { return heard (mainDc); };
    const auto cloneOnly = [&] (int) { return heard (cloneDc); };
    const auto toClones = [&] (int k) { return heard ((float) ((1.0 - weight (k)) * mainDc + weight (k) * cloneDc)); };
    const auto backToMain = [&] (int k) { return heard ((float) (weight (k) * mainDc + (1.0 - weight (k)) * cloneDc)); };

    // The take looped through the main chain from its first sample, never muted.
    const auto takeLength = takeBlocks * n;
    const auto loopedTake = [&] (int k) { return takeValue (k % takeLength) + mainDc; };

    // Warm-up (the clones run unheard) and the fade, on the output and the monitor alike;
    // then the trial, long enough to wrap the take.
    ASSERT_NO_FATAL_FAILURE (runStage ("warm-up", c.warmUpBlocks, 1, 2, mainOnly, mainOnly));
    ASSERT_NO_FATAL_FAILURE (runStage ("fade to clones", c.fadeBlocks, 2, 3, toClones, toClones));
    ASSERT_NO_FATAL_FAILURE (runStage ("trial", takeBlocks + 3, 3, 3, cloneOnly, loopedTake));

    // The tail keeps the clone on both while the main chain is fed silence unheard.
    engine.stopLoop();
    ASSERT_NO_FATAL_FAILURE (runStage ("tail", c.tailBlocks, 4, 5, cloneOnly, cloneOnly));
    ASSERT_NO_FATAL_FAILURE (runStage ("fade back", c.fadeBlocks, 5, 0, backToMain, backToMain));
    ASSERT_NO_FATAL_FAILURE (runStage ("idle", 3, 0, 0, mainOnly, mainOnly));

    // Once idle, the main timer's release lets the clone die on the message thread.
    const auto destroyedBefore = counters.destroyed.load();
    engine.releaseShadowChain();
    EXPECT_TRUE (engine.shadowPairs.empty());
    EXPECT_TRUE (engine.activeShadowPairs.empty());
    EXPECT_EQ (counters.destroyed.load(), destroyedBefore + 1);
    EXPECT_EQ (counters.destroyedOffMessageThread.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (Cases, TrialTimeline, ::testing::ValuesIn (timelineCases),
                          [] (const auto& info) { return std::string (info.param.name); });
}
