// One 480-sample block at 48 kHz through the engine, empty and with three real effects, against
// the same effects called directly: the engine's own cost is the difference.

#include "EngineRig.h"

#include <benchmark/benchmark.h>

using bench::EngineRig;
using bench::blockSize;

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
        rig.processDirectly (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

}
BENCHMARK (BM_DirectZam3);
