/*
 * Wraps a device made by another device type so that it reports a different type name while
 * keeping the wrapped device's own name. Every other call goes straight to the owned inner device
 * and returns its result unchanged, so the wrapper changes only the type under which the device
 * appears.
 */
#include "platform/RenamedAudioDevice.h"

// The base class is built before the member, so device->getName() is read while the pointer still
// owns the device; the move into inner comes only afterwards, which keeps that read valid.
RenamedAudioDevice::RenamedAudioDevice (std::unique_ptr<juce::AudioIODevice> device, const juce::String& typeName)
    : juce::AudioIODevice (device->getName(), typeName),
      inner (std::move (device))
{
}

// Destroying the wrapper destroys inner with it, since the wrapper is its only owner.
RenamedAudioDevice::~RenamedAudioDevice() = default;

// Each forwarder returns exactly what inner returns, so channel names, rates, sizes, latencies and
// state always match the wrapped device.
juce::StringArray RenamedAudioDevice::getOutputChannelNames()           { return inner->getOutputChannelNames(); }
juce::StringArray RenamedAudioDevice::getInputChannelNames()            { return inner->getInputChannelNames(); }
juce::Array<double> RenamedAudioDevice::getAvailableSampleRates()       { return inner->getAvailableSampleRates(); }
juce::Array<int> RenamedAudioDevice::getAvailableBufferSizes()          { return inner->getAvailableBufferSizes(); }
int RenamedAudioDevice::getDefaultBufferSize()                          { return inner->getDefaultBufferSize(); }
void RenamedAudioDevice::close()                                        { inner->close(); }
bool RenamedAudioDevice::isOpen()                                       { return inner->isOpen(); }
// The callback is handed to inner as it is; the wrapper adds no processing between the inner
// device and the client.
void RenamedAudioDevice::start (juce::AudioIODeviceCallback* callback)  { inner->start (callback); }
void RenamedAudioDevice::stop()                                         { inner->stop(); }
bool RenamedAudioDevice::isPlaying()                                    { return inner->isPlaying(); }
juce::String RenamedAudioDevice::getLastError()                         { return inner->getLastError(); }
int RenamedAudioDevice::getCurrentBufferSizeSamples()                   { return inner->getCurrentBufferSizeSamples(); }
double RenamedAudioDevice::getCurrentSampleRate()                       { return inner->getCurrentSampleRate(); }
int RenamedAudioDevice::getCurrentBitDepth()                            { return inner->getCurrentBitDepth(); }
juce::BigInteger RenamedAudioDevice::getActiveOutputChannels() const    { return inner->getActiveOutputChannels(); }
juce::BigInteger RenamedAudioDevice::getActiveInputChannels() const     { return inner->getActiveInputChannels(); }
int RenamedAudioDevice::getOutputLatencyInSamples()                     { return inner->getOutputLatencyInSamples(); }
int RenamedAudioDevice::getInputLatencyInSamples()                      { return inner->getInputLatencyInSamples(); }
int RenamedAudioDevice::getXRunCount() const noexcept                   { return inner->getXRunCount(); }

juce::String RenamedAudioDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                       double sampleRate, int bufferSizeSamples)
{
    // Channel masks, rate and size pass through untouched, and the returned text is inner's own
    // error text.
    return inner->open (inputChannels, outputChannels, sampleRate, bufferSizeSamples);
}
