#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** The device manager of the monitor output. It offers the framework's device types and, on
    systems whose framework has none, the shared "Windows Audio" types of the platform layer,
    so that the monitor opens under the same type name everywhere.
*/
class MonitorDeviceManager : public juce::AudioDeviceManager
{
public:
    MonitorDeviceManager() = default;

    /** Whether a device can serve as the monitor: neither half of the virtual cable can (the
        voice would reach the cable twice, once late).
    */
    static bool canServe (const juce::String& deviceName);

    /** Opens the named output of the shared "Windows Audio" type, without inputs, at that rate
        and buffer size, and opens nothing else on the way: the framework, initialised without
        a device or given a type while closed, first opens that type's default output, which can
        be the cable. Returns the framework's error; a device the type cannot make is an error.
    */
    juce::String openOutput (const juce::String& deviceName, double sampleRate, int bufferSize);

protected:
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonitorDeviceManager)
};
