#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/** The shared Windows audio device types, on every system.

    On Windows these are the framework's own WASAPI types. Elsewhere the program supplies
    types of its own under the same names, so that settings files and device choices carry the
    same type names everywhere: they list the machine's real devices (ALSA on Linux, inputs and
    outputs apart) and, when there are none or when ORLENZA_SIMULATED_AUDIO=1, the simulated
    devices of SimulatedAudio.
*/
struct PlatformAudio
{
    /** "Windows Audio": the shared type. */
    static const juce::String sharedTypeName;

    /** "Windows Audio (Low Latency Mode)": the shared low-latency type. */
    static const juce::String lowLatencyTypeName;

    /** A new, separately owned WASAPI device type of the given mode, or null when the system
        has no such mode. Off Windows the exclusive mode never exists.
    */
    static std::unique_ptr<juce::AudioIODeviceType> createWasapiType (juce::WASAPIDeviceMode mode);

    /** Off Windows, whether createWasapiType offers the low-latency mode (it does unless told
        otherwise), so that a system without that mode can be tried anywhere.
    */
    static void setLowLatencyModeAvailable (bool isAvailable);

    /** Off Windows, the same for the shared mode itself. */
    static void setSharedModeAvailable (bool isAvailable);

    /** Appends the shared and the low-latency types to a list that already holds the
        framework's defaults, unless a type of that name is already there (always the case on
        Windows, where this adds nothing).

        Elsewhere they also take the place of the framework's own type for the same devices
        (ALSA on Linux), which is taken out of the list: it offers every entry ALSA lists, rate
        converters and a JACK entry without a server among them, none of which the shared types
        offer, since they can never carry the voice. A device manager then offers the same
        types under the same names as on Windows.
    */
    static void appendSharedTypes (juce::OwnedArray<juce::AudioIODeviceType>& types);

    /** The same for a device manager: builds its default types first when it has none yet,
        then adds the missing shared types after them. Call it on the message thread before
        opening a device of "Windows Audio" on a plain juce::AudioDeviceManager.
    */
    static void appendSharedTypes (juce::AudioDeviceManager& manager);
};
