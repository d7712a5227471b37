// Twenty simulated minutes of the engine on stable mode between the simulated microphone and
// cable, with the monitor on simulated headphones of a clock of their own, and a trial
// recorded and looped in the middle. Runs on the virtual clock.

#include "CorrectionFigures.h"
#include "StableFakes.h"

#include "engine/StableDeviceManager.h"
#include "platform/PlatformAudio.h"
#include "platform/SimulatedAudio.h"
#include "support/TestSupport.h"

#include <cmath>
#include <map>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 480;
constexpr double liveHz = 1500.0;  // the live voice
constexpr double takeHz = 500.0;   // the voice while the take is recorded

/** The monitor callback as the monitor device sees it, watched from outside: whether it ever
    primes again once it has primed (an underrun), and whether the fill it meets exceeds the
    discard threshold (an overflow). Neither is counted by the callback itself.
*/
struct MonitorProbe : juce::AudioIODeviceCallback
{
    explicit MonitorProbe (AudioEngine& e) : engine (e) {}

    void audioDeviceIOCallbackWithContext (const float* const* ins, int numIns, float* const* outs, int numOuts,
                                           int n, const juce::AudioIODeviceCallbackContext& context) override
    {
        auto& monitor = engine.monitorCallback;
        const auto wasPriming = monitor.reader.isPriming();
        const auto fill = engine.monitorFifo.getNumReady();
        const auto m = juce::jmin (n, monitor.reader.getScratch().getNumSamples());
        const auto engineBlock = engine.blockSize.load();
        const auto target = engineBlock + m + (int) (engine.deviceManager.getStableMarginMs() * rate / 1000.0);
        const auto threshold = target + 4 * (m + engineBlock) + (int) (0.05 * rate);

        monitor.audioDeviceIOCallbackWithContext (ins, numIns, outs, numOuts, n, context);
        ++blocks;

        if (wasPriming)
            return;

        primed = true;
        underruns += monitor.reader.isPriming() ? 1 : 0;
        overflows += fill > threshold ? 1 : 0;
        maxDeviation = juce::jmax (maxDeviation, std::abs (fill - target));
        correction.add (SimulatedAudio::getVirtualTime(), (monitor.ratio - 1.0) * 1.0e6);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override { engine.monitorCallback.audioDeviceAboutToStart (device); }
    void audioDeviceStopped() override { engine.monitorCallback.audioDeviceStopped(); }

    AudioEngine& engine;
    bool primed = false;
    int blocks = 0, underruns = 0, overflows = 0, maxDeviation = 0;
    stable_fakes::CorrectionFigures correction;
};

/** What a stretch of time should carry: a sine of this frequency plus the DC mark of the
    test gain that processed it.
*/
struct Expectation
{
    double from, to;
    double hz;
    float dc;
};

/** Checks every block an output plays against the expectation of its time. A block must be
    a clean sine of the expected frequency over the expected DC; the loop's seam and the
    resampler's slow phase drift may spoil the fit of a rare block, which is only counted.
*/
struct ContentCheck
{
    void operator() (const float* const* channels, int numChannels, int n)
    {
        const auto now = SimulatedAudio::getVirtualTime();
        const Expectation* expected = nullptr;

        for (auto& e : expectations)
            if (now >= e.from && now < e.to)
                expected = &e;

        if (expected == nullptr || numChannels < 2)
            return;

        ++checked;
        const auto* x = channels[0];

        for (int i = 0; i < n; ++i)
            if (channels[1][i] != x[i])
                ++unequalChannels;

        // Least squares of dc + a cos + b sin; the block holds whole cycles of both sines.
        const auto& [cosine, sine] = wavesFor (expected->hz, n);
        double mean = 0.0, a = 0.0, b = 0.0;

        for (int i = 0; i < n; ++i)
        {
            mean += x[i];
            a += x[i] * cosine[(size_t) i];
            b += x[i] * sine[(size_t) i];
        }

        mean /= n;
        a *= 2.0 / n;
        b *= 2.0 / n;

        double residual = 0.0;

        for (int i = 0; i < n; ++i)
        {
            const auto r = x[i] - (mean + a * cosine[(size_t) i] + b * sine[(size_t) i]);
            residual += r * r;
        }

        if (std::sqrt (residual / n) > 0.02 || std::hypot (a, b) < 0.4)
        {
            ++unclear;
            return;
        }

        if (std::abs (mean - expected->dc) > dcTolerance)
        {
            if (wrong++ == 0)
                firstWrong = juce::String (now, 3) + " s: dc " + juce::String (mean, 5) + ", expected " + juce::String (expected->dc, 5);
        }
    }

    using Waves = std::pair<std::vector<double>, std::vector<double>>;

    const Waves& wavesFor (double hz, int n)
    {
        auto& waves = tables[hz];

        if ((int) waves.first.size() != n)
        {
            waves.first.resize ((size_t) n);
            waves.second.resize ((size_t) n);

            for (int i = 0; i < n; ++i)
            {
                const auto phase = juce::MathConstants<double>::twoPi * hz * i / rate;
                waves.first[(size_t) i] = std::cos (phase);
                waves.second[(size_t) i] = std::sin (phase);
            }
        }

        return waves;
    }

    std::map<double, Waves> tables;
    std::vector<Expectation> expectations;
    float dcTolerance = 0.0f;
    int checked = 0, unclear = 0, wrong = 0, unequalChannels = 0;
    juce::String firstWrong;
};

class MonitorSoak : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override
    {
        testing_support::useSimulatedAudio();
        SimulatedAudio::setVirtualClock (true);
        SimulatedAudio::setSineSignal (liveHz);
        SimulatedAudio::setClockOffsetPpm (SimulatedAudio::microphoneName, 100.0);
        SimulatedAudio::setClockOffsetPpm (SimulatedAudio::headphonesName, GetParam());

        // Every device's thread wakes late now and then, by up to 15 ms, each in its own way.
        juce::int64 seed = 7;

        for (auto* name : { &SimulatedAudio::microphoneName, &SimulatedAudio::cableInputName, &SimulatedAudio::headphonesName })
            SimulatedAudio::setLateWakes (*name, 0.015, 0.005, seed += 10);
        SimulatedAudio::setOutputTap (SimulatedAudio::cableInputName, [this] (auto... args) { cable (args...); });
        SimulatedAudio::setOutputTap (SimulatedAudio::headphonesName, [this] (auto... args) { headphones (args...); });

        engine = std::make_unique<AudioEngine>();
        probe = std::make_unique<MonitorProbe> (*engine);
    }

    void TearDown() override
    {
        if (engine != nullptr)
        {
            engine->monitorDeviceManager.closeAudioDevice();
            engine->deviceManager.closeAudioDevice();
        }

        probe.reset();
        engine.reset();
        SimulatedAudio::reset();
    }

    void openMainDevice()
    {
        auto& manager = engine->deviceManager;
        ASSERT_EQ (stable_fakes::openSimulatedVoice (manager, stableTypeName, rate, block), "");
        ASSERT_NE (dynamic_cast<StableDevice*> (manager.getCurrentAudioDevice()), nullptr);
        manager.addAudioCallback (engine.get());
    }

    // As the monitor page does: the shared type, no inputs, two outputs, the engine's rate
    // and block size.
    void openMonitorDevice()
    {
        auto& manager = engine->monitorDeviceManager;
        ASSERT_TRUE (engine->getMonitorOutputNames().contains (SimulatedAudio::headphonesName));
        ASSERT_EQ (manager.openOutput (SimulatedAudio::headphonesName, engine->sampleRate.load(), engine->blockSize.load()), "");
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
        ASSERT_EQ (manager.getCurrentAudioDevice()->getActiveOutputChannels().countNumberOfSetBits(), 2);
        manager.addAudioCallback (probe.get());
    }

    /** A test gain whose output carries its instance's DC mark; returns the mark. */
    float addIdentifyingGain()
    {
        const auto desc = testing_support::scanFixture (*engine, "Orlenza Test Gain");
        auto slot = testing_support::makeSlot (*engine, desc);
        testing_support::setParameter (*slot->instance, "identify", 1.0f);
        const auto serial = testing_support::fixtureCounters().lastCreatedSerial.load();

        // A few instances made and dropped, so that the clone's mark lies well apart.
        for (int i = 0; i < 8; ++i)
            testing_support::makeSlot (*engine, desc);

        std::vector<std::shared_ptr<PluginSlot>> chain { slot };
        engine->setChain (chain);
        return testing_support::dcOf (serial);
    }

    static constexpr double duration = 20.0 * 60.0;

    // The clone is made after the chain's gain and the instances dropped in between.
    static constexpr float minimumMarkGap = 9.0f / 1024.0f;

    std::unique_ptr<AudioEngine> engine;
    std::unique_ptr<MonitorProbe> probe;
    ContentCheck cable, headphones;
};
}

TEST_P (MonitorSoak, MonitorHoldsItsFillAndCarriesWhatItShould)
{
    const auto mainDc = addIdentifyingGain();
    openMainDevice();
    openMonitorDevice();
    engine->monitorOn = true;

    // What the cable and the headphones must carry, checked as they play. The spans leave out
    // the switches of the voice and the trial's fades, warm-up (0.5 s) and tail (2 s), with
    // room for the path's latency. At first both carry the live voice through the chain, and
    // the other voice while the take is recorded.
    for (auto* check : { &cable, &headphones })
    {
        check->dcTolerance = 0.4f * minimumMarkGap;
        check->expectations = { { 2.0, 589.9, liveHz, mainDc }, { 590.3, 595.4, takeHz, mainDc } };
    }

    SimulatedAudio::advance (590.0);

    SimulatedAudio::setSineSignal (takeHz);
    SimulatedAudio::advance (0.5);
    engine->startRecording();
    SimulatedAudio::advance (5.0);
    engine->stopRecording();
    SimulatedAudio::setSineSignal (liveHz);
    SimulatedAudio::advance (0.5);

    // A minute of the loop: the cable carries the live voice through the clone, the
    // headphones the take through the chain; afterwards both the live voice through the chain.
    ASSERT_TRUE (engine->isTakeUsable());
    ASSERT_TRUE (engine->startLoop().isEmpty());
    const auto cloneDc = testing_support::dcOf (testing_support::fixtureCounters().lastCreatedSerial.load());
    ASSERT_GE (std::abs (cloneDc - mainDc), minimumMarkGap);

    cable.expectations.push_back ({ 597.0, 655.9, liveHz, cloneDc });
    headphones.expectations.push_back ({ 597.0, 655.9, takeHz, mainDc });

    for (auto* check : { &cable, &headphones })
        check->expectations.push_back ({ 659.0, duration, liveHz, mainDc });

    SimulatedAudio::advance (30.0);
    EXPECT_EQ (engine->playbackPhase.load(), 3);
    SimulatedAudio::advance (30.0);
    engine->stopLoop();

    // The main timer lets the clone go once the tail is over.
    SimulatedAudio::advance (10.0);
    EXPECT_EQ (engine->playbackPhase.load(), 0);
    engine->releaseShadowChain();
    EXPECT_TRUE (engine->activeShadowPairs.empty());
    SimulatedAudio::advance (duration - SimulatedAudio::getVirtualTime());

    // The monitor never ran dry and never overflowed once it had primed.
    EXPECT_TRUE (probe->primed);
    EXPECT_EQ (probe->underruns, 0);
    EXPECT_EQ (probe->overflows, 0);
    EXPECT_NEAR (probe->blocks, duration * rate / block, duration * rate / block * 0.001);

    // Faster headphones take more than the engine gives: the correction reads slower.
    EXPECT_LT (probe->correction.limitShare(), 0.01);
    EXPECT_NEAR (probe->correction.meanPpm(), -GetParam(), 20.0);

    auto* stable = dynamic_cast<StableDevice*> (engine->deviceManager.getCurrentAudioDevice());
    ASSERT_NE (stable, nullptr);
    EXPECT_EQ (stable->underruns.load() + stable->overflows.load(), 0);

    for (auto* check : { &cable, &headphones })
    {
        const auto name = check == &cable ? "cable" : "headphones";
        EXPECT_GT (check->checked, 0.95 * (duration - 10.0) * rate / block) << name;
        EXPECT_EQ (check->wrong, 0) << name << ", first at " << check->firstWrong;
        EXPECT_LT (check->unclear, check->checked / 100) << name;
        EXPECT_EQ (check->unequalChannels, 0) << name;
    }

    std::cout << GetParam() << " ppm: monitor fill within T +/- " << probe->maxDeviation
              << ", mean correction " << probe->correction.meanPpm() << " ppm, at the limit in "
              << probe->correction.limitShare() * 100.0 << " % of the seconds"
              << ", unclear blocks " << cable.unclear << " (cable), " << headphones.unclear << " (headphones)\n";
}

INSTANTIATE_TEST_SUITE_P (HeadphoneOffsets, MonitorSoak, ::testing::Values (-450.0, -300.0, 0.0, 300.0, 450.0),
                          [] (const auto& info)
                          {
                              const auto ppm = (int) info.param;
                              return ppm < 0 ? "Minus" + std::to_string (-ppm) + "ppm"
                                             : (ppm > 0 ? "Plus" : "") + std::to_string (ppm) + "ppm";
                          });
