// The audio thread allocates nothing in steady state.

#include "EngineAllocationFixture.h"

#include <thread>

using namespace testing_support;

namespace
{
/** Runs blocks on a thread of its own, as a device would, counting that thread's allocations
    after the warm-up blocks.
*/
std::size_t allocationsOverBlocks (AudioEngine& engine, int blockSize, int warmUpBlocks, int countedBlocks)
{
    std::vector<float> input ((size_t) blockSize), left ((size_t) blockSize), right ((size_t) blockSize);

    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.3f * std::sin ((float) i * 0.05f);

    AllocationCounter::reset();

    std::thread audio ([&]
    {
        for (int i = 0; i < warmUpBlocks; ++i)
            runBlock (engine, input.data(), left.data(), right.data(), blockSize);

        const AllocationCounter::Scope counting;

        for (int i = 0; i < countedBlocks; ++i)
            runBlock (engine, input.data(), left.data(), right.data(), blockSize);
    });

    audio.join();
    return AllocationCounter::count();
}

/** What the switched-on plug-ins of the chain allocate by themselves over the same number of
    blocks, called directly on a thread of their own: the framework's plug-in wrapper, for one,
    allocates in every block. That share is the plug-ins' own, not the engine's.
*/
std::size_t plugInsOwnAllocations (AudioEngine& engine, int blockSize, int blocks)
{
    juce::AudioBuffer<float> buffer (AudioEngine::maxWorkChannels, blockSize);
    juce::MidiBuffer midi;
    buffer.clear();
    AllocationCounter::reset();

    std::thread audio ([&]
    {
        const AllocationCounter::Scope counting;

        for (auto& slot : engine.activeSlots)
        {
            if (slot->bypassed.load() || engine.bypassAll.load())
                continue;

            for (int i = 0; i < blocks; ++i)
            {
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), slot->numChannels, blockSize);
                slot->instance->processBlock (view, midi);
            }
        }
    });

    audio.join();
    return AllocationCounter::count();
}
}

TEST_F (EngineAllocation, CounterSeesAnAllocationOnTheAudioThread)
{
    // A block longer than the buffers is the one case the block itself allocates.
    const auto longer = engine.workBuffer.getNumSamples() * 2;
    EXPECT_GT (allocationsOverBlocks (engine, longer, 0, 1), 0u);
}

TEST_F (EngineAllocation, SteadyStateWithAChainOfPlugInsAllocatesNothing)
{
    std::vector<std::shared_ptr<PluginSlot>> chain;

    for (auto fixture : { "Orlenza Test Gain", "Orlenza Test Mono", "Orlenza Test SideChain" })
        chain.push_back (makeSlot (engine, scanFixture (engine, fixture)));

    for (auto zam : { "ZamComp", "ZamEQ2", "ZamGate" })
        chain.push_back (makeSlot (engine, scanZam (engine, zam)));

    chain[1]->bypassed = true;
    engine.setChain (chain);
    engine.monitorOn = true;
    engine.spectrumSource = 1;

    const auto total = allocationsOverBlocks (engine, 256, 20, 2000);
    EXPECT_EQ (total, plugInsOwnAllocations (engine, 256, 2000));

    // With everything off no plug-in runs, and nothing at all is allocated.
    engine.bypassAll = true;
    engine.spectrumSource = 0;
    EXPECT_EQ (allocationsOverBlocks (engine, 256, 2, 200), 0u);
}

TEST_F (EngineAllocation, EmptyChainAndOddBlockSizesAllocateNothing)
{
    for (const auto size : { 1, 17, 255, 256, 480, 511 })
        EXPECT_EQ (allocationsOverBlocks (engine, size, 2, 100), 0u) << size;
}

TEST_F (EngineAllocation, SilencingBlocksThatAreNotAllNumbersAllocatesNothing)
{
    for (const auto fault : { 2.0f, 3.0f })
    {
        auto slot = makeSlot (engine, scanFixture (engine, "Orlenza Test Gain"));
        setParameter (*slot->instance, "fault", fault);
        std::vector<std::shared_ptr<PluginSlot>> chain { slot };
        engine.setChain (chain);
        engine.monitorOn = true;
        engine.spectrumSource = 1;

        const auto total = allocationsOverBlocks (engine, 256, 20, 500);
        EXPECT_EQ (total, plugInsOwnAllocations (engine, 256, 500)) << fault;

        // And the blocks counted were the silenced kind.
        std::vector<float> input (256, 0.5f), left (256, 1.0f), right (256, 1.0f);
        runBlock (engine, input.data(), left.data(), right.data(), 256);
        EXPECT_EQ (right.back(), 0.0f) << fault;
        EXPECT_EQ (left.front(), 0.0f) << fault;
    }
}
