#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/** One entry of the effect chain: a hosted plug-in and the figures the interface shows for it.

    Slots are shared between the message thread's chain, the audio thread's chain and the
    cloned chain, so they are always made with std::make_shared. After creation only the
    atomics change.
*/
struct PluginSlot
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription description;
    std::atomic<bool> bypassed { false };
    std::atomic<float> level { 0.0f };
    std::atomic<float> load { 0.0f };
    int numChannels = 2;
};
