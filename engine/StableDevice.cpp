/*
 * Joins an input-only and an output-only device into one juce::AudioIODevice for its client.
 * open() opens the output first and then the input at the output's actual rate, and only with both
 * halves sizes the FIFO, its buffer and the drift reader. start() resets them and starts the input
 * before the output. Each input block goes through InCb into the FIFO, and each output block goes
 * through OutCb to outputCallback, which pulls drift-corrected input and calls the client on the
 * output's thread. With one half only, that half's callback calls the client directly; the
 * counters are atomics the audio threads write and any thread reads.
 */
#include "engine/StableDevice.h"

#include "engine/DriftReader.h"

#include <cmath>

namespace
{
// The margin of a device made without a source: only ever read.
const std::atomic<int> fixedMargin { StableDevice::defaultMarginMs };

// A negative count from an inner device adds nothing, and a missing device counts zero.
int xrunsOf (const juce::AudioIODevice* device) noexcept
{
    return device != nullptr ? juce::jmax (0, device->getXRunCount()) : 0;
}
}

// The device takes the output's name, or the input's when there is no output. margin binds by
// reference to the source or to fixedMargin, so a source must outlive the device.
StableDevice::StableDevice (const juce::String& outName, const juce::String& inName, const juce::String& typeName,
                            const std::atomic<int>* marginSource)
    : juce::AudioIODevice (outName.isNotEmpty() ? outName : inName, typeName),
      inputName (inName),
      outputName (outName),
      margin (marginSource != nullptr ? *marginSource : fixedMargin)
{
    // The two callbacks reach this device only through owner, so it must be set before either
    // inner device can start.
    inCb.owner = this;
    outCb.owner = this;
}

StableDevice::~StableDevice()
{
    // Stopping and closing the inner devices comes before they are destroyed, so neither inner
    // device still calls inCb or outCb when it goes.
    close();
    outputDevice.reset();
    inputDevice.reset();
}

//==============================================================================
juce::AudioIODevice* StableDevice::pacingDevice() const noexcept
{
    // With both halves the output sets the client's buffer size and rate; an input-only device
    // uses the input's, and an empty one reports none.
    return outputDevice != nullptr ? outputDevice.get() : inputDevice.get();
}

juce::StringArray StableDevice::getOutputChannelNames()
{
    return outputDevice != nullptr ? outputDevice->getOutputChannelNames() : juce::StringArray();
}

juce::StringArray StableDevice::getInputChannelNames()
{
    return inputDevice != nullptr ? inputDevice->getInputChannelNames() : juce::StringArray();
}

juce::Array<double> StableDevice::getAvailableSampleRates()
{
    // With one half, that half's rates are the whole list.
    if (outputDevice == nullptr)
        return inputDevice != nullptr ? inputDevice->getAvailableSampleRates() : juce::Array<double>();

    const auto outputRates = outputDevice->getAvailableSampleRates();

    if (inputDevice == nullptr)
        return outputRates;

    const auto inputRates = inputDevice->getAvailableSampleRates();
    juce::Array<double> common;

    // Keeps each output rate the input also offers within 1 Hz: output 44100 and 48000 with input
    // 48000 give 48000. With no rate in common the output's list stands, and open() then refuses a
    // mismatch.
    for (auto rate : outputRates)
        for (auto inputRate : inputRates)
            if (std::abs (rate - inputRate) < 1.0)
            {
                common.add (rate);
                break;
            }

    return common.isEmpty() ? outputRates : common;
}

juce::Array<int> StableDevice::getAvailableBufferSizes()
{
    auto* d = pacingDevice();
    return d != nullptr ? d->getAvailableBufferSizes() : juce::Array<int>();
}

int StableDevice::getDefaultBufferSize()
{
    auto* d = pacingDevice();
    return d != nullptr ? d->getDefaultBufferSize() : 0;
}

int StableDevice::getCurrentBufferSizeSamples()
{
    auto* d = pacingDevice();
    return d != nullptr ? d->getCurrentBufferSizeSamples() : 0;
}

double StableDevice::getCurrentSampleRate()
{
    auto* d = pacingDevice();
    return d != nullptr ? d->getCurrentSampleRate() : 0.0;
}

int StableDevice::getCurrentBitDepth()
{
    return 32;
}

juce::BigInteger StableDevice::getActiveOutputChannels() const
{
    return outputDevice != nullptr ? outputDevice->getActiveOutputChannels() : juce::BigInteger();
}

juce::BigInteger StableDevice::getActiveInputChannels() const
{
    return inputDevice != nullptr ? inputDevice->getActiveInputChannels() : juce::BigInteger();
}

int StableDevice::getOutputLatencyInSamples()
{
    return outputDevice != nullptr ? outputDevice->getOutputLatencyInSamples() : 0;
}

int StableDevice::getInputLatencyInSamples()
{
    if (inputDevice == nullptr)
        return 0;

    // Example: level 960, input block 480, hand-over delay 2 ms at 48000 Hz add 480 + 96 samples
    // plus the resampler's delay to the input's own latency. An input-only device reports only its
    // own.
    auto latency = inputDevice->getInputLatencyInSamples();

    // The input device's own latency covers its block; what a sample waits beyond that in the
    // FIFO is the level less that block (the level counts what the input has taken in but not
    // yet delivered), and the resampler delays it a little more. The level counts a sample from
    // the input's typical hand-over, which a late capture makes later than the sample's own
    // time: it waited that long before it reached the FIFO.
    if (outputDevice != nullptr)
        latency += juce::jmax (0, fillSamples.load() - inputDevice->getCurrentBufferSizeSamples())
                 + DriftReader::resamplerLatency
                 + juce::roundToInt (inputClock.getHandOverDelay() * fifoRate);

    return latency;
}

int StableDevice::getXRunCount() const noexcept
{
    // The device's own underruns and overflows plus what each inner device counts.
    return underruns.load() + overflows.load() + xrunsOf (inputDevice.get()) + xrunsOf (outputDevice.get());
}

StableDeviceFigures StableDevice::getFigures() const noexcept
{
    StableDeviceFigures figures;
    figures.present = true;
    figures.running = running.load();
    figures.underruns = underruns.load();
    figures.overflows = overflows.load();
    figures.innerXruns = xrunsOf (inputDevice.get()) + xrunsOf (outputDevice.get());
    figures.fillSamples = fillSamples.load();
    figures.targetSamples = targetSamples.load();
    figures.inputBlockSamples = inputBlockSamples.load();
    figures.driftPpm = driftPpm.load();
    return figures;
}

juce::String StableDevice::getLastError() { return lastError; }
bool StableDevice::isOpen()               { return opened; }
bool StableDevice::isPlaying()            { return playing; }

//==============================================================================
juce::String StableDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                 double sampleRate, int bufferSizeSamples)
{
    // Reopening always starts from a stopped, closed pair, and a failed open leaves the device
    // closed.
    close();
    lastError.clear();

    auto rate = sampleRate;

    if (outputDevice != nullptr)
    {
        // The output opens with no inputs and the requested rate; its actual rate is what the
        // input must then match.
        lastError = outputDevice->open ({}, outputChannels, sampleRate, bufferSizeSamples);

        if (lastError.isNotEmpty())
            return lastError;

        rate = outputDevice->getCurrentSampleRate();
    }

    if (inputDevice != nullptr)
    {
        const auto sizes = inputDevice->getAvailableBufferSizes();
        auto inputSize = bufferSizeSamples;

        // When the input lacks the requested size it takes the first listed size at or above it,
        // else the last listed: with 128, 256 and 512 listed, a request of 200 gives 256 and 1000
        // gives 512. An empty list passes the request unchanged.
        if (! sizes.isEmpty() && ! sizes.contains (bufferSizeSamples))
        {
            inputSize = sizes.getLast();

            for (auto size : sizes)
                if (size >= bufferSizeSamples)
                {
                    inputSize = size;
                    break;
                }
        }

        lastError = inputDevice->open (inputChannels, {}, rate, inputSize);

        if (lastError.isNotEmpty())
        {
            // Closes the output that already opened too, so a failed open keeps neither half open.
            closeInner();
            return lastError;
        }

        // A difference over 1 Hz closes both halves and returns the message below as the error.
        if (outputDevice != nullptr
            && std::abs (inputDevice->getCurrentSampleRate() - outputDevice->getCurrentSampleRate()) > 1.0)
        {
            closeInner();
            lastError = juce::String::fromUTF8 ("マイクと出力のサンプルレートが違います。Windowsのサウンド設定で同じ値（例: 48000Hz）に揃えてください");
            return lastError;
        }
    }

    if (inputDevice != nullptr && outputDevice != nullptr)
    {
        const auto inBlock = inputDevice->getCurrentBufferSizeSamples();
        inputBlockSamples = inBlock;
        const auto outBlock = outputDevice->getCurrentBufferSizeSamples();
        // The largest of eight blocks of both sides, half a second of the output's rate and
        // initialFifoSize, rounded up to a power of two: blocks of 480 and 480 at 48000 Hz give
        // 24000, so 32768.
        const auto size = juce::nextPowerOfTwo (juce::jmax (fifoBlocks * (inBlock + outBlock),
                                                            (int) (fifoSeconds * outputDevice->getCurrentSampleRate()),
                                                            initialFifoSize));

        // One or two channels: a microphone with more active channels feeds only the first two,
        // and one with none still gets one.
        fifoChannels = juce::jlimit (1, 2, inputDevice->getActiveInputChannels().countNumberOfSetBits());

        fifoRate = outputDevice->getCurrentSampleRate();
        fifo.setTotalSize (size);
        fifoBuffer.setSize (fifoChannels, size);
        fifoBuffer.clear();
        // The reader is prepared for the longer of the two blocks.
        reader.prepare (fifoChannels, juce::jmax (inBlock, outBlock));

        // Room for the output channels of one piece of a block longer than the scratch.
        pieceOutputs.assign ((size_t) juce::jmax (outputChannels.getHighestBit() + 1,
                                                  outputDevice->getActiveOutputChannels().getHighestBit() + 1,
                                                  outputDevice->getOutputChannelNames().size()),
                             nullptr);
    }

    // A device with one half only is open without a FIFO; its callbacks never use it.
    opened = true;
    return {};
}

void StableDevice::closeInner()
{
    if (outputDevice != nullptr)
        outputDevice->close();

    if (inputDevice != nullptr)
        inputDevice->close();
}

void StableDevice::close()
{
    // Stopping first ends both callbacks and tells the client before the inner devices close.
    stop();
    closeInner();
    opened = false;
}

void StableDevice::start (juce::AudioIODeviceCallback* callback)
{
    // A closed device or a null callback starts nothing and leaves any running client as it was.
    if (! opened || callback == nullptr)
        return;

    // Stopping a previous run tells its client audioDeviceStopped before the new one starts.
    stop();

    // FIFO, writer clock, reader and counts are reset while neither inner device runs, so the
    // first blocks see an empty buffer and counts from zero.
    fifo.reset();
    inputClock.reset();
    reader.start();
    overflows = 0;
    underruns = 0;
    running = inputDevice != nullptr && outputDevice != nullptr;

    // The client is prepared before it is published and before either inner device starts, so no
    // block reaches it unprepared.
    callback->audioDeviceAboutToStart (this);
    client = callback;

    if (inputDevice != nullptr)
        inputDevice->start (&inCb);

    if (outputDevice != nullptr)
        outputDevice->start (&outCb);

    playing = true;
}

void StableDevice::stop()
{
    if (! playing)
        return;

    // Cleared first, so a second call returns at once.
    playing = false;

    if (outputDevice != nullptr)
        outputDevice->stop();

    if (inputDevice != nullptr)
        inputDevice->stop();

    running = false;

    // exchange hands the client over exactly once: the callbacks then see none, and
    // audioDeviceStopped is called once per start.
    if (auto* previous = client.exchange (nullptr))
        previous->audioDeviceStopped();
}

//==============================================================================
void StableDevice::countOverflow() noexcept
{
    overflows.fetch_add (1);
}

void StableDevice::passError (const juce::String& errorMessage)
{
    // An error with no client attached is dropped.
    if (auto* c = client.load())
        c->audioDeviceError (errorMessage);
}

void StableDevice::InCb::audioDeviceError (const juce::String& errorMessage)  { owner->passError (errorMessage); }
void StableDevice::OutCb::audioDeviceError (const juce::String& errorMessage) { owner->passError (errorMessage); }

void StableDevice::InCb::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                           float* const* outputChannelData, int numOutputChannels,
                                                           int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    // The input device is opened without outputs; whatever outputs it hands over stay silent.
    for (int i = 0; i < numOutputChannels; ++i)
        if (outputChannelData[i] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[i], numSamples);

    auto& d = *owner;

    // Input-only: the client runs on the input's thread with the raw block and no outputs.
    if (d.outputDevice == nullptr)
    {
        if (auto* c = d.client.load())
            c->audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, nullptr, 0, numSamples, context);

        return;
    }

    // A block that does not fit whole is dropped whole and counted; part of a block is never
    // written.
    if (d.fifo.getFreeSpace() < numSamples)
    {
        d.countOverflow();
        return;
    }

    int start1, size1, start2, size2;
    // The free region may wrap, so it comes as two parts, the second possibly empty.
    d.fifo.prepareToWrite (numSamples, start1, size1, start2, size2);

    for (int c = 0; c < d.fifoChannels; ++c)
    {
        const float* source = nullptr;

        // A mono microphone, or a channel the device left out, feeds from channel 0.
        if (c < numInputChannels && inputChannelData[c] != nullptr)
            source = inputChannelData[c];
        else if (numInputChannels > 0 && inputChannelData[0] != nullptr)
            source = inputChannelData[0];

        if (source != nullptr)
        {
            d.fifoBuffer.copyFrom (c, start1, source, size1);
            d.fifoBuffer.copyFrom (c, start2, source + size1, size2);
        }
        else
        {
            d.fifoBuffer.clear (c, start1, size1);
            d.fifoBuffer.clear (c, start2, size2);
        }
    }

    d.fifo.finishedWrite (size1 + size2);
    // The writer clock learns how many samples arrived and at what time, which the reader uses to
    // measure drift.
    d.inputClock.wrote (size1 + size2, DriftReader::blockTime (context), d.fifoRate);
}

void StableDevice::OutCb::audioDeviceIOCallbackWithContext (const float* const*, int,
                                                            float* const* outputChannelData, int numOutputChannels,
                                                            int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    owner->outputCallback (outputChannelData, numOutputChannels, numSamples, context);
}

void StableDevice::outputCallback (float* const* outputChannelData, int numOutputChannels, int numSamples,
                                   const juce::AudioIODeviceCallbackContext& context)
{
    // Loaded once, so the block uses one client even if stop() clears it meanwhile.
    auto* c = client.load();

    if (c == nullptr)
    {
        for (int i = 0; i < numOutputChannels; ++i)
            if (outputChannelData[i] != nullptr)
                juce::FloatVectorOperations::clear (outputChannelData[i], numSamples);

        return;
    }

    // Output-only: the client gets no input and fills the outputs itself.
    if (inputDevice == nullptr)
    {
        c->audioDeviceIOCallbackWithContext (nullptr, 0, outputChannelData, numOutputChannels, numSamples, context);
        return;
    }

    // A block longer than the scratch buffer reaches the client in pieces, each pulled from
    // the FIFO on its own, so that the whole block is played.
    auto done = 0;
    const auto time = DriftReader::blockTime (context);
    const auto rate = outputDevice->getCurrentSampleRate();

    while (done < numSamples)
    {
        // A piece past the first needs offset pointers in pieceOutputs; with more channels than it
        // holds, the rest is silenced below.
        if (done > 0 && (size_t) numOutputChannels > pieceOutputs.size())
            break;

        // Each pull asks for what is still unplayed, timed at the piece's own start: at 48000 Hz
        // with 480 done, the block time plus 10 ms.
        const auto block = reader.pull (fifoChannels, numSamples - done, rate,
                                          inputDevice->getCurrentBufferSizeSamples(), margin.load(),
                                          time + (rate > 0.0 ? done / rate : 0.0));

        if (block.discarded)
            countOverflow();

        // A refill is heard as the silence it plays, and a stall as the silence the device
        // played meanwhile: each counts as a block the buffer could not cover.
        if (block.underrun || block.refilled || block.stalled)
            underruns.fetch_add (1);

        // Only a corrected block updates the drift: a ratio of 1.0001 shows as 100 ppm.
        if (block.corrected)
            driftPpm = (float) ((block.ratio - 1.0) * 1.0e6);

        // Stored at every piece, so the figures show the last pull of the block.
        fillSamples = juce::roundToInt (block.level);
        targetSamples = block.setPoint;

        const auto m = block.numSamples;

        // A pull that gives nothing ends the block; the rest is silenced below.
        if (m <= 0)
            break;

        auto* outputs = outputChannelData;

        if (done > 0)
        {
            // Points each output past the part already played, so the client writes the next piece
            // in place; a null channel stays null.
            for (int i = 0; i < numOutputChannels; ++i)
                pieceOutputs[(size_t) i] = outputChannelData[i] != nullptr ? outputChannelData[i] + done : nullptr;

            outputs = pieceOutputs.data();
        }

        c->audioDeviceIOCallbackWithContext (reader.getScratch().getArrayOfReadPointers(), fifoChannels,
                                             outputs, numOutputChannels, m, context);
        done += m;
    }

    // A part left unplayed (a device that hands more channels than it was opened with) must
    // not replay whatever the device's buffer held before.
    if (numSamples > done)
        for (int i = 0; i < numOutputChannels; ++i)
            if (outputChannelData[i] != nullptr)
                juce::FloatVectorOperations::clear (outputChannelData[i] + done, numSamples - done);
}
