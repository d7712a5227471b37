// The advanced settings page: start-up, display, plug-ins and the settings file.

#include "ui/MainComponent.h"

void MainComponent::buildAdvancedPage()
{
    autostartSwitch.getProperties().set ("switch", true);
    miniOnCloseSwitch.getProperties().set ("switch", true);
    cableNoticeSwitch.getProperties().set ("switch", true);
    miniOnCloseSwitch.setToggleState (true, juce::dontSendNotification);
    cableNoticeSwitch.setToggleState (true, juce::dontSendNotification);

    advancedScanButton.onClick = [this] { startScan (false); };
    scanFoldersButton.onClick = [this] { showScanSettings(); };
}

void MainComponent::updateScanInfo()
{
}
