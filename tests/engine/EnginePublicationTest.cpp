// Chains published while blocks run on another thread.

#include "support/TestSupport.h"

#include <thread>

using namespace testing_support;

// The message thread edits the chain at random while another thread runs blocks. Every plug-in
// instance created must be destroyed, and none of them off the message thread.
TEST (EnginePublication, SwappingChainsUnderRunningBlocksIsSafeAndFreesPlugInsOnTheMessageThread)
{
    // The fixture counters persist across tests, so only differences from these starting values
    // are checked.
    auto& counters = fixtureCounters();
    const auto createdBefore = counters.created.load();
    const auto destroyedBefore = counters.destroyed.load();

    {
        AudioEngine engine;
        const auto gain = scanFixture (engine, "Orlenza Test Gain");
        const auto mono = scanFixture (engine, "Orlenza Test Mono");
        const auto comp = scanZam (engine, "ZamComp");

        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 };

        std::thread audio ([&]
        {
            std::vector<float> in (128, 0.2f), left (128), right (128);

            while (running)
            {
                runBlock (engine, in.data(), left.data(), right.data(), 128);
                ++blocks;
            }
        });

        // A fixed seed makes the same sequence of 60 edits run every time.
        juce::Random random (1234);

        for (int round = 0; round < 60; ++round)
        {
            switch (random.nextInt (4))
            {
                case 0:
                {
                    // Append one.
                    auto copy = engine.slots;
                    // The edit works on a copy, because setChain takes the vector it is given.
                    copy.push_back (makeSlot (engine, random.nextBool() ? gain : mono));
                    engine.setChain (copy);
                    break;
                }
                case 1:
                {
                    // Erase one.
                    auto copy = engine.slots;

                    if (! copy.empty())
                        copy.erase (copy.begin() + random.nextInt ((int) copy.size()));

                    engine.setChain (copy);
                    break;
                }
                case 2:
                {
                    // The minimum of 1 keeps nextInt's range valid when the chain is empty; the
                    // resulting out-of-range move changes nothing.
                    const auto size = juce::jmax (1, (int) engine.slots.size());
                    engine.moveSlot (random.nextInt (size), random.nextInt (size));
                    break;
                }
                default:
                {
                    // Replace the whole chain from its XML form, with an effect of another maker.
                    juce::XmlElement parent ("PLUGINS");
                    engine.saveChainToXml (parent);
                    // The extra SLOT has only a PLUGIN child; missing bypass and state attributes
                    // are tolerated and load.
                    auto* extra = parent.createNewChildElement ("SLOT");
                    extra->addChildElement (comp.createXml().release());
                    EXPECT_TRUE (engine.loadChainFromXml (parent).isEmpty());
                    break;
                }
            }

            // Every eighth round flips bypass flags directly while blocks are running.
            if (round % 8 == 0)
                for (auto& slot : engine.slots)
                    slot->bypassed = random.nextBool();
        }

        // Let the audio thread see the last chain for a while.
        const auto seen = blocks.load();
        while (blocks.load() < seen + 50)
            std::this_thread::yield();

        running = false;
        audio.join();

        EXPECT_GT (blocks.load(), 100);
        // After the last edit, the published chain must be the message thread's list.
        EXPECT_EQ (engine.slots, engine.activeSlots);
    }

    EXPECT_GT (counters.created.load(), createdBefore);
    // Every instance created during the test was destroyed once the engine went out of scope.
    EXPECT_EQ (counters.created.load() - createdBefore, counters.destroyed.load() - destroyedBefore);
    EXPECT_EQ (counters.destroyedOffMessageThread.load(), 0);
}
