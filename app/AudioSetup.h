#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** Opening the main devices at start-up: the saved device state, the first start's choice
    of the stable mode and the cable, and the one-time move of an older setup to the
    stable-mode types.
*/
struct AudioSetup
{
    /** Restores the manager from the saved "DEVICESETUP" (null when there is none) with
        1 input and 2 output channels, falling back to the default device. Without a saved
        state it chooses the stable mode and the first "CABLE Input" output; with one, when
        tryMigration is set, the one-time migration.

        Whatever it opens, the cable's output is never the input while the output is the
        cable's input. A saved state that names that pair starts on the type's microphone,
        which becomes the chosen state; what to tell the user of it is returned, empty when
        there is nothing to tell.
    */
    static juce::String restore (juce::AudioDeviceManager& manager, const juce::XmlElement* saved,
                                 bool tryMigration);

    /** A copy of a saved state that takes the cable's output as the input while it plays into
        the cable's input, with the saved type's microphone as the input instead; null for any
        other state.
    */
    static std::unique_ptr<juce::XmlElement> withoutLoop (juce::AudioDeviceManager& manager,
                                                          const juce::XmlElement& saved);

    /** The type an older setup of oldType moves to; empty when it stays as it is. */
    static juce::String stableMigrationTarget (const juce::String& oldType);

    /** The first output of the current type whose name contains "CABLE Input" (any case);
        empty when there is none.
    */
    static juce::String findCableOutput (juce::AudioDeviceManager& manager);

    /** The first start: the stable type with the cable as the output where there is one. */
    static void chooseFirstRunDevices (juce::AudioDeviceManager& manager);

    /** Moves the saved setup to its stable-mode type, keeping its devices, rate and buffer
        size. When the saved devices are there but do not open in the stable type, the saved
        state is put back; when they are not there yet, the moved state stays the chosen one
        while the framework's fallback runs.
    */
    static void migrateToStable (juce::AudioDeviceManager& manager, const juce::XmlElement& saved);

    /** Whether the type that state names lists its input and output now. */
    static bool savedDevicesListed (juce::AudioDeviceManager& manager, const juce::XmlElement& state);
};
