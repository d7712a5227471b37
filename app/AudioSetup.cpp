#include "app/AudioSetup.h"
#include "engine/StableDeviceManager.h"

void AudioSetup::restore (juce::AudioDeviceManager& manager, const juce::XmlElement* saved,
                          bool tryMigration)
{
    // Errors are not shown here: the status bar says whether a device runs.
    manager.initialise (1, 2, saved, true);

    if (saved == nullptr)
        chooseFirstRunDevices (manager);
    else if (tryMigration)
        migrateToStable (manager, *saved);
}

juce::String AudioSetup::stableMigrationTarget (const juce::String& oldType)
{
    if (oldType == "Windows Audio")
        return stableTypeName;

    if (oldType == "Windows Audio (Low Latency Mode)")
        return stableLowLatencyTypeName;

    return {};
}

juce::String AudioSetup::findCableOutput (juce::AudioDeviceManager& manager)
{
    if (auto* type = manager.getCurrentDeviceTypeObject())
    {
        type->scanForDevices();

        for (const auto& name : type->getDeviceNames (false))
            if (name.containsIgnoreCase ("CABLE Input"))
                return name;
    }

    return {};
}

void AudioSetup::chooseFirstRunDevices (juce::AudioDeviceManager& manager)
{
    manager.setCurrentAudioDeviceType (stableTypeName, true);
    auto setup = manager.getAudioDeviceSetup();
    const auto cable = findCableOutput (manager);

    if (cable.isNotEmpty())
        setup.outputDeviceName = cable;

    setup.useDefaultInputChannels = true;
    setup.useDefaultOutputChannels = true;
    manager.setAudioDeviceSetup (setup, true);
}

void AudioSetup::migrateToStable (juce::AudioDeviceManager& manager, const juce::XmlElement& saved)
{
    const auto oldType = manager.getCurrentAudioDeviceType();
    const auto newType = stableMigrationTarget (oldType);

    if (newType.isEmpty())
        return;

    const auto oldSetup = manager.getAudioDeviceSetup();
    manager.setCurrentAudioDeviceType (newType, true);

    auto newSetup = manager.getAudioDeviceSetup();
    newSetup.inputDeviceName = oldSetup.inputDeviceName;
    newSetup.outputDeviceName = oldSetup.outputDeviceName;
    newSetup.sampleRate = oldSetup.sampleRate;
    newSetup.bufferSize = oldSetup.bufferSize;
    newSetup.useDefaultInputChannels = true;
    newSetup.useDefaultOutputChannels = true;

    if (manager.setAudioDeviceSetup (newSetup, true).isNotEmpty())
    {
        manager.setCurrentAudioDeviceType (oldType, true);

        // Switching types opened the stable type's default devices as the chosen ones; when
        // the old setup does not open again either, the saved state must still be what the
        // next save writes, or the user's devices would be replaced by those defaults.
        if (manager.setAudioDeviceSetup (oldSetup, true).isNotEmpty())
            manager.initialise (1, 2, &saved, true);
    }
}
