#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <optional>

/** Keeps the voice going when the user picks a device, a type, a buffer size or a sample rate
    that cannot start: the framework closes the running device first and, when the new one
    fails, leaves nothing open, or a device with only one of its sides open. This brings back
    what ran before.

    It also refuses the devices that would feed the cable back into itself (the cable's output
    as the input while the output is the cable's input), and brings back what ran before them.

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
        juce::String what;           // after a change made elsewhere: the device or type that failed
        bool loop = false;           // refused: the devices would feed the cable back into itself
        juce::String microphone;     // after a refused loop with nothing to go back to: the input taken instead
    };

    /** What of the manager's setup does not run: nothing open, or a side that the setup names
        without a channel open (a device that cannot carry sound can open with its other side
        alone, without a word of error).
    */
    enum class Shortfall { none, device, input, output };
    static Shortfall shortfallOf (juce::AudioDeviceManager& manager);

    /** The reason a warning gives for a shortfall. */
    static juce::String describe (Shortfall shortfall);

    /** Why the devices of a loop are refused. */
    static juce::String describeLoop (const juce::String& inputName, const juce::String& outputName);

    /** The lines a warning adds after its reason: what, by name, could not start, and whether
        the devices from before run again.
    */
    static juce::String describeFallback (const Outcome& outcome, const juce::String& what);

    /** Remembers what runs now, when it runs as its setup asks and is no loop. */
    void noteRunning();

    /** Opens a setup as the user's choice; when it fails, reopens what ran before. A loop is
        refused before anything is closed.
    */
    Outcome apply (const juce::AudioDeviceManager::AudioDeviceSetup& wanted);

    /** After a change made elsewhere: when it left nothing running although the user's chosen
        state still names a device (so it failed, rather than the user choosing no device), or
        left a side it names without a channel, reopens what ran before, once. When it made a
        loop, closes it and reopens what ran before; when nothing did, or it does not open, the
        type's microphone takes the cable output's place.

        The outcome's error is what to tell the user, empty when there is nothing to tell: the
        change worked, nothing could be tried, or the selector has told already (it shows the
        framework's error when a device, rate or buffer size fails to open, but says nothing
        when a type's devices fail or a device opens with one side only).
    */
    Outcome restoreAfterFailedChange();

private:
    bool restore (juce::String& error);
    Outcome refuseLoop();

    juce::AudioDeviceManager& manager;
    juce::String runningType;
    std::optional<juce::AudioDeviceManager::AudioDeviceSetup> running;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceFallback)
};
