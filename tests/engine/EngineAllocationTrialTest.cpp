// The audio threads allocate nothing while a take is recorded and looped: the engine's block
// through every trial state, and the monitor output's pull beside it.

#include "EngineAllocationFixture.h"
#include "TrialTestSupport.h"

#include <thread>
#include "engine/TrialPhase.h"

namespace
{
constexpr int trialBlockSize = 256;

/** Runs blocks on a thread of its own, each followed by a monitor block, until extraBlocks
    have passed in the given state. Returns what was allocated on that thread after the first
    uncountedBlocks: a plug-in instance allocates in its very first block, which is no steady
    state.
*/
std::size_t allocationsUntil (AudioEngine& engine, int phase, int extraBlocks, int uncountedBlocks = 0)
{
    std::vector<float> input (trialBlockSize), left (trialBlockSize), right (trialBlockSize),
                       monitorLeft (trialBlockSize), monitorRight (trialBlockSize);
    AllocationCounter::reset();

    std::thread audio ([&]
    {
        float* monitorOut[] = { monitorLeft.data(), monitorRight.data() };

        for (int block = 0, after = 0; after < extraBlocks && block < 100000; ++block)
        {
            AllocationCounter::countThisThread (block >= uncountedBlocks);

            for (int i = 0; i < trialBlockSize; ++i)
                input[(size_t) i] = 0.3f * std::sin ((float) (block * trialBlockSize + i) * 0.05f);

            testing_support::runBlock (engine, input.data(), left.data(), right.data(), trialBlockSize);
            engine.monitorCallback.audioDeviceIOCallbackWithContext (nullptr, 0, monitorOut, 2, trialBlockSize, {});

            if (engine.playbackPhase.load() == phase)
                ++after;
        }
    });

    audio.join();
    return AllocationCounter::count();
}
}

TEST_F (EngineAllocation, TrialRecordingLoopAndTailAllocateNothing)
{
    trial_support::TrialRig rig (engine);
    rig.startDevice (48000.0, trialBlockSize);

    // The zam effects allocate nothing in their own blocks (the framework-made test plug-ins
    // do), so whatever is counted here is the engine's.
    std::vector<std::shared_ptr<PluginSlot>> chain;

    for (auto zam : { "ZamComp", "ZamEQ2" })
        chain.push_back (testing_support::makeSlot (engine, testing_support::scanZam (engine, zam)));

    engine.setChain (chain);
    engine.monitorOn = true;
    engine.spectrumSource = 1;

    trial_support::FakeDevice headphones (48000.0, trialBlockSize);
    engine.monitorCallback.audioDeviceAboutToStart (&headphones);

    engine.startRecording();
    EXPECT_EQ (allocationsUntil (engine, TrialPhase::idle, 100, 1), 0u) << "recording";
    engine.stopRecording();
    ASSERT_EQ (engine.takeLength.load(), 100 * trialBlockSize);

    ASSERT_TRUE (engine.startLoop().isEmpty());
    EXPECT_EQ (allocationsUntil (engine, TrialPhase::trial, 300, 1), 0u) << "warm-up, fade and the loop, wrapping the take";

    engine.playDry = true;
    EXPECT_EQ (allocationsUntil (engine, TrialPhase::trial, 20), 0u) << "the dry loop";

    engine.stopLoop();
    EXPECT_EQ (allocationsUntil (engine, TrialPhase::idle, 20), 0u) << "tail and fade back";
    EXPECT_EQ (engine.playbackPhase.load(), TrialPhase::idle);
}
