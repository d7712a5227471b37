/*
 * Drives one fixed block of a 220 Hz sine through AudioEngine, 480 samples at 48 kHz. zam scans
 * one VST3 file from /usr/lib/vst3 and makes a slot for it, and addZam3 installs whichever of the
 * three plug-ins load as the chain. block runs the engine's device callback with one input and two
 * outputs. processDirectly calls the same slots' instances one after the other on a stereo buffer,
 * so the engine's own share can be compared.
 */
#pragma once

// One 480-sample block at 48 kHz through the engine, with or without three real effects.

#include "engine/AudioEngine.h"

namespace bench
{
inline constexpr int blockSize = 480;
inline constexpr double rate = 48000.0;

struct EngineRig
{
    EngineRig()
    {
        engine.sampleRate = rate;
        engine.blockSize = blockSize;

        // The same block is fed every time, at amplitude 0.25; 480 samples hold 2.2 cycles, so
        // consecutive blocks do not join smoothly.
        for (int i = 0; i < blockSize; ++i)
            input[(size_t) i] = 0.25f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * (float) i / (float) rate);
    }

    std::shared_ptr<PluginSlot> zam (const juce::String& name)
    {
        juce::OwnedArray<juce::PluginDescription> found;

        for (auto* format : engine.formatManager.getFormats())
            engine.knownPlugins.scanAndAddFile ("/usr/lib/vst3/" + name + ".vst3", true, found, *format);

        juce::String error;
        // Null when the scan found nothing; otherwise the slot uses the first description found.
        return found.isEmpty() ? nullptr : engine.createSlot (*found.getFirst(), nullptr, false, error);
    }

    bool addZam3()
    {
        std::vector<std::shared_ptr<PluginSlot>> chain;

        for (auto name : { "ZamComp", "ZamEQ2", "ZamGate" })
            if (auto slot = zam (name))
                chain.push_back (slot);

        // The chain is installed even when a plug-in is missing, so a partial chain still runs,
        // but the caller is told false.
        const auto complete = chain.size() == 3;
        engine.setChain (chain);
        return complete;
    }

    /** The input through the chain's plug-ins called one after the other, without the engine. */
    void processDirectly (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        // Both channels are overwritten with the mono input each call, so output left from the
        // last call never feeds the next.
        buffer.copyFrom (0, 0, input.data(), blockSize);
        buffer.copyFrom (1, 0, input.data(), blockSize);

        for (auto& slot : engine.slots)
            slot->instance->processBlock (buffer, midi);
    }

    void block()
    {
        const float* inputs[] = { input.data() };
        float* outputs[] = { left.data(), right.data() };
        // One input channel and two output channels, with a default-constructed context.
        engine.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 2, blockSize, {});
    }

    AudioEngine engine;
    std::vector<float> input = std::vector<float> (blockSize), left = std::vector<float> (blockSize),
                       right = std::vector<float> (blockSize);
};

}
