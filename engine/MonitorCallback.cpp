// The monitor output: a second device, on its own clock, that plays what the engine pushes
// into its FIFO, pulled with the same drift correction as the stable device's output side.

#include "engine/AudioEngine.h"
#include "engine/DriftReader.h"
#include "platform/PlatformAudio.h"

namespace
{
constexpr int monitorChannels = 2;
}

AudioEngine::MonitorCallback::MonitorCallback (AudioEngine& engine)
    : owner (&engine), reader (engine.monitorFifo, engine.monitorFifoBuffer, engine.monitorClock)
{
}

AudioEngine::MonitorCallback::~MonitorCallback() = default;

void AudioEngine::MonitorCallback::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    reader.prepare (monitorChannels, device != nullptr ? device->getCurrentBufferSizeSamples() : 0);

    // Attaching this callback to a newly opened device starts it from an empty FIFO. No block
    // of this callback runs meanwhile, so emptying it here keeps the reader the only one that
    // moves the read position.
    emptyFifo();
}

void AudioEngine::MonitorCallback::audioDeviceStopped() {}

void AudioEngine::MonitorCallback::emptyFifo() noexcept
{
    owner->monitorFifoResetPending.store (false);

    reader.start();
}

void AudioEngine::MonitorCallback::audioDeviceIOCallbackWithContext (const float* const*, int,
                                                                     float* const* outputChannelData,
                                                                     int numOutputChannels,
                                                                     int numSamples,
                                                                     const juce::AudioIODeviceCallbackContext& context)
{
    if (owner->monitorFifoResetPending.load())
        emptyFifo();

    // A block longer than the scratch buffer is pulled and played in pieces.
    auto done = 0;
    const auto time = DriftReader::blockTime (context);
    const auto rate = owner->sampleRate.load();

    while (done < numSamples && reader.getScratch().getNumChannels() == monitorChannels)
    {
        const auto block = reader.pull (monitorChannels, numSamples - done, rate, owner->blockSize.load(),
                                          owner->deviceManager.getStableMarginMs(), time + (rate > 0.0 ? done / rate : 0.0));
        const auto m = block.numSamples;

        if (block.corrected)
            ratio = block.ratio;

        if (m <= 0)
            break;

        // Channel 0 plays the left side and every further channel the right.
        for (int ch = 0; ch < numOutputChannels; ++ch)
            if (outputChannelData != nullptr && outputChannelData[ch] != nullptr)
                juce::FloatVectorOperations::copy (outputChannelData[ch] + done,
                                                   reader.getScratch().getReadPointer (juce::jmin (ch, 1)), m);

        done += m;
    }

    // Before the device has started there is nothing to play.
    if (numSamples > done)
        for (int ch = 0; ch < numOutputChannels; ++ch)
            if (outputChannelData != nullptr && outputChannelData[ch] != nullptr)
                juce::FloatVectorOperations::clear (outputChannelData[ch] + done, numSamples - done);
}

//==============================================================================
void AudioEngine::requestMonitorFifoReset() noexcept
{
    monitorFifoResetPending.store (true);
}

juce::StringArray AudioEngine::getMonitorOutputNames()
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const auto& types = monitorDeviceManager.getAvailableDeviceTypes();

        for (auto* type : types)
        {
            if (type->getTypeName() == PlatformAudio::sharedTypeName)
            {
                type->scanForDevices();
                return type->getDeviceNames (false);
            }
        }

        if (! types.isEmpty())
            return {};

        monitorDeviceManager.initialise (0, 2, nullptr, false, {}, nullptr);
    }

    return {};
}
