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

protected:
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonitorDeviceManager)
};
