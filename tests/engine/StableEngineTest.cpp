#include "StableFakes.h"

#include "support/TestSupport.h"

#include <cmath>
#include <functional>

// The application's engine on stable mode, over simulated devices on real threads: the
// microphone's voice reaches the cable through the engine, on the cable's thread and clock.
TEST (StableDevice, EngineRunsOnStableModeOverSimulatedDevices)
{
    testing_support::useSimulatedAudio();
    SimulatedAudio::setClockOffsetPpm (SimulatedAudio::microphoneName, 120.0);

    std::atomic<juce::int64> cableSamples { 0 };
    std::atomic<float> cablePeak { 0.0f };
    SimulatedAudio::setOutputTap (SimulatedAudio::cableInputName, [&] (const float* const* channels, int numChannels, int n)
    {
        auto peak = cablePeak.load();

        for (int ch = 0; ch < numChannels; ++ch)
            peak = juce::jmax (peak, juce::FloatVectorOperations::findMaximum (channels[ch], n),
                               -juce::FloatVectorOperations::findMinimum (channels[ch], n));

        cablePeak = peak;
        cableSamples += n;
    });

    {
        AudioEngine engine;
        auto& manager = engine.deviceManager;
        ASSERT_EQ (stable_fakes::openStableMode (manager), "");

        auto* device = dynamic_cast<StableDevice*> (manager.getCurrentAudioDevice());
        ASSERT_NE (device, nullptr);
        ASSERT_TRUE (device->isPlaying());

        manager.addAudioCallback (&engine);
        // Three seconds of sound reach the cable in about three seconds.
        const auto tapStart = cableSamples.load();
        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_TRUE (testing_support::pumpUntil (20000, [&] { return cableSamples.load() - tapStart >= 3 * 48000; }));
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

        const auto played = cableSamples.load() - tapStart;
        EXPECT_NEAR ((double) played / seconds, 48000.0, 0.1 * 48000.0) << played << " samples in " << seconds << " s";
        EXPECT_GT (cablePeak.load(), 0.05f);
        EXPECT_GT (engine.inputLevel.load(), 0.0f);
        EXPECT_GT (engine.outputLevelLeft.load(), 0.0f);
        EXPECT_EQ (engine.sampleRate.load(), 48000.0);
        EXPECT_EQ (engine.blockSize.load(), 480);

        const auto figures = manager.getStableFigures();
        EXPECT_TRUE (figures.running);
        EXPECT_EQ (figures.targetSamples, DriftReader::setPoint (1200, 480, 480));
        // Real threads on a busy machine wake late now and then: the level is only held near
        // its target, here within 50 ms.
        EXPECT_LE (std::abs (figures.fillSamples - figures.targetSamples), 2400);
        EXPECT_LE (std::abs (figures.driftPpm), 500.0f);
        EXPECT_EQ (figures.underruns, device->underruns.load());
        EXPECT_EQ (figures.overflows, device->overflows.load());
        EXPECT_EQ (device->getXRunCount(), device->underruns.load() + device->overflows.load());
        EXPECT_EQ (device->getInputLatencyInSamples(),
                   480 + juce::jmax (0, device->fillSamples.load() - 480) + DriftReader::resamplerLatency
                       + juce::roundToInt (device->inputClock.getHandOverDelay() * 48000.0));

        manager.closeAudioDevice();
        EXPECT_FALSE (manager.getStableFigures().running);
    }

    SimulatedAudio::reset();
}

// The same on real threads, with the levels moved far from the set point: the microphone hands
// over a backlog half a second in, and the margin is raised and lowered from the message
// thread, which reads the figures meanwhile. The cut, the refill and the fades run on the
// audio threads beside the message thread.
TEST (StableDevice, ALevelMovedFarOnRealThreadsComesBack)
{
    testing_support::useSimulatedAudio();
    SimulatedAudio::setStartBacklog (SimulatedAudio::microphoneName, 0.1, 0.5);

    {
        AudioEngine engine;
        auto& manager = engine.deviceManager;
        manager.setStableMarginMs (2);
        ASSERT_EQ (stable_fakes::openStableMode (manager), "");
        manager.addAudioCallback (&engine);

        // Lets the level settle for at least a while, and on until the figures show what is
        // waited for, the device running all along.
        const auto watch = [&manager] (int atLeastMs, const std::function<bool (const StableDeviceFigures&)>& done)
        {
            const auto start = juce::Time::getMillisecondCounter();

            return testing_support::pumpUntil (20000, [&]
            {
                const auto figures = manager.getStableFigures();
                EXPECT_TRUE (figures.running);
                return ! figures.running || (juce::Time::getMillisecondCounter() - start >= (juce::uint32) atLeastMs && done (figures));
            });
        };

        watch (2000, [] (const StableDeviceFigures& f) { return f.overflows >= 1; });
        EXPECT_GE (manager.getStableFigures().overflows, 1) << "the backlog is cut";

        manager.setStableMarginMs (20);
        watch (1500, [] (const StableDeviceFigures& f) { return f.underruns >= 1; });
        EXPECT_GE (manager.getStableFigures().underruns, 1) << "the shortfall is refilled";

        const auto overflowsBefore = manager.getStableFigures().overflows;
        manager.setStableMarginMs (2);
        watch (1500, [overflowsBefore] (const StableDeviceFigures& f)
        {
            return f.overflows > overflowsBefore && std::abs (f.fillSamples - f.targetSamples) <= 2400;
        });

        const auto figures = manager.getStableFigures();
        EXPECT_GT (figures.overflows, overflowsBefore) << "the excess is cut";
        EXPECT_EQ (figures.targetSamples, DriftReader::setPoint (480 + 480 + 96, 480, 480));
        // Late wakes of a busy machine aside, the level is back near the set point.
        EXPECT_LE (std::abs (figures.fillSamples - figures.targetSamples), 2400);
        manager.closeAudioDevice();
    }

    SimulatedAudio::reset();
}
