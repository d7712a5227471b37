#pragma once

#include "engine/DriftReader.h"
#include "engine/StableDeviceFigures.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>
#include <vector>

/** One device to its client, two inside: an input-only device (the microphone) and an
    output-only device (normally the cable), each on its own thread and clock.

    The input side only writes its blocks into a FIFO. The output side reads them back with
    drift correction (DriftReader) and calls the client with the corrected input and its own
    outputs, so the client runs on the output device's thread, at its pace. A device with only
    one half passes that half straight through.
*/
class StableDevice : public juce::AudioIODevice
{
public:
    static constexpr int defaultMarginMs = 5;

    /** marginSource: where the margin in milliseconds is read; null: always the default. */
    StableDevice (const juce::String& outputName, const juce::String& inputName, const juce::String& typeName,
                  const std::atomic<int>* marginSource = nullptr);
    ~StableDevice() override;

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

    /** Its figures now; any thread. */
    StableDeviceFigures getFigures() const noexcept;

    /** Closes the output device, then the input device. */
    void closeInner();

    /** The output device's block: the drift-corrected pull, then the client. */
    void outputCallback (float* const* outputChannelData, int numOutputChannels, int numSamples,
                         const juce::AudioIODeviceCallbackContext& context);

    //==============================================================================
    class InCb : public juce::AudioIODeviceCallback
    {
    public:
        ~InCb() override = default;
        void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                               float* const* outputChannelData, int numOutputChannels,
                                               int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
        void audioDeviceError (const juce::String& errorMessage) override;

        StableDevice* owner = nullptr;
    };

    class OutCb : public juce::AudioIODeviceCallback
    {
    public:
        ~OutCb() override = default;
        void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                               float* const* outputChannelData, int numOutputChannels,
                                               int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
        void audioDeviceError (const juce::String& errorMessage) override;

        StableDevice* owner = nullptr;
    };

    //==============================================================================
    static constexpr int initialFifoSize = 8192;

    /** The FIFO holds at least this many blocks of both sides together, and this many seconds
        (a backlog a capture hands over as it starts), and never less than initialFifoSize.
    */
    static constexpr int fifoBlocks = 8;
    static constexpr double fifoSeconds = 0.5;

    const juce::String inputName;
    const juce::String outputName;
    std::unique_ptr<juce::AudioIODevice> inputDevice;
    std::unique_ptr<juce::AudioIODevice> outputDevice;
    InCb inCb;
    OutCb outCb;
    std::atomic<juce::AudioIODeviceCallback*> client { nullptr };
    bool opened = false;
    bool playing = false;
    juce::String lastError;
    juce::AbstractFifo fifo { initialFifoSize };
    juce::AudioBuffer<float> fifoBuffer;
    int fifoChannels = 1;
    DriftReader::WriterClock inputClock;
    DriftReader reader { fifo, fifoBuffer, inputClock };
    double fifoRate = 0.0;
    std::vector<float*> pieceOutputs;
    std::atomic<int> underruns { 0 };
    std::atomic<int> overflows { 0 };

    // Written by the output side at every block of a device with both halves: the level the
    // loop saw and the set point it holds it at, and the last corrected block's correction.
    std::atomic<int> fillSamples { 0 };
    std::atomic<int> targetSamples { 0 };
    std::atomic<int> inputBlockSamples { 0 };
    std::atomic<float> driftPpm { 0.0f };
    std::atomic<bool> running { false };

    /** Counts one overflow; both threads call it. */
    void countOverflow() noexcept;

private:
    const std::atomic<int>& margin;

    /** The half whose clock the client follows: the output, else the input. */
    juce::AudioIODevice* pacingDevice() const noexcept;
    void passError (const juce::String& errorMessage);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StableDevice)
};
