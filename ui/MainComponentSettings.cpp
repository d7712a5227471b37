// What the settings file restores into the main component at start-up.

#include "ui/MainComponent.h"

#include "settings/AppSettings.h"
#include "settings/UiScale.h"
#include "look/Alerts.h"

void MainComponent::loadFromSettings (const juce::XmlElement* document)
{
    const auto settings = AppSettings::fromXml (document);
    applySettings (document != nullptr ? &settings : nullptr);
}

void MainComponent::applySettings (const AppSettings* read)
{
    if (read != nullptr)
    {
        const auto& settings = *read;

        if (settings.plugins != nullptr)
        {
            const auto failed = engine.loadChainFromXml (*settings.plugins);

            if (! failed.isEmpty())
            {
                const auto text = juce::String::fromUTF8 ("次のプラグインを読み込めませんでした:\n")
                                + failed.joinIntoString ("\n");

                if (onStartupWarning != nullptr)
                    onStartupWarning (text);
                else
                    showWarning (text);
            }
        }

        inputGainSlider.setValue (settings.inputGainDb, juce::sendNotificationSync);
        outputGainSlider.setValue (settings.outputGainDb, juce::sendNotificationSync);
        engine.inputGainDb = settings.inputGainDb;
        engine.outputGainDb = settings.outputGainDb;

        for (const auto& preset : settings.presets)
        {
            // Read in any letter case, kept in the one spelling the comparisons know.
            auto* copy = presets.add (new juce::XmlElement (*preset));
            copy->setTagName ("PRESET");
        }

        currentPreset = settings.currentPreset;

        if (settings.presetDirty && juce::isPositiveAndBelow (currentPreset, presets.size()))
        {
            savedSnapshot = snapshotOfStoredPreset (*presets[currentPreset]);
            presetDirty = true;
        }

        miniOnCloseSwitch.setToggleState (settings.miniOnClose, juce::dontSendNotification);
        cableNoticeSwitch.setToggleState (! settings.hideCableNotice, juce::dontSendNotification);

        // The cable named there is never shown as the monitor: it is never opened as one.
        if (settings.monitorDevice.isNotEmpty() && MonitorDeviceManager::canServe (settings.monitorDevice))
            monitorDeviceBox.setText (settings.monitorDevice, juce::dontSendNotification);

        // A headset that is not there yet (a start at logon) must not cost the user the choice.
        if (settings.monitorOn)
            openWishedMonitor (true);

        // Notified, so that the spectrum and the save countdown follow the restored size.
        fftSizeBox.setSelectedId (juce::jlimit (10, 12, settings.fftOrder), juce::sendNotificationSync);

        engine.spectrumSource = settings.spectrumSource;
        (settings.spectrumSource == 1 ? spectrumOutputButton : spectrumInputButton)
            .setToggleState (true, juce::dontSendNotification);
    }

    if (presets.isEmpty())
    {
        presets.add (createPresetXml (juce::String::fromUTF8 ("デフォルト")).release());
        currentPreset = 0;
    }

    if (! juce::isPositiveAndBelow (currentPreset, presets.size()))
        currentPreset = 0;

    // The snapshot is the live state as just loaded, so a file saved without the unsaved
    // mark starts clean even when its chain and its current preset differ.
    if (! presetDirty)
        savedSnapshot = presetToString (*createPresetXml (presets[currentPreset]->getStringAttribute ("name")));

    // The cards and the rows show the chain as it was restored.
    refreshChain();
    updateStatus();
    refreshPresetHeader();
}

void MainComponent::storeSettings (AppSettings& s)
{
    // A quit right after a change must not lose the unsaved mark to the timer's delay.
    if (presetCheckPending || ! editorWindows.empty())
        checkDirty();

    s.inputGainDb = engine.inputGainDb;
    s.outputGainDb = engine.outputGainDb;
    s.monitorDevice = monitorDeviceBox.getText();
    // A monitor that the trial playback switched on by itself is not the user's choice.
    s.monitorOn = (monitorSwitch.getToggleState() && ! monitorForTrial) || monitorAwaitsDevice;
    s.spectrumSource = engine.spectrumSource;
    s.fftOrder = spectrum.fftOrder;
    s.miniOnClose = miniOnCloseSwitch.getToggleState();
    s.hideCableNotice = ! cableNoticeSwitch.getToggleState();

    s.presets.clear();

    for (auto* preset : presets)
        s.presets.push_back (std::make_unique<juce::XmlElement> (*preset));

    s.currentPreset = currentPreset;
    s.presetDirty = presetDirty;
}

bool MainComponent::showsMiniOnClose() const
{
    return miniOnCloseSwitch.getToggleState();
}
