#include "engine/MonitorDeviceManager.h"

#include "platform/PlatformAudio.h"

void MonitorDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    juce::AudioDeviceManager::createAudioDeviceTypes (types);
    PlatformAudio::appendSharedTypes (types);
}

bool MonitorDeviceManager::canServe (const juce::String& deviceName)
{
    return ! deviceName.containsIgnoreCase ("CABLE");
}

juce::String MonitorDeviceManager::openOutput (const juce::String& deviceName, double sampleRate, int bufferSize)
{
    closeAudioDevice();

    // A saved state that names the type and no device chooses the type and opens nothing.
    if (getCurrentAudioDeviceType() != PlatformAudio::sharedTypeName)
    {
        juce::XmlElement typeOnly ("DEVICESETUP");
        typeOnly.setAttribute ("deviceType", PlatformAudio::sharedTypeName);
        initialise (0, 2, &typeOnly, false);
    }

    // Without the type the framework would report success with nothing open.
    if (getCurrentAudioDeviceType() != PlatformAudio::sharedTypeName)
        return "No \"" + PlatformAudio::sharedTypeName + "\" device type";

    auto setup = getAudioDeviceSetup();
    setup.outputDeviceName = deviceName;
    setup.inputDeviceName = {};
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.sampleRate = sampleRate;
    setup.bufferSize = bufferSize;

    return setAudioDeviceSetup (setup, true);
}
