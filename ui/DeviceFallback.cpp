#include "ui/DeviceFallback.h"

DeviceFallback::DeviceFallback (juce::AudioDeviceManager& m)
    : manager (m)
{
    noteRunning();
}

void DeviceFallback::noteRunning()
{
    if (manager.getCurrentAudioDevice() == nullptr)
        return;

    runningType = manager.getCurrentAudioDeviceType();
    running = manager.getAudioDeviceSetup();
}

DeviceFallback::Outcome DeviceFallback::apply (const juce::AudioDeviceManager::AudioDeviceSetup& wanted)
{
    const auto wasRunning = manager.getCurrentAudioDevice() != nullptr;
    noteRunning();

    Outcome outcome;
    outcome.error = manager.setAudioDeviceSetup (wanted, true);

    if (outcome.error.isEmpty())
        noteRunning();
    else if (wasRunning && manager.getCurrentAudioDevice() == nullptr)
        outcome.restored = restore (outcome.restoreError);

    return outcome;
}

bool DeviceFallback::restoreAfterFailedChange()
{
    if (manager.getCurrentAudioDevice() != nullptr)
    {
        noteRunning();
        return false;
    }

    // A device that went away leaves the setup naming it (the device retry deals with it);
    // a failed open leaves no name at all.
    const auto setup = manager.getAudioDeviceSetup();

    if (setup.inputDeviceName.isNotEmpty() || setup.outputDeviceName.isNotEmpty())
    {
        running.reset();   // nothing runs to go back to
        return false;
    }

    if (! running.has_value())
        return false;

    // The chosen state is only rewritten by a change that worked: when it names no device,
    // the user chose none.
    if (const auto chosen = manager.createStateXml())
        if (chosen->getStringAttribute ("audioInputDeviceName").isEmpty()
            && chosen->getStringAttribute ("audioOutputDeviceName").isEmpty())
            return false;

    juce::String error;
    return restore (error);
}

bool DeviceFallback::restore (juce::String& error)
{
    // Tried once: when it fails as well, nothing more is tried until something runs again,
    // or every change message of a failed attempt would start the next one.
    const auto setup = *running;
    const auto type = runningType;
    running.reset();

    if (manager.getCurrentAudioDeviceType() != type)
        manager.setCurrentAudioDeviceType (type, true);

    if (manager.getCurrentAudioDevice() == nullptr || manager.getAudioDeviceSetup() != setup)
        error = manager.setAudioDeviceSetup (setup, true);

    if (manager.getCurrentAudioDevice() == nullptr)
    {
        if (error.isEmpty())
            error = "the device did not open";

        return false;
    }

    noteRunning();
    error.clear();
    return true;
}
