// The take, the cloned chain and the edges of the playback states.

#include "TrialTestSupport.h"
#include "engine/TrialPhase.h"

using trial_support::dcOf;
using trial_support::TrialRig;

namespace
{
float ramp (int k)
{
    return 0.1f + (float) k / 65536.0f;
}

// Blocks until the stored state is the wanted one; fails after maxBlocks.
void runUntilPhase (TrialRig& rig, int phase, int maxBlocks = 1000)
{
    for (int b = 0; b < maxBlocks && rig.engine.playbackPhase.load() != phase; ++b)
        rig.runSilence();

    ASSERT_EQ (rig.engine.playbackPhase.load(), phase);
}

// A device at 48 kHz, one identifying gain, a take of ten blocks, and the loop started.
struct LoopRig : TrialRig
{
    explicit LoopRig (int block = 512, int pluginBlock = 0)
    {
        startDevice (48000.0, block);

        if (pluginBlock > 0)
            engine.blockSize = pluginBlock;

        mainDc = dcOf (addIdentifyingGain());
        engine.monitorOn = true;
        record (10, ramp);
        startLoop();
    }

    void startLoop()
    {
        EXPECT_TRUE (engine.startLoop().isEmpty());
        cloneDc = dcOf (testing_support::fixtureCounters().lastCreatedSerial.load());
    }

    float mainDc = 0.0f, cloneDc = 0.0f;
};

void expectAll (const std::vector<float>& samples, float value)
{
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_FLOAT_EQ (samples[i], value) << "sample " << i;
}

/** The description of a plug-in whose module has gone away since its slot was made. */
void loseModule (PluginSlot& slot)
{
    slot.description.fileOrIdentifier = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                            .getChildFile ("gone.vst3").getFullPathName();
}
}

//==============================================================================
struct RecordingCase
{
    const char* name;
    int blocks;
    bool stopByHand;
    int expectedLength;
};

void PrintTo (const RecordingCase& c, std::ostream* os) { *os << c.name; }

class TrialRecording : public ::testing::TestWithParam<RecordingCase> {};

TEST_P (TrialRecording, TakeEndsFullOrWhereItWasStopped)
{
    const auto& c = GetParam();
    TrialRig rig;
    rig.startDevice (48000.0, 4800);
    rig.engine.startRecording();
    EXPECT_EQ (rig.engine.takeBuffer.getNumSamples(), 480000);

    for (int b = 0; b < c.blocks; ++b)
        rig.run ([&] (int i) { return ramp (b * 4800 + i); });

    if (c.stopByHand)
        rig.engine.stopRecording();

    EXPECT_FALSE (rig.engine.recording.load());
    EXPECT_EQ (rig.engine.takeLength.load(), c.expectedLength);
    EXPECT_EQ (rig.engine.takeWritePos.load(), c.expectedLength);
    EXPECT_TRUE (rig.engine.isTakeUsable());

    // The take holds the raw input, before the input gain.
    EXPECT_FLOAT_EQ (rig.engine.takeBuffer.getSample (0, c.expectedLength - 1), ramp (c.expectedLength - 1));
}

INSTANTIATE_TEST_SUITE_P (Cases, TrialRecording,
                          ::testing::Values (RecordingCase { "FullAfterTenSeconds", 100, false, 480000 },
                                             RecordingCase { "NothingAddedWhenFull", 103, false, 480000 },
                                             RecordingCase { "StoppedAfterOneSecond", 10, true, 48000 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (TrialPlayback, LoopWrapsWithoutAGap)
{
    TrialRig rig;
    rig.startDevice (48000.0, 256);
    rig.addIdentifyingGain();
    rig.engine.monitorOn = true;
    rig.engine.startRecording();

    for (int b = 0; b < 4; ++b)
        rig.run ([b] (int i) { return ramp (b * 250 + i); }, 250);

    rig.engine.stopRecording();
    ASSERT_EQ (rig.engine.takeLength.load(), 1000);

    ASSERT_TRUE (rig.engine.startLoop().isEmpty());
    rig.engine.playDry = true;
    runUntilPhase (rig, TrialPhase::trial);

    // The block that entered the trial state was the fade's last; the loop starts after it.
    for (int b = 0; b < 4; ++b)
        rig.runSilence();

    for (int j = 0; j < 256; ++j)
        ASSERT_FLOAT_EQ (rig.monitorLeft[(size_t) j], ramp ((768 + j) % 1000)) << j;
}

TEST (TrialPlayback, DryLoopSkipsThePluginsAndLetsTheirLevelsFall)
{
    LoopRig rig;
    runUntilPhase (rig, TrialPhase::trial);
    rig.engine.playDry = true;

    auto& slot = *rig.engine.slots.front();
    slot.level = 0.5f;
    rig.runSilence();
    rig.runSilence();

    EXPECT_FLOAT_EQ (slot.level.load(), 0.5f * 0.85f * 0.85f);
    EXPECT_FLOAT_EQ (rig.monitorLeft[5], ramp (512 + 5));
    expectAll (rig.left, rig.cloneDc);
}

struct StopCase
{
    const char* name;
    int blocksBeforeStop;
};

void PrintTo (const StopCase& c, std::ostream* os) { *os << c.name; }

class TrialStopEarly : public ::testing::TestWithParam<StopCase> {};

TEST_P (TrialStopEarly, ReturnsToTheMainChainAtOnce)
{
    LoopRig rig;

    for (int b = 0; b < GetParam().blocksBeforeStop; ++b)
        rig.runSilence();

    ASSERT_NE (rig.engine.playbackPhase.load(), TrialPhase::idle);
    rig.engine.stopLoop();
    rig.runSilence();

    EXPECT_EQ (rig.engine.playbackPhase.load(), TrialPhase::idle);
    expectAll (rig.left, rig.mainDc);
    expectAll (rig.monitorLeft, rig.mainDc);
}

INSTANTIATE_TEST_SUITE_P (Cases, TrialStopEarly,
                          ::testing::Values (StopCase { "DuringWarmUp", 10 }, StopCase { "DuringFade", 48 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (TrialPlayback, LoopStartedAgainDuringTheTailWaitsForTheFadeBack)
{
    LoopRig rig;
    runUntilPhase (rig, TrialPhase::trial);
    rig.engine.stopLoop();
    rig.runSilence();
    ASSERT_EQ (rig.engine.playbackPhase.load(), TrialPhase::tail);

    const auto created = testing_support::fixtureCounters().created.load();
    ASSERT_TRUE (rig.engine.startLoop().isEmpty());
    EXPECT_EQ (testing_support::fixtureCounters().created.load(), created) << "the clones still match the chain";

    // The rest of the tail (188 blocks in all) and the fade back run as if nothing happened.
    for (int b = 1; b < 188; ++b)
    {
        rig.runSilence();
        ASSERT_EQ (rig.engine.playbackPhase.load(), b < 187 ? TrialPhase::tail : TrialPhase::fadeBack) << b;
    }

    runUntilPhase (rig, TrialPhase::idle, 4);

    // Then a new warm-up begins with the very next block.
    rig.runSilence();
    EXPECT_EQ (rig.engine.playbackPhase.load(), TrialPhase::warmUp);
    expectAll (rig.left, rig.mainDc);
}

TEST (TrialPlayback, StartingARecordingEndsTheLoopThroughTheTail)
{
    LoopRig rig;
    runUntilPhase (rig, TrialPhase::trial);
    rig.engine.startRecording();

    EXPECT_FALSE (rig.engine.playing.load());
    EXPECT_EQ (rig.engine.takeLength.load(), 0);
    rig.runSilence();
    EXPECT_EQ (rig.engine.playbackPhase.load(), TrialPhase::tail);
    expectAll (rig.left, rig.cloneDc);

    runUntilPhase (rig, TrialPhase::fadeBack);
    runUntilPhase (rig, TrialPhase::idle, 4);
    EXPECT_TRUE (rig.engine.recording.load());
}

// The tail runs the main chain on silence, unheard, so that what the take left in it has died
// away before the live voice comes back to it: an echo of the take must not reach the output.
TEST (TrialPlayback, TailLetsTheMainChainsEchoOfTheTakeDieUnheard)
{
    TrialRig rig;
    rig.startDevice (48000.0, 512);
    {
        std::vector<std::shared_ptr<PluginSlot>> chain {
            testing_support::makeSlot (rig.engine, testing_support::scanZam (rig.engine, "ZamDelay"))
        };
        rig.engine.setChain (chain);
    }

    const auto tone = [] (int k) { return 0.5f * std::sin ((float) k * 0.06f); };
    rig.record (10, tone);
    ASSERT_TRUE (rig.engine.startLoop().isEmpty());
    runUntilPhase (rig, TrialPhase::trial);

    // Long enough for the delay line to be full of the take.
    for (int b = 0; b < 30; ++b)
        rig.runSilence();

    rig.engine.stopLoop();
    float peak = 0.0f;

    for (int b = 0; b < 250 && rig.engine.playbackPhase.load() != TrialPhase::idle; ++b)
    {
        rig.runSilence();

        if (rig.engine.playbackPhase.load() != TrialPhase::tail)
            for (auto x : rig.left)
                peak = juce::jmax (peak, std::abs (x));
    }

    ASSERT_EQ (rig.engine.playbackPhase.load(), TrialPhase::idle);

    for (int b = 0; b < 30; ++b)
    {
        rig.runSilence();

        for (auto x : rig.left)
            peak = juce::jmax (peak, std::abs (x));
    }

    EXPECT_LT (peak, 1.0e-4f);
}

// The clones warm up on the live voice before they are heard, so that the output does not
// notice the change of chains: it stays what the main chain alone would have made of the
// voice, here compared with an engine that plays no trial at all.
TEST (TrialPlayback, WarmedUpClonesTakeOverTheVoiceUnnoticed)
{
    TrialRig rig, reference;

    for (auto* r : { &rig, &reference })
    {
        r->startDevice (48000.0, 512);
        std::vector<std::shared_ptr<PluginSlot>> chain {
            testing_support::makeSlot (r->engine, testing_support::scanZam (r->engine, "ZamDelay"))
        };
        r->engine.setChain (chain);
    }

    int block = 0;
    float worst = 0.0f;

    const auto runBoth = [&]
    {
        const auto voice = [b = block] (int i) { return 0.5f * std::sin ((float) (b * 512 + i) * 0.03f); };
        rig.run (voice);
        reference.run (voice);
        ++block;

        for (size_t i = 0; i < rig.left.size(); ++i)
            worst = juce::jmax (worst, std::abs (rig.left[i] - reference.left[i]));
    };

    rig.engine.startRecording();

    for (int b = 0; b < 10; ++b)
        runBoth();

    rig.engine.stopRecording();
    ASSERT_TRUE (rig.engine.startLoop().isEmpty());

    while (rig.engine.playbackPhase.load() != TrialPhase::trial && block < 100)
        runBoth();

    ASSERT_EQ (rig.engine.playbackPhase.load(), TrialPhase::trial);

    for (int b = 0; b < 30; ++b)
        runBoth();

    EXPECT_LT (worst, 1.0e-4f);
}

struct RestartCase
{
    const char* name;
    double newRate;
    int expectedPhase;
    bool takeKept;
};

void PrintTo (const RestartCase& c, std::ostream* os) { *os << c.name; }

class TrialDeviceRestart : public ::testing::TestWithParam<RestartCase> {};

TEST_P (TrialDeviceRestart, WarmsUpAgainOrForgetsTheTake)
{
    const auto& c = GetParam();
    LoopRig rig;
    runUntilPhase (rig, TrialPhase::trial);

    rig.startDevice (c.newRate, 1024);
    EXPECT_EQ (rig.engine.playbackPhase.load(), c.expectedPhase);

    // The clones are prepared again together with the chain, for the new rate and block.
    ASSERT_EQ (rig.engine.activeShadowPairs.size(), 1u);
    auto& clone = *rig.engine.activeShadowPairs.front().clone->instance;
    EXPECT_EQ (clone.getSampleRate(), c.newRate);
    EXPECT_EQ (clone.getBlockSize(), 1024);
    EXPECT_EQ (rig.engine.takeLength.load() > 0, c.takeKept);
    EXPECT_EQ (rig.engine.playing.load(), c.takeKept);

    rig.runSilence();
    EXPECT_EQ (rig.engine.playbackPhase.load(), c.expectedPhase);
    expectAll (rig.left, rig.mainDc);
}

INSTANTIATE_TEST_SUITE_P (Cases, TrialDeviceRestart,
                          ::testing::Values (RestartCase { "SameRate", 48000.0, TrialPhase::warmUp, true },
                                             RestartCase { "WithinOneHertz", 48000.5, TrialPhase::warmUp, true },
                                             RestartCase { "OtherRate", 44100.0, TrialPhase::idle, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

// Without any clone to carry the live voice the loop never becomes active.
TEST (ShadowChain, EmptyChainNeverPlaysTheTake)
{
    TrialRig rig;
    rig.startDevice (48000.0, 512);
    rig.engine.monitorOn = true;
    rig.record (10, ramp);

    ASSERT_TRUE (rig.engine.startLoop().isEmpty());
    ASSERT_TRUE (rig.engine.activeShadowPairs.empty());

    for (int b = 0; b < 60; ++b)
    {
        rig.run ([] (int) { return 0.7f; });
        ASSERT_EQ (rig.engine.playbackPhase.load(), TrialPhase::idle) << b;
    }

    EXPECT_TRUE (rig.engine.playing.load());
    expectAll (rig.left, 0.7f);
    expectAll (rig.monitorLeft, 0.7f);
}

//==============================================================================
TEST (ShadowChain, ClonesFollowTheirSourcesBypassAndParameters)
{
    LoopRig rig;
    runUntilPhase (rig, TrialPhase::trial);
    auto& source = *rig.engine.slots.front()->instance;
    auto& clone = *rig.engine.shadowPairs.front().clone->instance;

    rig.engine.slots.front()->bypassed = true;
    rig.runSilence();
    expectAll (rig.left, 0.0f);

    rig.engine.slots.front()->bypassed = false;
    testing_support::setParameter (source, "offset", 0.25f);
    rig.runSilence();
    expectAll (rig.left, rig.cloneDc);

    rig.engine.mirrorShadowParameters();

    for (int i = 0; i < source.getParameters().size(); ++i)
        EXPECT_FLOAT_EQ (clone.getParameters()[i]->getValue(), source.getParameters()[i]->getValue()) << i;

    rig.runSilence();
    expectAll (rig.left, 0.25f + rig.cloneDc);
}

// In the trial the slot's meter follows the take through the main chain; in the tail it
// follows the live voice through the clone, while the main chain runs unmetered on silence.
TEST (ShadowChain, SlotLevelFollowsTheChainThatIsHeard)
{
    LoopRig rig;
    runUntilPhase (rig, TrialPhase::trial);
    auto& slot = *rig.engine.slots.front();
    slot.level = 0.0f;

    rig.run ([] (int) { return 0.6f; });
    EXPECT_FLOAT_EQ (slot.level.load(), ramp (511) + rig.mainDc);
    EXPECT_FLOAT_EQ (rig.left[0], 0.6f + rig.cloneDc);

    rig.engine.stopLoop();
    rig.run ([] (int) { return 0.6f; });
    ASSERT_EQ (rig.engine.playbackPhase.load(), TrialPhase::tail);
    EXPECT_FLOAT_EQ (slot.level.load(), 0.6f + rig.cloneDc);
}

TEST (ShadowChain, DeletedSlotDiesWithTheOldClonedChain)
{
    LoopRig rig;
    const auto secondDc = dcOf (rig.addIdentifyingGain());
    ASSERT_TRUE (rig.engine.rebuildShadowChain (false).isEmpty());
    runUntilPhase (rig, TrialPhase::trial);

    auto& counters = testing_support::fixtureCounters();
    const auto destroyedBefore = counters.destroyed.load();
    {
        std::vector<std::shared_ptr<PluginSlot>> chain { rig.engine.slots.front() };
        rig.engine.setChain (chain);
    }
    EXPECT_EQ (counters.destroyed.load(), destroyedBefore) << "the cloned chain still holds the slot";

    ASSERT_TRUE (rig.engine.rebuildShadowChain (false).isEmpty());
    ASSERT_EQ (rig.engine.shadowPairs.size(), 1u);
    EXPECT_EQ (rig.engine.shadowPairs.front().source, rig.engine.slots.front());

    // The deleted slot, its clone and the surviving slot's old clone.
    EXPECT_EQ (counters.destroyed.load(), destroyedBefore + 3);
    EXPECT_EQ (counters.destroyedOffMessageThread.load(), 0);

    rig.runSilence();
    const auto newCloneDc = dcOf (counters.lastCreatedSerial.load());
    EXPECT_NE (newCloneDc, secondDc);
    expectAll (rig.left, newCloneDc);
}

TEST (ShadowChain, ReleaseWaitsUntilTheTailIsOver)
{
    LoopRig rig;
    runUntilPhase (rig, TrialPhase::trial);
    rig.engine.stopLoop();
    rig.runSilence();

    rig.engine.releaseShadowChain();
    EXPECT_FALSE (rig.engine.activeShadowPairs.empty()) << "the tail still carries the voice on the clones";

    runUntilPhase (rig, TrialPhase::idle);
    rig.engine.releaseShadowChain();
    EXPECT_TRUE (rig.engine.activeShadowPairs.empty());
    EXPECT_TRUE (rig.engine.shadowPairs.empty());
}

//==============================================================================
// A block longer than the buffers in the tail: the main chain's silent feed must hold it.
TEST (TrialPlayback, LongBlockDuringTheTailGrowsThePlaybackBuffer)
{
    // The test plug-ins take blocks only up to the size they were prepared for, so they are
    // prepared for the long block: what is under test is the engine's own buffers.
    LoopRig rig (256, 2048);
    runUntilPhase (rig, TrialPhase::trial);
    rig.engine.stopLoop();
    rig.runSilence();
    ASSERT_EQ (rig.engine.playbackPhase.load(), TrialPhase::tail);
    ASSERT_LT (rig.engine.playbackBuffer.getNumSamples(), 2048);

    rig.runSilence (2048);

    EXPECT_GE (rig.engine.playbackBuffer.getNumSamples(), 2048);
    EXPECT_EQ (rig.engine.playbackPhase.load(), TrialPhase::tail);
    expectAll (rig.left, rig.cloneDc);
}

// An effect that cannot be cloned would be missing from the live voice: the loop refuses.
TEST (ShadowChain, CloneFailureRefusesTheLoopAndNamesTheEffect)
{
    TrialRig rig;
    rig.startDevice (48000.0, 512);
    const auto mainDc = dcOf (rig.addIdentifyingGain());
    auto mono = testing_support::makeSlot (rig.engine, testing_support::scanFixture (rig.engine, "Orlenza Test Mono"));
    loseModule (*mono);
    testing_support::appendToChain (rig.engine, mono);
    rig.record (10, ramp);

    const auto failed = rig.engine.startLoop();

    EXPECT_EQ (failed, juce::StringArray ("Orlenza Test Mono"));
    EXPECT_TRUE (AudioEngine::describeCloneFailures (failed).contains ("Orlenza Test Mono"));
    EXPECT_FALSE (rig.engine.playing.load());
    EXPECT_TRUE (rig.engine.shadowPairs.empty());
    EXPECT_TRUE (rig.engine.activeShadowPairs.empty());

    rig.runSilence();
    EXPECT_EQ (rig.engine.playbackPhase.load(), TrialPhase::idle);
    expectAll (rig.left, mainDc);
}

TEST (ShadowChain, CloneFailureDuringTheTrialLetsTheLoopGo)
{
    LoopRig rig;
    runUntilPhase (rig, TrialPhase::trial);

    auto mono = testing_support::makeSlot (rig.engine, testing_support::scanFixture (rig.engine, "Orlenza Test Mono"));
    loseModule (*mono);
    testing_support::appendToChain (rig.engine, mono);

    EXPECT_EQ (rig.engine.rebuildShadowChain (false), juce::StringArray ("Orlenza Test Mono"));
    EXPECT_FALSE (rig.engine.playing.load());

    // The tail keeps the clone that carried the voice, then the whole chain takes over.
    rig.runSilence();
    EXPECT_EQ (rig.engine.playbackPhase.load(), TrialPhase::tail);
    expectAll (rig.left, rig.cloneDc);
    runUntilPhase (rig, TrialPhase::idle);
    rig.runSilence();
    expectAll (rig.left, rig.mainDc);
}

// A plug-in that throws, in the chain under edit or in its clone, is switched off for both;
// the states go on as in any block and the cloned chain is let go of after the tail.
TEST (ShadowChain, ThrowingPlugInOrCloneLetsTheStatesGoOn)
{
    for (const auto cloneThrows : { true, false })
    {
        SCOPED_TRACE (cloneThrows ? "the clone throws" : "the source throws");
        LoopRig rig;
        runUntilPhase (rig, TrialPhase::trial);

        const auto source = rig.engine.shadowPairs.front().source;
        const auto clone = rig.engine.shadowPairs.front().clone;
        testing_support::setParameter (*(cloneThrows ? clone : source)->instance, "fault", 1.0f);

        // The clone carries the voice and the source plays the take: both run in the trial.
        rig.runSilence();
        EXPECT_TRUE (source->failed.load());
        EXPECT_FALSE (source->isSwitchedOn());
        EXPECT_EQ (rig.engine.playbackPhase.load(), TrialPhase::trial);

        rig.runSilence();
        expectAll (rig.left, 0.0f);

        rig.engine.stopLoop();
        runUntilPhase (rig, TrialPhase::idle);
        rig.engine.releaseShadowChain();
        EXPECT_TRUE (rig.engine.activeShadowPairs.empty());
        EXPECT_TRUE (rig.engine.shadowPairs.empty());
        EXPECT_EQ (rig.engine.takeNewFailures(), juce::StringArray ("Orlenza Test Gain"));
    }
}

TEST (ShadowChain, WhileTheTakeLoopsTheCableAndTheMonitorAreEachSilencedForTheirOwnNonFiniteSamples)
{
    // The clone carries the live voice to the cable, the source plays the take to the monitor.
    struct Case { const char* what; bool cloneSpoils; float fault; };
    const Case cases[] = { { "the clone gives a NaN", true, 2.0f }, { "the source gives an infinity", false, 3.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LoopRig rig;
        runUntilPhase (rig, TrialPhase::trial);

        const auto& pair = rig.engine.shadowPairs.front();
        testing_support::setParameter (*(c.cloneSpoils ? pair.clone : pair.source)->instance, "fault", c.fault);
        rig.runSilence();

        ASSERT_EQ (rig.monitorLeft.size(), rig.left.size());
        expectAll (c.cloneSpoils ? rig.left : rig.monitorLeft, 0.0f);
        expectAll (c.cloneSpoils ? rig.right : rig.monitorRight, 0.0f);

        // The other output goes on.
        if (c.cloneSpoils)
            EXPECT_GT (rig.monitorLeft.back(), rig.mainDc);
        else
            expectAll (rig.left, rig.cloneDc);

        EXPECT_FALSE (pair.source->failed.load());
        EXPECT_EQ (rig.engine.playbackPhase.load(), TrialPhase::trial);
    }
}
