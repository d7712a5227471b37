#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** The names of the two stable-mode types. */
inline const juce::String stableTypeName = juce::String::fromUTF8 ("Windows Audio (安定モード)");
inline const juce::String stableLowLatencyTypeName = juce::String::fromUTF8 ("Windows Audio (安定モード・低遅延)");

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
