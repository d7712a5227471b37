#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/** One entry of the effect chain: a hosted plug-in and the figures the interface shows for it.

    Slots are shared between the message thread's chain, the audio thread's chain and the
    cloned chain, so they are always made with std::make_shared. After creation only the
    atomics change (and failureShown, on the message thread).

    A slot without an instance stands for a stored entry whose plug-in is not known or did not
    load: the chain skips it, and it keeps the entry's description and state exactly as they
    were read, so that saving writes them back and a later start can load the plug-in again.
*/
struct PluginSlot
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription description;
    std::atomic<bool> bypassed { false };
    std::atomic<float> level { 0.0f };
    std::atomic<float> load { 0.0f };
    int numChannels = 2;

    /** Set by the audio thread when the plug-in, or its clone, threw while processing: the
        chain runs on without it until the user switches it on again. Never saved.
    */
    std::atomic<bool> failed { false };

    /** The message thread has told the user of the present failure. */
    bool failureShown = false;

    /** For a slot without an instance: its "PLUGIN" description as read (rebuilt from what was
        read of it) and its "state" text.
    */
    std::unique_ptr<const juce::XmlElement> storedPlugin;
    juce::String storedState;

    bool isLoaded() const noexcept                 { return instance != nullptr; }

    /** What the slot's switch shows: on unless the user switched it off or its plug-in failed. */
    bool isSwitchedOn() const noexcept             { return ! bypassed.load() && ! failed.load(); }

    /** The switch's action. Switching on also clears a failure, so the plug-in is tried again. */
    void setSwitchedOn (bool on) noexcept
    {
        bypassed.store (! on);

        if (on)
        {
            failed.store (false);
            failureShown = false;
        }
    }
};
