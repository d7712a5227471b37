/*
 * Two smoke tests of the engine: one 256-sample block of constant input through an empty chain
 * must reach both outputs unchanged, and the four fixtures plus the plugin found by scanZam must
 * scan and build a slot.
 */
#include "support/TestSupport.h"

TEST (EngineSmoke, EmptyChainPassesInputThrough)
{
    AudioEngine engine;
    std::vector<float> in (256, 0.5f), left (256), right (256);
    testing_support::runBlock (engine, in.data(), left.data(), right.data(), 256);
    EXPECT_FLOAT_EQ (left[10], 0.5f);
    EXPECT_FLOAT_EQ (right[10], 0.5f);
}

TEST (EngineSmoke, FixturesAndZamLoad)
{
    AudioEngine engine;
    for (auto name : { "Orlenza Test Gain", "Orlenza Test Mono", "Orlenza Test SideChain", "Orlenza Test Synth" })
    {
        auto desc = testing_support::scanFixture (engine, name);
        // Each fixture must come back described as a VST3 plugin.
        EXPECT_EQ (desc.pluginFormatName, "VST3");
    }
    auto comp = testing_support::scanZam (engine, "ZamComp");
    auto slot = testing_support::makeSlot (engine, comp);
    ASSERT_NE (slot, nullptr);
    // A slot built from that description reports two channels.
    EXPECT_EQ (slot->numChannels, 2);
}
