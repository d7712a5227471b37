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

    int block = 0;
    const auto expectBlock = [&] (const char* stage, int expectedPhase, auto&& outputAt, auto&& monitorAt)
    {
        SCOPED_TRACE (::testing::Message() << stage << " block " << block);
        ASSERT_EQ (engine.playbackPhase.load(), expectedPhase);
        ASSERT_EQ ((int) rig.monitorLeft.size(), n);

        for (int j = 0; j < n; ++j)
        {
            ASSERT_NEAR (rig.left[(size_t) j], outputAt (j), 1.0e-7) << "output sample " << j;
            ASSERT_EQ (rig.right[(size_t) j], rig.left[(size_t) j]);
            ASSERT_NEAR (rig.monitorLeft[(size_t) j], monitorAt (j), 1.0e-7) << "monitor sample " << j;
            ASSERT_EQ (rig.monitorRight[(size_t) j], rig.monitorLeft[(size_t) j]);
        }
    };

    const auto weight = [&] (int fadeSample) { return juce::jmin (1.0, (double) fadeSample / c.fadeLength); };

    // Warm-up: the clones run unheard; the last warm-up block moves on to the fade.
    const auto mainOnly = [&] (int) { return heard (mainDc); };
    for (block = 0; block < c.warmUpBlocks; ++block)
    {
        rig.runSilence();
        expectBlock ("warm-up", block + 1 < c.warmUpBlocks ? 1 : 2, mainOnly, mainOnly);
    }

    // Fade to the clones, on the output and on the monitor alike.
    for (block = 0; block < c.fadeBlocks; ++block)
    {
        const auto first = block * n;
        const auto fading = [&] (int j)
        {
            const auto g = weight (first + j);
            return heard ((float) ((1.0 - g) * mainDc + g * cloneDc));
        };

        rig.runSilence();
        expectBlock ("fade to clones", block + 1 < c.fadeBlocks ? 2 : 3, fading, fading);
    }

    // The trial: the live voice through the clone, the take looped through the main chain
    // on the monitor from its first sample, unmuted. Long enough to wrap the take.
    const auto takeLength = takeBlocks * n;
    const auto cloneOnly = [&] (int) { return heard (cloneDc); };
    const int trialBlocks = takeBlocks + 3;

    for (block = 0; block < trialBlocks; ++block)
    {
        const auto first = block * n;
        rig.runSilence();
        expectBlock ("trial", 3, cloneOnly, [&] (int j) { return takeValue ((first + j) % takeLength) + mainDc; });
    }

    // The tail: the clone stays on the output while the main chain is fed silence unheard.
    engine.stopLoop();

    for (block = 0; block < c.tailBlocks; ++block)
    {
        rig.runSilence();
        expectBlock ("tail", block + 1 < c.tailBlocks ? 4 : 5, cloneOnly, cloneOnly);
    }

    // Fade back to the main chain.
    for (block = 0; block < c.fadeBlocks; ++block)
    {
        const auto first = block * n;
        const auto fadingBack = [&] (int j)
        {
            const auto g = weight (first + j);
            return heard ((float) (g * mainDc + (1.0 - g) * cloneDc));
        };

        rig.runSilence();
        expectBlock ("fade back", block + 1 < c.fadeBlocks ? 5 : 0, fadingBack, fadingBack);
    }

    for (block = 0; block < 3; ++block)
    {
        rig.runSilence();
        expectBlock ("idle", 0, mainOnly, mainOnly);
    }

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
