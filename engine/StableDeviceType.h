#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>

/** A stable-mode device type: lists the devices of the wrapped shared Windows audio type,
    inputs and outputs apart, and creates StableDevice objects that open the chosen input and
    output as two devices of that type.
*/
class StableDeviceType : public juce::AudioIODeviceType,
                         private juce::AudioIODeviceType::Listener
{
public:
    /** marginSource: the margin its devices read, kept by the device manager; null: the default. */
    StableDeviceType (const juce::String& typeName, std::unique_ptr<juce::AudioIODeviceType> wrappedType,
                      const std::atomic<int>* marginSource = nullptr);
    ~StableDeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames = false) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

    const std::unique_ptr<juce::AudioIODeviceType> inner;

private:
    void audioDeviceListChanged() override;

    const std::atomic<int>* const margin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StableDeviceType)
};
