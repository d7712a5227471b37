/*
 * Offers a named device type that lists the machine's real capture and playback devices through an
 * ALSA device type, then adds the simulated devices when no real one is usable or when they are
 * forced. scanForDevices builds two pairs of lists: the real inputs and outputs that
 * RealAudioDevices chooses, and the offered lists, which are those with the simulated names
 * appended. Index queries and createDevice map between these lists. Real devices are wrapped in
 * RenamedAudioDevice so they report this type's name, and simulated names become SimulatedDevice.
 * Each instance registers in the shared simulated state so availability changes trigger a rescan.
 */
#include "platform/SharedAudioDeviceType.h"

#include "platform/RealAudioDevices.h"
#include "platform/RenamedAudioDevice.h"

#include "platform/SimulatedAudio.h"
#include "platform/SimulatedAudioState.h"
#include "platform/SimulatedDevice.h"

SharedAudioDeviceType::SharedAudioDeviceType (const juce::String& typeName, int defaultSize)
    : juce::AudioIODeviceType (typeName),
      defaultBufferSize (defaultSize),
      realDevices (juce::AudioIODeviceType::createAudioIODeviceType_ALSA())
{
    // Every new type reads the environment again. Registering with the shared state lets
    // SimulatedAudio::setDeviceAvailable reach this type through deviceListChanged.
    SimulatedAudio::applyEnvironment();
    SimulatedAudioState::get().listeningTypes.add (this);
}

SharedAudioDeviceType::~SharedAudioDeviceType()
{
    // Dropping the registration here keeps the shared list from pointing at a destroyed type.
    SimulatedAudioState::get().listeningTypes.removeFirstMatchingValue (this);
}

void SharedAudioDeviceType::scanForDevices()
{
    if (realDevices != nullptr)
        realDevices->scanForDevices();

    // Only devices that can carry sound count: a machine whose listed devices all lead nowhere
    // gets the simulated ones, as one that lists nothing does.
    const auto offer = RealAudioDevices::choose (RealAudioDevices::survey (realDevices.get()));
    realInputs = offer.inputs;
    realOutputs = offer.outputs;
    realDefaultInput = offer.defaultInput;
    realDefaultOutput = offer.defaultOutput;

    // The simulated names go after the real ones, so a real device keeps the same index whether or
    // not simulated devices are listed.
    inputs = realInputs;
    outputs = realOutputs;
    simulatedAskedFor = SimulatedAudio::isForced();

    if ((realInputs.isEmpty() && realOutputs.isEmpty()) || simulatedAskedFor)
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
    // Example: with 2 real outputs and both simulated outputs forced, outputs holds 4 names, and
    // the first simulated output sits at index 2, which is returned. Without forcing, the real
    // type's default is returned, or 0 when there is no real device.
    const auto& real = forInput ? realInputs : realOutputs;

    // Whoever asked for the simulated devices (a test, a screenshot run) wants them opened by
    // default too, not the machine's own sound card.
    if (simulatedAskedFor && (forInput ? inputs : outputs).size() > real.size())
        return real.size();

    return real.isEmpty() ? 0 : (forInput ? realDefaultInput : realDefaultOutput);
}

int SharedAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    if (auto* simulated = dynamic_cast<SimulatedDevice*> (device))
    {
        // An endpoint below 0 means the device was opened without that direction. Otherwise its
        // name is looked up in the offered list, giving -1 once it has been taken off.
        const auto endpoint = asInput ? simulated->inputEndpoint : simulated->outputEndpoint;
        return endpoint < 0 ? -1 : (asInput ? inputs : outputs).indexOf (SimulatedAudioState::nameOf (endpoint));
    }

    // The real devices come first in the lists, in the real type's own order, less the entries
    // that are not offered.
    if (auto* real = dynamic_cast<RenamedAudioDevice*> (device); real != nullptr && realDevices != nullptr)
    {
        // The real type indexes its own full list. That index is turned back into a name and
        // looked up in the offered real list, since entries that are not offered shift the
        // positions.
        const auto index = realDevices->getIndexOfDevice (real->inner.get(), asInput);
        return index < 0 ? -1 : (asInput ? realInputs : realOutputs).indexOf (realDevices->getDeviceNames (asInput)[index]);
    }

    return -1;
}

bool SharedAudioDeviceType::hasSeparateInputsAndOutputs() const
{
    return true;
}

juce::AudioIODevice* SharedAudioDeviceType::createDevice (const juce::String& outputDeviceName,
                                                          const juce::String& inputDeviceName)
{
    // An empty name means that direction is not wanted, so it counts as listed.
    const auto isListed = [] (const juce::StringArray& list, const juce::String& name)
    {
        return name.isEmpty() || list.contains (name);
    };

    if ((outputDeviceName.isEmpty() && inputDeviceName.isEmpty())
        || ! isListed (outputs, outputDeviceName) || ! isListed (inputs, inputDeviceName))
        return nullptr;

    // Both lookups give -1 for names that are not simulated endpoints, empty ones included.
    const auto outputEndpoint = SimulatedAudioState::indexOf (outputDeviceName);
    const auto inputEndpoint = SimulatedAudioState::indexOf (inputDeviceName);
    const auto outputIsReal = realOutputs.contains (outputDeviceName);
    const auto inputIsReal = realInputs.contains (inputDeviceName);

    // A real device and a simulated one cannot share a clock.
    if ((outputIsReal && inputEndpoint >= 0) || (inputIsReal && outputEndpoint >= 0))
        return nullptr;

    if (outputIsReal || inputIsReal)
    {
        if (realDevices == nullptr)
            return nullptr;

        std::unique_ptr<juce::AudioIODevice> real (realDevices->createDevice (outputDeviceName, inputDeviceName));
        return real != nullptr ? new RenamedAudioDevice (std::move (real), getTypeName()) : nullptr;
    }

    // A simulated name must be used in its own direction: an input endpoint cannot be opened as an
    // output, nor the reverse.
    if ((outputEndpoint >= 0 && SimulatedAudioState::isInput (outputEndpoint))
        || (inputEndpoint >= 0 && ! SimulatedAudioState::isInput (inputEndpoint)))
        return nullptr;

    return new SimulatedDevice (getTypeName(), outputEndpoint, inputEndpoint, defaultBufferSize);
}
