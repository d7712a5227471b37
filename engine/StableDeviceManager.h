#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** "Windows Audio (安定モード)": the stable-mode type over the shared Windows audio type. */
extern const juce::String stableTypeName;

/** "Windows Audio (安定モード・低遅延)": the stable-mode type over the low-latency type. */
extern const juce::String stableLowLatencyTypeName;

/** The engine's main device manager: the framework's device types, followed by the
    stable-mode types that join a separate input and output device with drift correction.
*/
class StableDeviceManager : public juce::AudioDeviceManager
{
public:
    StableDeviceManager() = default;

protected:
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StableDeviceManager)
};
