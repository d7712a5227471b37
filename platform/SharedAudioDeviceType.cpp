#include "platform/SharedAudioDeviceType.h"

#include "platform/SimulatedAudio.h"
#include "platform/SimulatedAudioState.h"
#include "platform/SimulatedDevice.h"

SharedAudioDeviceType::SharedAudioDeviceType (const juce::String& typeName, int defaultSize)
    : juce::AudioIODeviceType (typeName),
      defaultBufferSize (defaultSize),
      realDevices (juce::AudioIODeviceType::createAudioIODeviceType_ALSA())
{
    SimulatedAudio::applyEnvironment();
    SimulatedAudioState::get().listeningTypes.add (this);
}

SharedAudioDeviceType::~SharedAudioDeviceType()
{
    SimulatedAudioState::get().listeningTypes.removeFirstMatchingValue (this);
}

void SharedAudioDeviceType::scanForDevices()
{
    realInputs.clear();
    realOutputs.clear();

    if (realDevices != nullptr)
    {
        realDevices->scanForDevices();
        realInputs = realDevices->getDeviceNames (true);
        realOutputs = realDevices->getDeviceNames (false);
    }

    inputs = realInputs;
    outputs = realOutputs;

    if ((realInputs.isEmpty() && realOutputs.isEmpty()) || SimulatedAudio::isForced())
    {
        inputs.addArray (SimulatedAudio::getDeviceNames (true));
        outputs.addArray (SimulatedAudio::getDeviceNames (false));
    }
}

void SharedAudioDeviceType::deviceListChanged()
{
    scanForDevices();
    callDeviceChangeListeners();
}

juce::StringArray SharedAudioDeviceType::getDeviceNames (bool wantInputNames) const
{
    return wantInputNames ? inputs : outputs;
}

int SharedAudioDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    if (realDevices != nullptr && (forInput ? realInputs : realOutputs).size() > 0)
        return juce::jmax (0, realDevices->getDefaultDeviceIndex (forInput));

    return 0;
}

int SharedAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    if (auto* simulated = dynamic_cast<SimulatedDevice*> (device))
    {
        const auto endpoint = asInput ? simulated->inputEndpoint : simulated->outputEndpoint;
        return endpoint < 0 ? -1 : (asInput ? inputs : outputs).indexOf (SimulatedAudioState::nameOf (endpoint));
    }

    // The real devices come first in the lists, in the real type's own order.
    return realDevices != nullptr && device != nullptr ? realDevices->getIndexOfDevice (device, asInput) : -1;
}

bool SharedAudioDeviceType::hasSeparateInputsAndOutputs() const
{
    return true;
}

juce::AudioIODevice* SharedAudioDeviceType::createDevice (const juce::String& outputDeviceName,
                                                          const juce::String& inputDeviceName)
{
    const auto isListed = [] (const juce::StringArray& list, const juce::String& name)
    {
        return name.isEmpty() || list.contains (name);
    };

    if ((outputDeviceName.isEmpty() && inputDeviceName.isEmpty())
        || ! isListed (outputs, outputDeviceName) || ! isListed (inputs, inputDeviceName))
        return nullptr;

    const auto outputEndpoint = SimulatedAudioState::indexOf (outputDeviceName);
    const auto inputEndpoint = SimulatedAudioState::indexOf (inputDeviceName);
    const auto outputIsReal = realOutputs.contains (outputDeviceName);
    const auto inputIsReal = realInputs.contains (inputDeviceName);

    // A real device and a simulated one cannot share a clock.
    if ((outputIsReal && inputEndpoint >= 0) || (inputIsReal && outputEndpoint >= 0))
        return nullptr;

    if (outputIsReal || inputIsReal)
        return realDevices->createDevice (outputDeviceName, inputDeviceName);

    if ((outputEndpoint >= 0 && SimulatedAudioState::isInput (outputEndpoint))
        || (inputEndpoint >= 0 && ! SimulatedAudioState::isInput (inputEndpoint)))
        return nullptr;

    return new SimulatedDevice (getTypeName(), outputEndpoint, inputEndpoint, defaultBufferSize);
}
