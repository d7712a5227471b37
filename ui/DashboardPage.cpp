// The dashboard: devices, meters, spectrum, the effect cards, gains and the quick switches.

#include "ui/MainComponent.h"

void MainComponent::buildDashboard()
{
    monitorSwitch.getProperties().set ("switch", true);
    muteSwitch.getProperties().set ("switch", true);
    muteSwitch.getProperties().set ("danger", true);
    bypassAllSwitch.getProperties().set ("switch", true);
    bypassAllSwitch.setToggleState (engine.bypassAll, juce::dontSendNotification);
    connectTrialControls();
}

void MainComponent::refreshDeviceCombos()
{
}

void MainComponent::refreshBufferSizes()
{
}
