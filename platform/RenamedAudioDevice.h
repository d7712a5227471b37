#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/** A real device of another framework type, shown under the type that listed it: the device
    manager finds a device's type by the name the device reports, so a device of the shared
    types must carry their name, not the name of the type that does the work.
*/
class RenamedAudioDevice : public juce::AudioIODevice
{
public:
    RenamedAudioDevice (std::unique_ptr<juce::AudioIODevice> device, const juce::String& typeName);
    ~RenamedAudioDevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override;
    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override;
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;
    int getXRunCount() const noexcept override;

    const std::unique_ptr<juce::AudioIODevice> inner;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenamedAudioDevice)
};
