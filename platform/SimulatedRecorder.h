#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/** Records what a simulated output device plays, for tests that drive the program from another
    process and need to hear what it sent.

    The file is appended to: raw 32-bit floats, little-endian, interleaved, two channels, at the
    device's rate, which is written beside it (same name, ".rate") as decimal text at each start.
    The device's thread only copies into a FIFO; a thread of the recorder's own writes the file,
    so a block reaches the disk within a few tens of milliseconds of being played.
*/
class SimulatedRecorder : private juce::Thread
{
public:
    static constexpr int numChannels = 2;

    SimulatedRecorder (const juce::File& file, double sampleRate);

    /** Writes what is still queued and closes the file. */
    ~SimulatedRecorder() override;

    /** The recorder for an output device that is starting, or null when the environment asks
        for no recording (the folder is SimulatedAudio::recordVariable's).
    */
    static std::unique_ptr<SimulatedRecorder> forDevice (const juce::String& deviceName, double sampleRate);

    /** Called on the device's thread; drops what does not fit rather than wait. A mono block
        goes to both channels.
    */
    void push (const float* const* channels, int numChannelsIn, int numSamples) noexcept;

private:
    void run() override;
    void drain();

    juce::FileOutputStream stream;
    // About 2.7 s of stereo at 48 kHz, far more than the writer lets pile up between its turns.
    juce::AbstractFifo fifo { 1 << 18 };
    std::unique_ptr<float[]> queue;

    JUCE_DECLARE_NON_COPYABLE (SimulatedRecorder)
};
