#pragma once

#include "support/TestSupport.h"

#include <memory>
#include <vector>

namespace trial_support
{
/** A device that only reports a rate and a block size, for driving the engine's start. */
class FakeDevice final : public juce::AudioIODevice
{
public:
    FakeDevice (double r, int b) : juce::AudioIODevice ("Fake", "Fake"), rate (r), block (b) {}

    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return { "In" }; }
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { block }; }
    int getDefaultBufferSize() override { return block; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return block; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 1; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    double rate;
    int block;
};

/** The engine driven block by block by hand, with the monitor FIFO read back after every
    block, and a chain of test gains whose outputs add serial / 1024: the output of a block of
    silence tells which instance processed it.
*/
struct TrialRig
{
    TrialRig() : owned (std::make_unique<AudioEngine>()), engine (*owned) {}
    explicit TrialRig (AudioEngine& e) : engine (e) {}

    std::unique_ptr<AudioEngine> owned;
    AudioEngine& engine;
    int blockSize = 0;
    std::vector<float> input, left, right, monitorLeft, monitorRight;

    void startDevice (double rate, int block)
    {
        blockSize = block;
        FakeDevice device (rate, block);
        engine.audioDeviceAboutToStart (&device);
    }

    /** Appends an identifying test gain to the chain and returns its serial. */
    int addIdentifyingGain()
    {
        const auto desc = testing_support::scanFixture (engine, "Orlenza Test Gain");
        auto slot = testing_support::makeSlot (engine, desc);
        const auto serial = testing_support::fixtureCounters().lastCreatedSerial.load();
        testing_support::setParameter (*slot->instance, "identify", 1.0f);
        testing_support::appendToChain (engine, slot);
        return serial;
    }

    /** One block of n samples (the device's block by default), each input sample given by
        signal (index within the block); the monitor's share of it is read back.
    */
    template <typename Signal>
    void run (Signal&& signal, int n = 0)
    {
        n = n > 0 ? n : blockSize;
        input.resize ((size_t) n);
        left.assign ((size_t) n, -9.0f);
        right.assign ((size_t) n, -9.0f);

        for (int i = 0; i < n; ++i)
            input[(size_t) i] = signal (i);

        testing_support::runBlock (engine, input.data(), left.data(), right.data(), n);
        drainMonitor();
    }

    void runSilence (int n = 0) { run ([] (int) { return 0.0f; }, n); }

    /** Takes everything out of the monitor FIFO, as its reader would. */
    void drainMonitor()
    {
        auto& fifo = engine.monitorFifo;
        const auto ready = fifo.getNumReady();
        monitorLeft.assign ((size_t) ready, 0.0f);
        monitorRight.assign ((size_t) ready, 0.0f);

        int start1, size1, start2, size2;
        fifo.prepareToRead (ready, start1, size1, start2, size2);

        for (int i = 0; i < size1 + size2; ++i)
        {
            const auto pos = i < size1 ? start1 + i : start2 + i - size1;
            monitorLeft[(size_t) i] = engine.monitorFifoBuffer.getSample (0, pos);
            monitorRight[(size_t) i] = engine.monitorFifoBuffer.getSample (1, pos);
        }

        fifo.finishedRead (size1 + size2);
    }

    /** Records blocks of the device's size, sample k of the take being value (k). */
    template <typename Value>
    void record (int numBlocks, Value&& value)
    {
        engine.startRecording();

        for (int b = 0; b < numBlocks; ++b)
            run ([&] (int i) { return value (b * blockSize + i); });

        engine.stopRecording();
    }
};

using testing_support::dcOf;
}
