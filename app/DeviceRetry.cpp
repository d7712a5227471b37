#include "app/DeviceRetry.h"

DeviceRetry::DeviceRetry (juce::AudioDeviceManager& m)
    : manager (m), wanted (m.createStateXml())
{
    if (wanted != nullptr)
    {
        wantedType = wanted->getStringAttribute ("deviceType");
        wantedInput = wanted->getStringAttribute ("audioInputDeviceName");
        wantedOutput = wanted->getStringAttribute ("audioOutputDeviceName");
    }
}

bool DeviceRetry::wantedIsOpen() const
{
    auto* device = manager.getCurrentAudioDevice();

    if (device == nullptr)
        return false;

    if (wantedInput.isEmpty() && wantedOutput.isEmpty())
        return true;

    const auto setup = manager.getAudioDeviceSetup();
    return manager.getCurrentAudioDeviceType() == wantedType
        && setup.inputDeviceName == wantedInput
        && setup.outputDeviceName == wantedOutput;
}

juce::AudioIODeviceType* DeviceRetry::findType (const juce::String& name) const
{
    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == name)
            return type;

    return nullptr;
}

bool DeviceRetry::userChoseAnother() const
{
    // The retry opens the wanted state without making anything else the chosen one, so a
    // different chosen state can only come from the user.
    const auto chosen = manager.createStateXml();

    if (wanted == nullptr)
        return chosen != nullptr;

    return chosen == nullptr || ! chosen->isEquivalentTo (wanted.get(), false);
}

bool DeviceRetry::attempt()
{
    if (wantedIsOpen() || userChoseAnother())
        return true;

    if (wanted == nullptr || (wantedInput.isEmpty() && wantedOutput.isEmpty()))
    {
        manager.restartLastAudioDevice();
        return wantedIsOpen();
    }

    auto* type = findType (wantedType);

    if (type == nullptr)
        return false;

    // The type's list is only refreshed when asked; a device that came up since the last
    // scan is not on it yet.
    type->scanForDevices();

    const auto listed = [type] (const juce::String& name, bool isInput)
    {
        return name.isEmpty() || type->getDeviceNames (isInput).contains (name);
    };

    if (! listed (wantedInput, true) || ! listed (wantedOutput, false))
        return false;

    const auto fallbackType = manager.getCurrentAudioDeviceType();
    const auto fallbackSetup = manager.getAudioDeviceSetup();
    const bool hadFallback = manager.getCurrentAudioDevice() != nullptr;

    // Opened just as at start-up, without falling back, so that the state that the next
    // save writes stays the wanted one.
    manager.initialise (1, 2, wanted.get(), false);

    if (! wantedIsOpen() && hadFallback)
    {
        manager.setCurrentAudioDeviceType (fallbackType, false);
        manager.setAudioDeviceSetup (fallbackSetup, false);
    }

    return wantedIsOpen();
}
