#include "engine/AudioEngine.h"
#include "engine/EngineBlockMath.h"
#include "engine/TrialPhase.h"

namespace
{
using namespace EngineBlockMath;

// Ends the block's load measurement on every way out of the callback, after the lock has
// been let go of (it is declared before the lock).
struct LoadMeasurement
{
    LoadMeasurement (AudioEngine& e, int n) noexcept
        : engine (e), numSamples (n), start (juce::Time::getHighResolutionTicks()) {}

    ~LoadMeasurement()
    {
        const auto elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        const auto load = (float) (elapsed / blockSeconds (numSamples, engine.sampleRate.load()));

        engine.cpuLoad.store (0.92f * engine.cpuLoad.load() + 0.08f * load);
        // The peak has a second writer, the reset: a reset that comes between the read and
        // the write here makes the exchange fail, and the block's value is made again from it.
        auto peak = engine.cpuPeak.load();

        while (! engine.cpuPeak.compare_exchange_weak (peak, juce::jmax (0.995f * peak, load)))
        {
        }

        if (load > 1.0f)
            engine.overrunCount.store (engine.overrunCount.load() + 1);
    }

    AudioEngine& engine;
    const int numSamples;
    const juce::int64 start;
};
}

//==============================================================================
AudioEngine::AudioEngine()
{
    formatManager.addDefaultFormats();
    monitorFifoBuffer.setSize (2, monitorFifoSize);
    monitorFifoBuffer.clear();
    scanPath = getDefaultVst3Paths();

    for (auto& sample : spectrumRing)
        sample.store (0.0f, std::memory_order_relaxed);
}

AudioEngine::~AudioEngine()
{
    monitorDeviceManager.removeAudioCallback (&monitorCallback);
    monitorDeviceManager.closeAudioDevice();
    deviceManager.removeAudioCallback (this);
    deviceManager.closeAudioDevice();

    slots.clear();
    std::vector<std::shared_ptr<PluginSlot>> released;
    std::vector<ShadowPair> releasedPairs;
    {
        const juce::SpinLock::ScopedLockType lock (chainLock);
        released.swap (activeSlots);
        releasedPairs.swap (activeShadowPairs);
    }
}

//==============================================================================
void AudioEngine::audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                                    int numInputChannels,
                                                    float* const* outputChannelData,
                                                    int numOutputChannels,
                                                    int numSamples,
                                                    const juce::AudioIODeviceCallbackContext& context)
{
    // An empty block carries nothing, and its duration of zero would poison the load figures.
    if (numSamples <= 0)
        return;

    const juce::ScopedNoDenormals noDenormals;
    const LoadMeasurement measurement (*this, numSamples);
    const auto n = numSamples;

    try
    {
        const juce::SpinLock::ScopedLockType lock (chainLock);

        growBuffer (workBuffer, n);

        if (numInputChannels > 0 && inputChannelData != nullptr && inputChannelData[0] != nullptr)
            workBuffer.copyFrom (0, 0, inputChannelData[0], n);
        else
            workBuffer.clear (0, 0, n);

        recordTake (workBuffer.getReadPointer (0), n);

        const auto state = beginTrialBlock();

        // The second chain run of a trial block works on one of these two; the tail feeds
        // the main chain from the playback buffer, so both must hold the whole block.
        growBuffer (crossfadeBuffer, n);
        growBuffer (playbackBuffer, n);

        workBuffer.applyGain (0, 0, n, gainFactor (inputGainDb.load()));
        workBuffer.copyFrom (1, 0, workBuffer, 0, 0, n);

        const auto allOff = bypassAll.load();
        const auto source = spectrumSource.load();

        if (state != TrialPhase::trial)
        {
            updateMeter (inputLevel, workBuffer.getReadPointer (0), n);

            if (source == 0)
                writeSpectrum (workBuffer.getReadPointer (0), n);
        }

        if (state == TrialPhase::idle)
            processChain (workBuffer, n, false, true, allOff, workMidi);
        else
            processTrialState (state, n, allOff);

        endTrialBlock (state, n);

        const auto outGain = mute.load() ? 0.0f : gainFactor (outputGainDb.load());
        workBuffer.applyGain (0, 0, n, outGain);
        workBuffer.applyGain (1, 0, n, outGain);
        silenceUnlessFinite (workBuffer, n);

        if (state != TrialPhase::trial)
        {
            updateMeter (outputLevelLeft, workBuffer.getReadPointer (0), n);
            updateMeter (outputLevelRight, workBuffer.getReadPointer (1), n);

            if (source == 1)
                writeSpectrum (workBuffer.getReadPointer (0), n);
        }
        else
        {
            processPlaybackBlock (n, source, allOff);
        }

        for (int ch = 0; ch < numOutputChannels; ++ch)
        {
            if (outputChannelData == nullptr || outputChannelData[ch] == nullptr)
                continue;

            if (ch < 2)
                juce::FloatVectorOperations::copy (outputChannelData[ch], workBuffer.getReadPointer (ch), n);
            else
                juce::FloatVectorOperations::clear (outputChannelData[ch], n);
        }

        if (monitorOn.load())
        {
            const auto& heard = state == TrialPhase::trial ? playbackBuffer : workBuffer;
            pushMonitor (heard.getReadPointer (0), heard.getReadPointer (1), n, DriftReader::blockTime (context));
        }
    }
    catch (...)
    {
        // A plug-in's throw is caught where it runs (processChain); whatever else throws here
        // costs this block, not the process: the block goes out silent.
        if (outputChannelData != nullptr)
            for (int ch = 0; ch < numOutputChannels; ++ch)
                if (outputChannelData[ch] != nullptr)
                    juce::FloatVectorOperations::clear (outputChannelData[ch], n);
    }
}

void AudioEngine::writeSpectrum (const float* data, int numSamples) noexcept
{
    auto pos = spectrumWritePos.load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        spectrumRing[pos].store (data[i], std::memory_order_relaxed);
        pos = (pos + 1) & (spectrumSize - 1);
    }

    spectrumWritePos.store (pos, std::memory_order_release);
}

void AudioEngine::readSpectrumRing (const std::atomic<float>* ring, int writePos, float* dest, int count) noexcept
{
    count = juce::jlimit (0, spectrumSize, count);
    auto pos = (writePos - count) & (spectrumSize - 1);

    for (int i = 0; i < count; ++i)
    {
        dest[i] = ring[pos].load (std::memory_order_relaxed);
        pos = (pos + 1) & (spectrumSize - 1);
    }
}

void AudioEngine::processChain (juce::AudioBuffer<float>& buffer, int numSamples, bool useShadow,
                                bool meter, bool allOff, juce::MidiBuffer& midi)
{
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto rate = sampleRate.load();

    const auto runEntry = [&] (PluginSlot& slot, PluginSlot& runner)
    {
        auto* instance = runner.instance.get();

        if (instance == nullptr || slot.bypassed.load() || slot.failed.load() || allOff)
        {
            if (meter)
                slot.level.store (0.85f * slot.level.load());

            return;
        }

        const auto ch = juce::jmin (runner.numChannels, buffer.getNumChannels());

        for (int c = 2; c < ch; ++c)
            juce::FloatVectorOperations::clear (channels[c], numSamples);

        // A plug-in is prepared for the device's announced block size and may not take more
        // in one call: a longer device block is handed over in pieces of that size.
        const auto prepared = juce::jmax (1, blockSize.load());
        float* piece[maxWorkChannels] {};
        double seconds = 0.0;

        try
        {
            for (int start = 0; start < numSamples; start += prepared)
            {
                const auto length = juce::jmin (prepared, numSamples - start);

                for (int c = 0; c < ch; ++c)
                    piece[c] = channels[c] + start;

                juce::AudioBuffer<float> view (piece, ch, length);
                midi.clear();

                const auto before = juce::Time::getHighResolutionTicks();
                instance->processBlock (view, midi);
                seconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - before);
            }
        }
        catch (...)
        {
            // A plug-in that throws would throw again in every block. The chain goes on
            // without it until the user switches it on again; this block loses what the
            // plug-in had half written.
            slot.failed.store (true);

            for (int c = 0; c < ch; ++c)
                juce::FloatVectorOperations::clear (channels[c], numSamples);

            if (meter)
                slot.level.store (0.85f * slot.level.load());

            return;
        }

        if (instance->getTotalNumOutputChannels() == 1)
            juce::FloatVectorOperations::copy (channels[1], channels[0], numSamples);

        slot.load.store (0.9f * slot.load.load() + 0.1f * (float) (seconds / blockSeconds (numSamples, rate)));

        if (meter)
            updateMeter (slot.level, channels[0], numSamples);
    };

    if (useShadow)
    {
        for (auto& pair : activeShadowPairs)
            if (pair.source != nullptr && pair.clone != nullptr)
                runEntry (*pair.source, *pair.clone);
    }
    else
    {
        for (auto& slot : activeSlots)
            if (slot != nullptr)
                runEntry (*slot, *slot);
    }
}

void AudioEngine::pushMonitor (const float* left, const float* right, int numSamples, double time)
{
    int start1, size1, start2, size2;
    monitorFifo.prepareToWrite (numSamples, start1, size1, start2, size2);

    if (size1 > 0)
    {
        monitorFifoBuffer.copyFrom (0, start1, left, size1);
        monitorFifoBuffer.copyFrom (1, start1, right, size1);
    }

    if (size2 > 0)
    {
        monitorFifoBuffer.copyFrom (0, start2, left + size1, size2);
        monitorFifoBuffer.copyFrom (1, start2, right + size1, size2);
    }

    monitorFifo.finishedWrite (size1 + size2);
    monitorClock.wrote (size1 + size2, time, sampleRate.load());
}

double AudioEngine::getLatencyMs() const
{
    double samples = 0.0;

    // What the devices report covers their blocks: a sample waits for the rest of its input
    // block and the output block plays after the callback. The callback between them adds
    // nothing, so the output block is not counted again.
    if (auto* device = const_cast<StableDeviceManager&> (deviceManager).getCurrentAudioDevice())
        samples = device->getInputLatencyInSamples() + device->getOutputLatencyInSamples();

    for (const auto& slot : slots)
        if (slot != nullptr && slot->instance != nullptr && slot->isSwitchedOn())
            samples += slot->instance->getLatencySamples();

    const auto rate = sampleRate.load();
    return rate > 0.0 ? samples * 1000.0 / rate : 0.0;
}

void AudioEngine::resetCpuPeak() noexcept
{
    cpuPeak.exchange (cpuLoad.load());
}

//==============================================================================
void AudioEngine::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    deviceStartCount.store (deviceStartCount.load() + 1);

    const auto rate = device->getCurrentSampleRate();
    const auto size = device->getCurrentBufferSizeSamples();
    sampleRate.store (rate);
    blockSize.store (size);

    const juce::SpinLock::ScopedLockType lock (chainLock);

    // The device delivers no blocks while it starts, so the buffers can be made anew here.
    const auto bufferLength = juce::jmax (1, 2 * size);
    workBuffer.setSize (maxWorkChannels, bufferLength);
    workBuffer.clear();
    playbackBuffer.setSize (maxWorkChannels, bufferLength);
    playbackBuffer.clear();

    for (auto& slot : activeSlots)
        if (slot != nullptr && slot->instance != nullptr)
        {
            slot->instance->releaseResources();
            slot->instance->prepareToPlay (rate, size);
        }

    for (auto& pair : activeShadowPairs)
        if (pair.clone != nullptr && pair.clone->instance != nullptr)
        {
            pair.clone->instance->releaseResources();
            pair.clone->instance->prepareToPlay (rate, size);
        }

    crossfadeBuffer.setSize (maxWorkChannels, bufferLength);
    crossfadeBuffer.clear();

    resetTrialOnDeviceStart (rate);
    requestMonitorFifoReset();
}

void AudioEngine::audioDeviceStopped()
{
    {
        const juce::SpinLock::ScopedLockType lock (chainLock);

        for (auto& slot : activeSlots)
            if (slot != nullptr && slot->instance != nullptr)
                slot->instance->releaseResources();

        for (auto& pair : activeShadowPairs)
            if (pair.clone != nullptr && pair.clone->instance != nullptr)
                pair.clone->instance->releaseResources();
    }

    // No more blocks come to decay the levels or fill the ring: without this the meters and
    // the spectrum would keep showing the last sound while nothing runs.
    inputLevel = 0.0f;
    outputLevelLeft = 0.0f;
    outputLevelRight = 0.0f;

    for (auto& sample : spectrumRing)
        sample.store (0.0f, std::memory_order_relaxed);
}

bool AudioEngine::carriesVoice() const
{
    auto* device = deviceManager.getCurrentAudioDevice();

    return device != nullptr
        && ! device->getActiveInputChannels().isZero()
        && ! device->getActiveOutputChannels().isZero();
}
