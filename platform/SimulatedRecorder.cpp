/*
 * Records a device's played output to a file through a FIFO with one writer and one reader. push()
 * interleaves each block into the queue on the device's thread, and the recorder's own thread
 * drains the queue to the stream about every 10 ms. The destructor stops that thread and then
 * drains once more, so whatever was queued still reaches the file. forDevice() makes a recorder
 * only when the environment names an absolute folder and the device is the cable input or the
 * headphones.
 */
#include "platform/SimulatedRecorder.h"

#include "platform/SimulatedAudio.h"
#include "platform/WholeNumberText.h"

SimulatedRecorder::SimulatedRecorder (const juce::File& file, double sampleRate)
    : juce::Thread ("Simulated recorder"),
      stream (file),
      queue (new float[(size_t) fifo.getTotalSize()]) // left unset: only what the FIFO wrote is read
{
    // The rate file is replaced each time a recorder is made, while the data file beside it is
    // appended to.
    file.withFileExtension ("rate").replaceWithText (wholeNumberText (sampleRate));
    startThread();
}

SimulatedRecorder::~SimulatedRecorder()
{
    // The thread is stopped before the last drain so that drain() never runs on two threads at
    // once.
    stopThread (2000);
    drain();
}

std::unique_ptr<SimulatedRecorder> SimulatedRecorder::forDevice (const juce::String& deviceName, double sampleRate)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable (SimulatedAudio::recordVariable, {}).trim();

    if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
        return {};

    const char* stem = deviceName == SimulatedAudio::cableInputName ? "cable"
                     : deviceName == SimulatedAudio::headphonesName ? "headphones"
                     : nullptr;

    if (stem == nullptr)
        return {};

    const juce::File dir (folder);
    dir.createDirectory();
    return std::make_unique<SimulatedRecorder> (dir.getChildFile (stem).withFileExtension ("f32"), sampleRate);
}

void SimulatedRecorder::push (const float* const* channels, int numChannelsIn, int numSamples) noexcept
{
    if (numChannelsIn <= 0 || numSamples <= 0)
        return;

    // Counts interleaved floats: a 480-sample block takes 960 places in the queue.
    const auto wanted = numSamples * numChannels;

    // A block that does not fit is dropped whole, so the queue only ever holds complete
    // two-channel frames.
    if (fifo.getFreeSpace() < wanted)
        return;

    const auto scope = fifo.write (wanted);
    int frame = 0;

    const auto copy = [&] (int start, int size)
    {
        for (int i = 0; i < size; ++i)
        {
            // frame runs on across both parts of the write. With a mono block (numChannelsIn 1),
            // both channels read channel 0, and a null channel pointer gives silence.
            const auto index = frame++;
            const auto ch = juce::jmin (index % numChannels, numChannelsIn - 1);
            const auto* src = channels[ch];
            queue[(size_t) (start + i)] = src != nullptr ? src[index / numChannels] : 0.0f;
        }
    };

    copy (scope.startIndex1, scope.blockSize1);
    copy (scope.startIndex2, scope.blockSize2);
}

void SimulatedRecorder::run()
{
    while (! threadShouldExit())
    {
        drain();
        wait (10);
    }
}

void SimulatedRecorder::drain()
{
    const auto ready = fifo.getNumReady();

    if (ready == 0)
        return;

    const auto scope = fifo.read (ready);

    // Written sample by sample so the file is little-endian on any machine.
    for (int i = 0; i < scope.blockSize1; ++i)
        stream.writeFloat (queue[(size_t) (scope.startIndex1 + i)]);

    for (int i = 0; i < scope.blockSize2; ++i)
        stream.writeFloat (queue[(size_t) (scope.startIndex2 + i)]);

    stream.flush();
}
