// The latency the program shows against the delay that a click really takes from the
// simulated microphone to the cable, through the engine, on the virtual clock.

#include "StableFakes.h"

#include "engine/AudioEngine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct LatencyCase
{
    const char* what;
    bool stable;
    int block, marginMs;
    double micPpm;
};

void PrintTo (const LatencyCase& c, std::ostream* os) { *os << c.what; }

// About a quarter of a second, so that the clicks fall at every place of the blocks.
constexpr int clickPeriod = 12007;
constexpr double rate = 48000.0;
constexpr double runSeconds = 12.0;
constexpr double settleSeconds = 3.0;

class StableLatency : public ::testing::TestWithParam<LatencyCase> {};

TEST_P (StableLatency, TheFigureIsTheDelayOfAClickFromTheMicrophoneToTheCable)
{
    const auto c = GetParam();
    testing_support::useSimulatedAudio();
    SimulatedAudio::setVirtualClock (true);
    SimulatedAudio::setClockOffsetPpm (SimulatedAudio::microphoneName, c.micPpm);
    SimulatedAudio::setClickSignal (clickPeriod);

    // What the cable plays, from its start on.
    std::vector<float> cable;
    cable.reserve ((size_t) (rate * (runSeconds + 1.0)));
    SimulatedAudio::setOutputTap (SimulatedAudio::cableInputName, [&] (const float* const* channels, int, int n)
    {
        cable.insert (cable.end(), channels[0], channels[0] + n);
    });

    double figureMs = 0.0;
    std::vector<double> delaysMs;

    {
        AudioEngine engine;
        engine.deviceManager.setStableMarginMs (c.marginMs);
        const auto start = SimulatedAudio::getVirtualTime();
        ASSERT_EQ (stable_fakes::openSimulatedVoice (engine.deviceManager,
                                                     c.stable ? stableTypeName : PlatformAudio::sharedTypeName,
                                                     rate, c.block), "");
        engine.deviceManager.addAudioCallback (&engine);
        SimulatedAudio::advance (runSeconds);
        figureMs = engine.getLatencyMs();
        engine.deviceManager.closeAudioDevice();

        // A cable block goes out as its callback returns, a block after its first sample's
        // place; a microphone sample is taken at its own place on the microphone's clock.
        const auto micRate = rate * (1.0 + c.micPpm * 1.0e-6);

        for (size_t j = 1; j + 1 < cable.size(); ++j)
        {
            const auto x = std::abs (cable[j]);

            if (x < 0.1f || x < std::abs (cable[j - 1]) || x <= std::abs (cable[j + 1]))
                continue;

            const auto played = start + ((double) j + c.block) / rate;
            const auto click = std::floor ((played - start) * micRate / clickPeriod) * clickPeriod;
            const auto taken = start + click / micRate;

            if (played - start > settleSeconds)
                delaysMs.push_back ((played - taken) * 1000.0);
        }
    }

    SimulatedAudio::reset();

    ASSERT_GT (delaysMs.size(), 30u);

    for (auto delay : delaysMs)
        ASSERT_NEAR (delay, figureMs, 2.0) << "shown " << figureMs << " ms";

    std::cout << c.what << ": shown " << figureMs << " ms, measured " << delaysMs.front() << " ... "
              << delaysMs.back() << " ms\n";
}

INSTANTIATE_TEST_SUITE_P (
    Settings, StableLatency,
    ::testing::Values (LatencyCase { "stable mode, 480 samples, margin 5 ms", true, 480, 5, 0.0 },
                       LatencyCase { "stable mode, 480 samples, margin 20 ms", true, 480, 20, 0.0 },
                       LatencyCase { "stable mode, 256 samples, margin 5 ms", true, 256, 5, 0.0 },
                       LatencyCase { "stable mode, 480 samples, margin 5 ms, microphone +400 ppm", true, 480, 5, 400.0 },
                       LatencyCase { "stable mode, 480 samples, margin 2 ms, microphone -400 ppm", true, 480, 2, -400.0 },
                       LatencyCase { "one shared device, 480 samples", false, 480, 5, 0.0 }));
}
