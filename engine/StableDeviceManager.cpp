#include "engine/StableDeviceManager.h"

#include "engine/StableDevice.h"
#include "engine/StableDeviceType.h"
#include "platform/PlatformAudio.h"

const juce::String stableTypeName = juce::String::fromUTF8 ("Windows Audio (安定モード)");
const juce::String stableLowLatencyTypeName = juce::String::fromUTF8 ("Windows Audio (安定モード・低遅延)");

void StableDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    juce::AudioDeviceManager::createAudioDeviceTypes (types);

    // Off Windows our own shared types stand in for the framework's, under the same names.
    PlatformAudio::appendSharedTypes (types);

    // Each stable type wraps an instance of its own, not the one in the list above.
    if (auto lowLatency = PlatformAudio::createWasapiType (juce::WASAPIDeviceMode::sharedLowLatency))
        types.add (new StableDeviceType (stableLowLatencyTypeName, std::move (lowLatency), &stableMarginMs));

    if (auto shared = PlatformAudio::createWasapiType (juce::WASAPIDeviceMode::shared))
        types.add (new StableDeviceType (stableTypeName, std::move (shared), &stableMarginMs));
}

StableDeviceFigures StableDeviceManager::getStableFigures()
{
    return figuresOf (getCurrentAudioDevice());
}

StableDeviceFigures StableDeviceManager::figuresOf (juce::AudioIODevice* device)
{
    if (auto* stable = dynamic_cast<StableDevice*> (device))
        return stable->getFigures();

    return {};
}

void StableDeviceManager::setStableMarginMs (int marginMs) noexcept
{
    stableMarginMs = juce::jlimit (minMarginMs, maxMarginMs, marginMs);
}

int StableDeviceManager::getStableMarginMs() const noexcept
{
    return stableMarginMs.load();
}
