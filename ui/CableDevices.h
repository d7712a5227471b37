#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** The virtual cable's two devices, known by their names in every device type: its input
    ("CABLE Input"), which the program plays into, and its output ("CABLE Output"), where the
    voice-chat programs record from.

    The one pair of them the program must not run is the cable's output as its microphone while
    it plays into the cable's input: every block it plays would come straight back in, through
    the effects again and again, and howl on the cable.
*/
struct CableDevices
{
    /** The cable's render side, any case. */
    static bool isCableInput (const juce::String& deviceName);

    /** The cable's capture side, any case. */
    static bool isCableOutput (const juce::String& deviceName);

    /** Whether these input and output devices feed the cable back into itself. */
    static bool makeLoop (const juce::String& inputName, const juce::String& outputName);
    static bool makeLoop (const juce::AudioDeviceManager::AudioDeviceSetup& setup);

    /** The input that a type offers in place of the cable's output: its default input, or else
        the first that is not the cable's output; empty when it has no other. Uses the type's
        list as it stands.
    */
    static juce::String microphoneOf (const juce::AudioIODeviceType& type);

    /** When the manager's setup makes the loop, opens it with the type's microphone in place of
        the cable's output. A closed device whose setup still names the loop counts: restarting
        the last device would open it again, without a change message. The microphone taken;
        empty when there was no loop to break, or no other input.
    */
    static juce::String breakLoop (juce::AudioDeviceManager& manager, bool treatAsChosenDevice);
};
