#pragma once

#include "platform/SimulatedAudio.h"
#include "platform/SimulatedAudioState.h"
#include "platform/SimulatedRecorder.h"
#include "platform/SimulatedVoice.h"

#include <atomic>

/** One simulated audio device: an input endpoint, an output endpoint or both, paced by one
    clock (the output's when it has one).

    Started on real threads it calls its client from a thread of its own at the pace of the
    wall clock; started while SimulatedAudio's virtual clock is on, it has no thread and the
    virtual clock calls serviceUntil() instead.
*/
class SimulatedDevice : public juce::AudioIODevice,
                        private juce::Thread
{
public:
    /** Endpoints as in SimulatedAudioState; -1 for a missing half. */
    SimulatedDevice (const juce::String& typeName, int outputEndpoint, int inputEndpoint, int defaultBufferSize);
    ~SimulatedDevice() override;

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

    const int outputEndpoint, inputEndpoint;

    //==============================================================================
    /** When the device next wants to run, in seconds of its clock's time base. */
    double getNextWakeTime() const noexcept;

    /** Delivers every block that is due at the given time. */
    void serviceUntil (double now) noexcept;

private:
    void run() override;
    int nextBlockLength() const noexcept;
    double nextDueTime() const noexcept;
    void deliverBlock() noexcept;
    void skipBlock() noexcept;
    void fillInput (int numSamples) noexcept;
    void speak (float* dest, int numSamples) noexcept;
    void playOutput (int numSamples) noexcept;
    int clockEndpoint() const noexcept { return outputEndpoint >= 0 ? outputEndpoint : inputEndpoint; }

    const int defaultBufferSize;
    bool opened = false;
    std::atomic<bool> playing { false };
    bool onVirtualClock = false;
    juce::String lastError;
    double sampleRate = 48000.0;
    int bufferSize = 480;
    juce::BigInteger activeInputs, activeOutputs;

    juce::AudioBuffer<float> inputBuffer, outputBuffer;
    std::vector<const float*> inputPointers;
    std::vector<float*> outputPointers;
    std::atomic<juce::AudioIODeviceCallback*> client { nullptr };
    SimulatedAudio::OutputTap tap;
    std::unique_ptr<SimulatedRecorder> recorder;
    std::vector<int> blockPattern;

    // Clock: the block that follows is due once its last sample has passed.
    double clockRate = 48000.0, startTime = 0.0, stallUntil = 0.0, serviceTime = 0.0;
    bool skipMissedBlocks = false;  // the blocks a stall left behind play silence, unasked
    SimulatedAudioState::LateWakes lateWakes;
    juce::Random lateRandom;
    juce::int64 samplesDelivered = 0;
    double backlogSeconds = 0.0, backlogTime = 0.0;
    double slowSamples = 0.0, slowPace = 1.0;   // the first samples, at that pace
    double wanderSeconds = 0.0, wanderPeriod = 1.0;
    size_t blockIndex = 0;
    std::atomic<int> xruns { 0 };

    SimulatedVoice voice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulatedDevice)
};
