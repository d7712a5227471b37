// The health figures' share of the main component: the dropout bookkeeping and the snapshot
// the chip and the panel show.

#include "ui/MainComponent.h"

void MainComponent::updateDropoutFigures()
{
}

HealthInfo MainComponent::getHealthInfo()
{
    HealthInfo info;
    info.cpuLoad = engine.cpuLoad;
    info.cpuPeak = engine.cpuPeak;
    info.dropoutCount = dropoutCount;
    info.latencyMs = engine.getLatencyMs();

    if (auto* device = engine.deviceManager.getCurrentAudioDevice())
    {
        info.bufferSize = device->getCurrentBufferSizeSamples();
        info.sampleRate = device->getCurrentSampleRate();
    }

    return info;
}

void MainComponent::showHealthPanel()
{
}
