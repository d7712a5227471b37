/*
 * Wraps one shared Windows audio device type: device lists, defaults and list changes pass
 * straight through from inner. createDevice opens the chosen input and output as two separate
 * devices of inner inside one StableDevice, which reads the margin through the pointer given here.
 */
#include "engine/StableDeviceType.h"

#include "engine/StableDevice.h"

StableDeviceType::StableDeviceType (const juce::String& typeName, std::unique_ptr<juce::AudioIODeviceType> wrappedType,
                                    const std::atomic<int>* marginSource)
    : juce::AudioIODeviceType (typeName),
      inner (std::move (wrappedType)),
      margin (marginSource)
{
    jassert (inner != nullptr);
    // Listening to inner lets its list changes reach this type's own listeners through
    // audioDeviceListChanged.
    inner->addListener (this);
}

StableDeviceType::~StableDeviceType()
{
    inner->removeListener (this);
}

void StableDeviceType::scanForDevices()
{
    inner->scanForDevices();
}

juce::StringArray StableDeviceType::getDeviceNames (bool wantInputNames) const
{
    return inner->getDeviceNames (wantInputNames);
}

int StableDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    return inner->getDefaultDeviceIndex (forInput);
}

int StableDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // Only a StableDevice has an index here; any other device gives -1.
    auto* stable = dynamic_cast<StableDevice*> (device);

    if (stable == nullptr)
        return -1;

    // Matches the device's input or output name case-sensitively against inner's list; a name no
    // longer listed gives -1.
    return getDeviceNames (asInput).indexOf (asInput ? stable->inputName : stable->outputName, false);
}

bool StableDeviceType::hasSeparateInputsAndOutputs() const
{
    return true;
}

juce::AudioIODevice* StableDeviceType::createDevice (const juce::String& outputDeviceName,
                                                     const juce::String& inputDeviceName)
{
    auto device = std::make_unique<StableDevice> (outputDeviceName, inputDeviceName, getTypeName(), margin);

    // Each named half is created on its own, output with no input and input with no output.
    if (outputDeviceName.isNotEmpty())
        device->outputDevice.reset (inner->createDevice (outputDeviceName, {}));

    if (inputDeviceName.isNotEmpty())
        device->inputDevice.reset (inner->createDevice ({}, inputDeviceName));

    // Every named half must exist and at least one half must; otherwise the partial device is
    // destroyed and null returned, as for two empty names.
    const auto complete = (outputDeviceName.isEmpty() || device->outputDevice != nullptr)
                       && (inputDeviceName.isEmpty() || device->inputDevice != nullptr)
                       && (device->outputDevice != nullptr || device->inputDevice != nullptr);

    return complete ? device.release() : nullptr;
}

void StableDeviceType::audioDeviceListChanged()
{
    callDeviceChangeListeners();
}
