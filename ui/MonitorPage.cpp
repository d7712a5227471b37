// The monitor page: where the processed voice is heard.

#include "ui/MainComponent.h"

void MainComponent::buildMonitorPage()
{
    monitorPageSwitch.getProperties().set ("switch", true);
}

void MainComponent::refillMonitorDevices()
{
}

void MainComponent::applyMonitor()
{
}
