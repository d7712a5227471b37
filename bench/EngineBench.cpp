// One 480-sample block at 48 kHz through the engine, empty and with three real effects, against
// the same effects called directly: the engine's own cost is the difference.

#include "engine/AudioEngine.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 480;
constexpr double rate = 48000.0;

struct EngineRig
{
    EngineRig()
    {
        engine.sampleRate = rate;
        engine.blockSize = blockSize;

        for (int i = 0; i < blockSize; ++i)
            input[(size_t) i] = 0.25f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * (float) i / (float) rate);
    }

    std::shared_ptr<PluginSlot> zam (const juce::String& name)
    {
        juce::OwnedArray<juce::PluginDescription> found;

        for (auto* format : engine.formatManager.getFormats())
            engine.knownPlugins.scanAndAddFile ("/usr/lib/vst3/" + name + ".vst3", true, found, *format);

        juce::String error;
        return found.isEmpty() ? nullptr : engine.createSlot (*found.getFirst(), nullptr, false, error);
    }

    bool addZam3()
    {
        std::vector<std::shared_ptr<PluginSlot>> chain;

        for (auto name : { "ZamComp", "ZamEQ2", "ZamGate" })
            if (auto slot = zam (name))
                chain.push_back (slot);

        const auto complete = chain.size() == 3;
        engine.setChain (chain);
        return complete;
    }

    void block()
    {
        const float* inputs[] = { input.data() };
        float* outputs[] = { left.data(), right.data() };
        engine.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 2, blockSize, {});
    }

    AudioEngine engine;
    std::vector<float> input = std::vector<float> (blockSize), left = std::vector<float> (blockSize),
                       right = std::vector<float> (blockSize);
};

}

static void BM_EngineBlock_Empty (benchmark::State& state)
{
    EngineRig rig;

    for (auto _ : state)
    {
        rig.block();
        benchmark::DoNotOptimize (rig.left.data());
    }

}
BENCHMARK (BM_EngineBlock_Empty);

static void BM_EngineBlock_Zam3 (benchmark::State& state)
{
    EngineRig rig;

    if (! rig.addZam3())
    {
        state.SkipWithError ("zam-plugins not installed");
        return;
    }

    for (auto _ : state)
    {
        rig.block();
        benchmark::DoNotOptimize (rig.left.data());
    }

}
BENCHMARK (BM_EngineBlock_Zam3);

static void BM_DirectZam3 (benchmark::State& state)
{
    EngineRig rig;

    if (! rig.addZam3())
    {
        state.SkipWithError ("zam-plugins not installed");
        return;
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.copyFrom (0, 0, rig.input.data(), blockSize);
        buffer.copyFrom (1, 0, rig.input.data(), blockSize);

        for (auto& slot : rig.engine.slots)
            slot->instance->processBlock (buffer, midi);

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

}
BENCHMARK (BM_DirectZam3);
