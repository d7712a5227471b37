// The load figures while blocks run on another thread: a reset of the peak from the interface.

#include "support/TestSupport.h"

#include <cmath>
#include <limits>
#include <thread>

using namespace testing_support;

TEST (EngineLoadFigures, AResetOfThePeakIsNeverUndoneByABlockEndingAtTheSameMoment)
{
    AudioEngine engine;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    // Blocks back to back: each one's end reads and writes the peak while the resets come.
    std::thread audio ([&]
    {
        std::vector<float> in (256, 0.2f), left (256), right (256);

        while (running)
        {
            runBlock (engine, in.data(), left.data(), right.data(), 256);
            ++blocks;
        }
    });

    const auto waitForBlocks = [&] (int count)
    {
        const auto target = blocks.load() + count;
        const auto end = juce::Time::getMillisecondCounter() + 10000;

        while (blocks.load() < target && running)
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            std::this_thread::yield();
        }

        return true;
    };

    // A peak that never falls by itself marks the rounds in which a block's end put back the
    // peak from before the reset. Tried for a bounded time: on one core a round takes the
    // audio thread's whole turn.
    constexpr auto unfalling = std::numeric_limits<float>::infinity();
    const auto end = juce::Time::getMillisecondCounter() + 3000;
    int rounds = 0, lost = 0;

    for (int i = 0; i < 20000 && juce::Time::getMillisecondCounter() < end; ++i)
    {
        // Seen by the next block; a block that ends meanwhile may overwrite it, and then the
        // round proves nothing and is not counted.
        engine.cpuPeak = unfalling;

        if (! waitForBlocks (1))
            break;

        if (! std::isinf (engine.cpuPeak.load()))
            continue;

        engine.resetCpuPeak();

        // The block running at the reset ends, then a whole block after it.
        if (! waitForBlocks (2))
            break;

        ++rounds;
        lost += std::isinf (engine.cpuPeak.load()) ? 1 : 0;
    }

    running = false;
    audio.join();

    EXPECT_GT (rounds, 100) << "resets tried against a peak from before";
    EXPECT_EQ (lost, 0) << "resets lost in " << rounds;
}
