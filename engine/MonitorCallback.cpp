// The monitor output: a second device that plays what the engine pushes into its FIFO.

#include "engine/AudioEngine.h"

AudioEngine::MonitorCallback::MonitorCallback (AudioEngine& engine) : owner (&engine) {}

AudioEngine::MonitorCallback::~MonitorCallback()
{
    readBuffer.setSize (0, 0);
    scratch.setSize (0, 0);
}

void AudioEngine::MonitorCallback::audioDeviceIOCallbackWithContext (const float* const*, int,
                                                                     float* const* outputChannelData,
                                                                     int numOutputChannels,
                                                                     int numSamples,
                                                                     const juce::AudioIODeviceCallbackContext&)
{
    for (int ch = 0; ch < numOutputChannels; ++ch)
        if (outputChannelData[ch] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[ch], numSamples);
}

void AudioEngine::MonitorCallback::audioDeviceAboutToStart (juce::AudioIODevice*) {}

void AudioEngine::MonitorCallback::audioDeviceStopped() {}

void AudioEngine::requestMonitorFifoReset() noexcept
{
    monitorFifoResetPending.store (true);
}

juce::StringArray AudioEngine::getMonitorOutputNames()
{
    return {};
}
