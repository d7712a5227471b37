// Plug-in scanning and the scan folders, as the main window starts them.

#include "ui/MainComponent.h"

#include "ui/LaunchDialog.h"
#include "ui/ScanComponent.h"
#include "ui/ScanReport.h"
#include "ui/ScanSettingsComponent.h"

void MainComponent::startScan (bool fromPicker)
{
    // The report comes through the message queue, by which time this component may be gone.
    juce::Component::SafePointer<MainComponent> safe (this);

    auto report = [safe, fromPicker] (int found, juce::StringArray failed)
    {
        if (safe == nullptr)
            return;

        auto& main = *safe;

        // The new known list is on disk before anything is shown.
        if (main.onSettingsChanged != nullptr)
            main.onSettingsChanged();

        main.updateScanInfo();

        if (fromPicker)
        {
            if (main.afterPickerScan != nullptr)
                main.afterPickerScan();

            return;
        }

        ScanReport::show (main.engine.getVst3Effects().size(), found, failed,
                          main.engine.knownPlugins.getBlacklistedFiles());
    };

    launchDialog (new ScanComponent (engine, std::move (report)),
                  juce::String::fromUTF8 ("VSTをスキャン"), false);
}

void MainComponent::showScanSettings()
{
    juce::Component::SafePointer<MainComponent> safe (this);

    auto onClose = [safe]
    {
        if (safe == nullptr)
            return;

        safe->settingsSaveCountdown = saveDelayTicks;
        safe->updateScanInfo();
    };

    launchDialog (new ScanSettingsComponent (engine, std::move (onClose)),
                  juce::String::fromUTF8 ("スキャン先フォルダの設定"), true);
}
