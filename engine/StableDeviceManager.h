#pragma once

#include "engine/StableDevice.h"
#include "engine/StableDeviceFigures.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

/** "Windows Audio (安定モード)": the stable-mode type over the shared Windows audio type. */
extern const juce::String stableTypeName;

/** "Windows Audio (安定モード・低遅延)": the stable-mode type over the low-latency type. */
extern const juce::String stableLowLatencyTypeName;

/** The engine's main device manager: the framework's device types, followed by the
    stable-mode types that join a separate input and output device with drift correction.

    It keeps stable mode's margin, which its stable devices and the monitor output read once
    per block, and shows the figures of its current stable device.
*/
class StableDeviceManager : public juce::AudioDeviceManager
{
public:
    static constexpr int minMarginMs = 1;
    static constexpr int maxMarginMs = 50;

    StableDeviceManager() = default;

    /** The figures of the current device when it is a stable device; none otherwise. Message thread. */
    StableDeviceFigures getStableFigures();

    /** The figures of a device, when it is a stable device; none otherwise. */
    static StableDeviceFigures figuresOf (juce::AudioIODevice* device);

    /** The margin of stable mode's target in milliseconds, limited to 1 ... 50; every stable
        device of this manager and the monitor output take it at their next block.
    */
    void setStableMarginMs (int marginMs) noexcept;
    int getStableMarginMs() const noexcept;

protected:
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

private:
    std::atomic<int> stableMarginMs { StableDevice::defaultMarginMs };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StableDeviceManager)
};
