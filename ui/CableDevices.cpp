/*
 * Recognises the virtual cable's two ends by a case-insensitive substring of the device name. It
 * detects the loop where the cable's output is the input while the cable's input is the output.
 * breakLoop reads the manager's current setup and, only when that setup loops and a device type is
 * current, puts in the input chosen by microphoneOf and applies the setup.
 */
#include "ui/CableDevices.h"

bool CableDevices::isCableInput (const juce::String& deviceName)
{
    return deviceName.containsIgnoreCase ("CABLE Input");
}

bool CableDevices::isCableOutput (const juce::String& deviceName)
{
    return deviceName.containsIgnoreCase ("CABLE Output");
}

bool CableDevices::makeLoop (const juce::String& inputName, const juce::String& outputName)
{
    return isCableOutput (inputName) && isCableInput (outputName);
}

bool CableDevices::makeLoop (const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    return makeLoop (setup.inputDeviceName, setup.outputDeviceName);
}

juce::String CableDevices::microphoneOf (const juce::AudioIODeviceType& type)
{
    const auto inputs = type.getDeviceNames (true);
    // A default index of -1 gives an empty string from the StringArray, which the next check
    // skips.
    const auto preferred = inputs[type.getDefaultDeviceIndex (true)];

    // The system's default recording device may well be the cable's output: it is what the
    // voice-chat programs are to record from.
    if (preferred.isNotEmpty() && ! isCableOutput (preferred))
        return preferred;

    for (const auto& name : inputs)
        if (! isCableOutput (name))
            return name;

    return {};
}

juce::String CableDevices::breakLoop (juce::AudioDeviceManager& manager, bool treatAsChosenDevice)
{
    auto setup = manager.getAudioDeviceSetup();
    auto* type = manager.getCurrentDeviceTypeObject();

    if (! makeLoop (setup) || type == nullptr)
        return {};

    setup.inputDeviceName = microphoneOf (*type);
    setup.useDefaultInputChannels = true;
    manager.setAudioDeviceSetup (setup, treatAsChosenDevice);
    return setup.inputDeviceName;
}
