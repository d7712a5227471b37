#include "engine/MonitorDeviceManager.h"

#include "platform/PlatformAudio.h"

void MonitorDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    juce::AudioDeviceManager::createAudioDeviceTypes (types);
    PlatformAudio::appendSharedTypes (types);
}
