// The health figures' share of the main component: the dropout bookkeeping, the snapshot the
// chip and the panel show, and the panel itself.

#include "ui/MainComponent.h"

#include "engine/StableDeviceManager.h"
#include "ui/HealthPanel.h"
#include "ui/SlotView.h"

namespace
{
/** An xrun count as the health figures take it: unsupported (negative) counts as none. */
int xrunsOf (juce::AudioIODevice* device)
{
    return device != nullptr ? juce::jmax (0, device->getXRunCount()) : 0;
}

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}
}

MainComponent::DropoutCounters MainComponent::readDropoutCounters (const StableDeviceFigures& stable,
                                                                  juce::AudioIODevice* device, int overruns)
{
    // A stable device's own counts are its underruns and overflows; what Windows dropped is
    // what its two inner devices count.
    if (stable.present)
        return { stable.innerXruns, overruns, stable.underruns, stable.overflows };

    return { xrunsOf (device), overruns, 0, 0 };
}

MainComponent::DropoutCounters MainComponent::readDropoutCounters()
{
    return readDropoutCounters (engine.deviceManager.getStableFigures(), engine.deviceManager.getCurrentAudioDevice(),
                                engine.overrunCount);
}

void MainComponent::updateDropoutFigures()
{
    updateDropoutFigures (readDropoutCounters(), nowMs());
}

void MainComponent::updateDropoutFigures (const DropoutCounters& raw, double now)
{
    const auto startCount = engine.deviceStartCount.load();
    auto settle = false;

    // A device (re)start glitches by itself: what happens in its first seconds is not counted,
    // and the totals reached before it carry on.
    if (startCount != seenStartCount)
    {
        seenStartCount = startCount;
        std::copy (std::begin (dropoutTotals), std::end (dropoutTotals), std::begin (dropoutCarried));
        settleUntilMs = now + settleMs;
        settle = true;
    }
    else
    {
        settle = settleUntilMs > now;
    }

    if (settle)
    {
        for (size_t i = 0; i < raw.size(); ++i)
        {
            dropoutBaselines[i] = raw[i];
            dropoutTotals[i] = dropoutCarried[i];
        }

        return;
    }

    auto sum = 0;

    for (size_t i = 0; i < raw.size(); ++i)
    {
        if (raw[i] < dropoutBaselines[i])
        {
            // The counter went back (a new device object): count on from where it stands.
            dropoutBaselines[i] = raw[i];
            dropoutTotals[i] = dropoutCarried[i];
        }
        else
        {
            dropoutTotals[i] = dropoutCarried[i] + (raw[i] - dropoutBaselines[i]);
        }

        sum += dropoutTotals[i];
    }

    if (sum > dropoutCount)
        lastDropoutMs = now;

    dropoutCount = sum;
}

void MainComponent::resetDropoutFigures()
{
    const auto raw = readDropoutCounters();

    for (size_t i = 0; i < raw.size(); ++i)
    {
        dropoutBaselines[i] = raw[i];
        dropoutCarried[i] = 0;
        dropoutTotals[i] = 0;
    }

    dropoutCount = 0;
    lastDropoutMs = 0.0;
    engine.resetCpuPeak();
    healthChip.update (getHealthInfo());
}

HealthInfo MainComponent::getHealthInfo()
{
    return getHealthInfo (nowMs());
}

HealthInfo MainComponent::getHealthInfo (double now)
{
    HealthInfo info;
    info.cpuLoad = engine.cpuLoad;
    info.cpuPeak = engine.cpuPeak;
    info.dropoutCount = dropoutCount;
    info.secondsSinceDropout = lastDropoutMs > 0.0 ? (now - lastDropoutMs) / 1000.0 : -1.0;

    auto* device = engine.deviceManager.getCurrentAudioDevice();

    if (device != nullptr)
    {
        info.bufferSize = device->getCurrentBufferSizeSamples();
        info.sampleRate = device->getCurrentSampleRate();
    }
    else
    {
        info.bufferSize = engine.blockSize;
        info.sampleRate = engine.sampleRate;
    }

    info.latencyMs = engine.getLatencyMs();
    const auto stable = engine.deviceManager.getStableFigures();
    info.stableMode = stable.running;
    info.marginMs = engine.deviceManager.getStableMarginMs();
    info.deviceXruns = dropoutTotals[0];
    info.overruns = dropoutTotals[1];
    info.underruns = dropoutTotals[2];
    info.overflows = dropoutTotals[3];

    if (info.stableMode)
    {
        const auto rate = juce::jmax (info.sampleRate, 1.0);
        info.bufferedMs = stable.fillSamples * 1000.0 / rate;
        info.targetMs = stable.targetSamples * 1000.0 / rate;
        info.driftPpm = stable.driftPpm;
    }

    const auto allOff = engine.bypassAll.load();

    for (const auto& slot : engine.slots)
        if (slot != nullptr)
            info.effects.push_back ({ slot->description.name, slot->load.load(), allOff || ! SlotView::isApplied (*slot) });

    return info;
}

void MainComponent::showHealthPanel()
{
    // The call-out box can outlive this component (it closes only when the user clicks
    // elsewhere), so the panel reaches back through a pointer that notices the component going.
    juce::Component::SafePointer<MainComponent> owner (this);

    auto panel = std::make_unique<HealthPanel> (
        [owner] { return owner != nullptr ? owner->getHealthInfo() : HealthInfo(); },
        [owner] { if (owner != nullptr) owner->resetDropoutFigures(); },
        [owner] (int marginMs)
        {
            if (owner != nullptr)
            {
                owner->engine.deviceManager.setStableMarginMs (marginMs);
                owner->settingsSaveCountdown = saveDelayTicks;
            }
        });

    juce::CallOutBox::launchAsynchronously (std::move (panel), healthChip.getBounds(), this);
}
