#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/** The shared Windows audio types on systems without them: the same type names, listing the
    machine's real devices through the framework's ALSA type (inputs and outputs apart, those
    that RealAudioDevices offers) and the simulated devices when no real one can carry sound or
    they are asked for.
*/
class SharedAudioDeviceType : public juce::AudioIODeviceType
{
public:
    SharedAudioDeviceType (const juce::String& typeName, int defaultBufferSize);
    ~SharedAudioDeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames = false) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

    /** Rescans and tells the listeners at once. */
    void deviceListChanged();

private:
    const int defaultBufferSize;
    std::unique_ptr<juce::AudioIODeviceType> realDevices;
    juce::StringArray realInputs, realOutputs, inputs, outputs;
    int realDefaultInput = 0, realDefaultOutput = 0;
    bool simulatedAskedFor = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedAudioDeviceType)
};
