#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <optional>

/** Keeps the voice going when the user picks a device, a buffer size or a sample rate that
    cannot start: the framework closes the running device first and, when the new one fails,
    leaves nothing open. This brings back what ran before.

    Changes made here say at once what failed; changes made by the framework's device selector
    are caught afterwards, from the manager's change message.
*/
class DeviceFallback
{
public:
    explicit DeviceFallback (juce::AudioDeviceManager& manager);

    struct Outcome
    {
        juce::String error;          // why the wanted setup did not start; empty when it did
        bool restored = false;       // what ran before runs again
        juce::String restoreError;   // why it did not, when it was tried
    };

    /** Remembers what runs now, when anything does. */
    void noteRunning();

    /** Opens a setup as the user's choice; when it fails, reopens what ran before. */
    Outcome apply (const juce::AudioDeviceManager::AudioDeviceSetup& wanted);

    /** After a change made elsewhere: when it left nothing open although the user's chosen
        state still names a device (so it failed, rather than the user choosing no device),
        reopens what ran before, once. True when it did so.
    */
    bool restoreAfterFailedChange();

private:
    bool restore (juce::String& error);

    juce::AudioDeviceManager& manager;
    juce::String runningType;
    std::optional<juce::AudioDeviceManager::AudioDeviceSetup> running;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceFallback)
};
