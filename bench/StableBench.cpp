// The stable device's output side: the cost of one drift-corrected block with an empty engine
// as the client, and how cleanly it resamples a sine whose clock runs 200 ppm fast.

#include "engine/AudioEngine.h"
#include "engine/StableDevice.h"
#include "engine/StableDeviceManager.h"
#include "engine/StableDeviceType.h"
#include "platform/PlatformAudio.h"
#include "platform/SimulatedAudio.h"
#include "tests/engine/StableFakes.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int blockSize = 480;
constexpr double rate = 48000.0;

/** A stable device over the simulated microphone and cable, on the virtual clock. */
struct StableRig
{
    explicit StableRig (double micPpm, double sineHz = 0.0)
    {
        SimulatedAudio::reset();
        SimulatedAudio::setForced (true);
        SimulatedAudio::setVirtualClock (true);
        SimulatedAudio::setClockOffsetPpm (SimulatedAudio::microphoneName, micPpm);
        SimulatedAudio::setSineSignal (sineHz);

        type = stable_fakes::makeSimulatedStableType();
        device = stable_fakes::openSimulatedStable (*type, blockSize);
    }

    ~StableRig()
    {
        if (device != nullptr)
            device->close();

        SimulatedAudio::reset();
    }

    std::unique_ptr<StableDeviceType> type;
    std::unique_ptr<StableDevice> device;
};

void BM_StableOutputBlock (benchmark::State& state)
{
    StableRig rig (0.0);
    AudioEngine engine;

    if (rig.device == nullptr)
    {
        state.SkipWithError ("no simulated devices");
        return;
    }

    rig.device->start (&engine);

    std::vector<float> input ((size_t) blockSize), left ((size_t) blockSize), right ((size_t) blockSize);

    for (int i = 0; i < blockSize; ++i)
        input[(size_t) i] = 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / rate);

    const float* inputs[] { input.data() };
    float* outputs[] { left.data(), right.data() };
    const juce::AudioIODeviceCallbackContext context;

    // Each round writes one input block (the input side's share is a plain copy) and plays one
    // drift-corrected output block through the engine.
    const auto round = [&]
    {
        rig.device->inCb.audioDeviceIOCallbackWithContext (inputs, 1, nullptr, 0, blockSize, context);
        rig.device->outCb.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, blockSize, context);
    };

    for (int i = 0; i < 50; ++i)
        round();

    for (auto _ : state)
    {
        round();
        benchmark::DoNotOptimize (left.data());
    }

    if (rig.device->underruns.load() != 0 || rig.device->reader.isPriming())
        state.SkipWithError ("the stable device did not run steadily");

    rig.device->stop();
}

/** Keeps the corrected input blocks and the ratio each was read with. */
struct SineRecorder : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const* ins, int, float* const* outs, int numOuts, int n,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int i = 0; i < numOuts; ++i)
            if (outs[i] != nullptr)
                juce::FloatVectorOperations::clear (outs[i], n);

        if (! recording || samples.size() + (size_t) n > samples.capacity())
            return;

        samples.insert (samples.end(), ins[0], ins[0] + n);
        ratios.insert (ratios.end(), (size_t) n, 1.0 + (double) device->driftPpm.load() * 1.0e-6);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    StableDevice* device = nullptr;
    bool recording = false;
    std::vector<float> samples;
    std::vector<double> ratios;
};

/** The sine through the stable device, against the same sine read at exactly the positions the
    ratios ask for, with the best-fitting constant delay: joins that lose or repeat samples show
    at once.
*/
double sineSnrDb (double frequencyHz)
{
    StableRig rig (200.0, frequencyHz);

    if (rig.device == nullptr)
        return 0.0;

    SineRecorder recorder;
    recorder.device = rig.device.get();
    recorder.samples.reserve ((size_t) rate);
    recorder.ratios.reserve ((size_t) rate);
    rig.device->start (&recorder);

    SimulatedAudio::advance (20.0);
    const auto underrunsBefore = rig.device->underruns.load();
    recorder.recording = true;
    SimulatedAudio::advance (1.0);
    recorder.recording = false;
    rig.device->stop();

    if (rig.device->underruns.load() != underrunsBefore || recorder.samples.empty())
        return 0.0;

    // Least squares of y against sin and cos of the ideal phase.
    constexpr double sineLevel = 0.5;
    const auto omega = juce::MathConstants<double>::twoPi * frequencyHz / rate;
    double position = 0.0, ss = 0.0, cc = 0.0, sc = 0.0, ys = 0.0, yc = 0.0;
    std::vector<double> phases (recorder.samples.size());

    for (size_t i = 0; i < recorder.samples.size(); ++i)
    {
        phases[i] = omega * position;
        position += recorder.ratios[i];
        const auto s = std::sin (phases[i]), c = std::cos (phases[i]), y = (double) recorder.samples[i];
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y * s;
        yc += y * c;
    }

    // The fit gives the phase, that is the constant delay; the level stays the source's, so a
    // resampler that loses level in the upper band pays for it.
    const auto det = ss * cc - sc * sc;
    const auto a = (ys * cc - yc * sc) / det;
    const auto b = (yc * ss - ys * sc) / det;
    const auto scale = sineLevel / std::sqrt (a * a + b * b);
    double signal = 0.0, noise = 0.0;

    for (size_t i = 0; i < recorder.samples.size(); ++i)
    {
        const auto fitted = scale * (a * std::sin (phases[i]) + b * std::cos (phases[i]));
        const auto error = (double) recorder.samples[i] - fitted;
        signal += fitted * fitted;
        noise += error * error;
    }

    return 10.0 * std::log10 (signal / juce::jmax (noise, 1.0e-30));
}

void BM_StableResamplerSnr (benchmark::State& state)
{
    double snr = 0.0, snr4k = 0.0;

    for (auto _ : state)
    {
        snr = sineSnrDb (1000.0);
        snr4k = sineSnrDb (4000.0);
    }

    state.counters["snr_db"] = snr;
    state.counters["snr4k_db"] = snr4k;
}
}

BENCHMARK (BM_StableOutputBlock);
BENCHMARK (BM_StableResamplerSnr)->Unit (benchmark::kMillisecond);
