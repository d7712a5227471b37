// The engine as the callback of a real device manager and device: the simulated microphone
// and cable of the shared type, on their own threads.

#include "StableFakes.h"
#include "support/TestSupport.h"

using namespace testing_support;

TEST (EngineDevice, DeviceStartPreparesTheChainAndTheVoiceReachesTheCableProcessed)
{
    testing_support::useSimulatedAudio();
    SimulatedAudio::setSineSignal (440.0);

    std::atomic<float> cablePeak { 0.0f };
    std::atomic<int> cableBlocks { 0 };
    SimulatedAudio::setOutputTap (SimulatedAudio::cableInputName, [&] (const float* const* channels, int numChannels, int n)
    {
        if (numChannels > 1 && channels[1] != nullptr)
            cablePeak = juce::jmax (cablePeak.load(), juce::FloatVectorOperations::findMaximum (channels[1], n));

        ++cableBlocks;
    });

    {
        AudioEngine engine;
        std::vector<std::shared_ptr<PluginSlot>> chain { makeSlot (engine, scanFixture (engine, "Orlenza Test Gain")) };
        setParameter (*chain[0]->instance, "gain", -6.0f);
        engine.setChain (chain);

        // Before any device the chain is prepared for the engine's defaults.
        EXPECT_EQ (engine.slots[0]->instance->getSampleRate(), 48000.0);
        EXPECT_EQ (engine.slots[0]->instance->getBlockSize(), 256);

        engine.deviceManager.addAudioCallback (&engine);
        ASSERT_EQ (stable_fakes::openSimulatedVoice (engine.deviceManager, PlatformAudio::sharedTypeName, 44100.0, 441), "");
        ASSERT_NE (engine.deviceManager.getCurrentAudioDevice(), nullptr);

        const auto starts = engine.deviceStartCount.load();
        EXPECT_GE (starts, 1);
        EXPECT_EQ (engine.sampleRate.load(), 44100.0);
        EXPECT_EQ (engine.blockSize.load(), 441);
        EXPECT_EQ (engine.slots[0]->instance->getSampleRate(), 44100.0);
        EXPECT_EQ (engine.slots[0]->instance->getBlockSize(), 441);
        EXPECT_EQ (engine.workBuffer.getNumSamples(), 882);

        EXPECT_TRUE (pumpUntil (20000, [&] { return cableBlocks.load() > 50; }));
        // The sine at half of full scale, through the plug-in's -6 dB, on both channels.
        EXPECT_NEAR (cablePeak.load(), 0.5f * juce::Decibels::decibelsToGain (-6.0f), 0.02f);
        // Each block holds a whole period: the held peak stays between 0.9 × 0.5 and 0.5.
        EXPECT_NEAR (engine.inputLevel.load(), 0.475f, 0.03f);
        EXPECT_GT (engine.slots[0]->load.load(), 0.0f);
        EXPECT_TRUE (std::isfinite (engine.cpuLoad.load()));
        // The microphone's block: the simulated cable plays a block as its callback returns.
        EXPECT_NEAR (engine.getLatencyMs(), 441.0 * 1000.0 / 44100.0, 1.0e-9);

        // A restart at another rate prepares the chain again and has the monitor's reader empty
        // its FIFO.
        engine.monitorOn = true;
        EXPECT_TRUE (pumpUntil (10000, [&] { return engine.monitorFifo.getNumReady() > 0; }));
        engine.deviceManager.closeAudioDevice();
        EXPECT_GT (engine.monitorFifo.getNumReady(), 0);
        engine.monitorFifoResetPending = false;
        ASSERT_EQ (stable_fakes::openSimulatedVoice (engine.deviceManager, PlatformAudio::sharedTypeName, 48000.0, 480), "");
        EXPECT_GT (engine.deviceStartCount.load(), starts);
        EXPECT_EQ (engine.slots[0]->instance->getSampleRate(), 48000.0);
        EXPECT_EQ (engine.slots[0]->instance->getBlockSize(), 480);
        EXPECT_TRUE (engine.monitorFifoResetPending.load());
    }

    SimulatedAudio::reset();
}

// The audio thread switches a throwing plug-in off while the message thread names it and
// switches it on again.
TEST (EngineDevice, ThrowingPlugInOnARunningDeviceIsNamedOnceAndTriedAgainWhenSwitchedOn)
{
    SimulatedAudio::reset();
    SimulatedAudio::setForced (true);
    SimulatedAudio::setSineSignal (440.0);

    std::atomic<float> cablePeak { 0.0f };
    std::atomic<int> cableBlocks { 0 };
    SimulatedAudio::setOutputTap (SimulatedAudio::cableInputName, [&] (const float* const* channels, int numChannels, int n)
    {
        if (numChannels > 0 && channels[0] != nullptr)
            cablePeak = juce::jmax (cablePeak.load(), juce::FloatVectorOperations::findMaximum (channels[0], n));

        ++cableBlocks;
    });

    {
        AudioEngine engine;
        appendToChain (engine, makeSlot (engine, scanFixture (engine, "Orlenza Test Gain")));
        auto& slot = *engine.slots[0];
        setParameter (*slot.instance, "fault", 1.0f);

        engine.deviceManager.addAudioCallback (&engine);
        ASSERT_EQ (stable_fakes::openSimulatedVoice (engine.deviceManager, PlatformAudio::sharedTypeName, 48000.0, 480), "");

        const auto waitFor = [] (const std::function<bool()>& condition) { return pumpUntil (2000, condition); };

        // Lets the device play n more blocks, the message loop running meanwhile.
        const auto playBlocks = [&cableBlocks] (int n)
        {
            const auto from = cableBlocks.load();
            return pumpUntil (10000, [&] { return cableBlocks.load() >= from + n; });
        };

        for (int round = 0; round < 3; ++round)
        {
            ASSERT_TRUE (waitFor ([&] { return slot.failed.load(); })) << round;
            EXPECT_EQ (engine.takeNewFailures(), juce::StringArray ("Orlenza Test Gain")) << round;

            // The chain plays on without it.
            cablePeak = 0.0f;
            EXPECT_TRUE (waitFor ([&] { return cablePeak.load() > 0.4f; })) << round;
            EXPECT_TRUE (engine.takeNewFailures().isEmpty()) << round;

            slot.setSwitchedOn (true);
        }

        // Mended (the plug-in hears of it with its next block, which may still throw), then
        // switched on: it stays on.
        setParameter (*slot.instance, "fault", 0.0f);
        EXPECT_TRUE (playBlocks (10));
        slot.setSwitchedOn (true);
        EXPECT_TRUE (playBlocks (30));
        EXPECT_FALSE (slot.failed.load());
        EXPECT_TRUE (engine.takeNewFailures().isEmpty());
    }

    SimulatedAudio::reset();
}
