/*
 * Reads a raw recording that the running program writes as frames of two little-endian 32-bit
 * floats, with its rate in a side file. mark takes the current end as a start, samplesAfter waits
 * until that many seconds past it are written and reads them, and levelAfter turns them into an
 * RMS level in decibels.
 */
#include "RecordedOutput.h"

#include "AppProcess.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int frameBytes = 2 * (int) sizeof (float);
}

RecordedOutput::RecordedOutput (const juce::File& folder, const juce::String& deviceName)
    : file (folder.getChildFile (deviceName + ".f32")), rateFile (folder.getChildFile (deviceName + ".rate"))
{
}

juce::int64 RecordedOutput::mark() const
{
    const auto size = file.getSize();
    // Rounds down to a whole frame: a 1003-byte file gives 1000.
    return size - size % frameBytes;
}

double RecordedOutput::rate() const
{
    return rateFile.loadFileAsString().trim().getDoubleValue();
}

std::vector<float> RecordedOutput::samplesAfter (juce::int64 from, double seconds, int timeoutMs) const
{
    // Recomputed on each call, since the rate file may not be written yet: 0.3 s at 48000 Hz is
    // 14400 frames, 115200 bytes.
    const auto bytesWanted = [&] { return (juce::int64) (seconds * rate()) * frameBytes; };

    // A timeout, or a rate still missing, gives an empty vector.
    if (! waitUntil (timeoutMs, [&] { return rate() > 0.0 && file.getSize() >= from + bytesWanted(); }))
        return {};

    juce::FileInputStream in (file);

    if (! in.openedOk() || ! in.setPosition (from))
        return {};

    // Holds both values of each frame: 28800 floats for the example above.
    std::vector<float> samples ((size_t) (bytesWanted() / (juce::int64) sizeof (float)));
    const auto wanted = (int) (samples.size() * sizeof (float));

    if (in.read (samples.data(), wanted) != wanted)
        return {};

    // The file is little-endian whatever the machine.
    if (juce::ByteOrder::isBigEndian())
        for (auto& s : samples)
        {
            juce::uint32 bits;
            std::memcpy (&bits, &s, sizeof bits);
            bits = juce::ByteOrder::swap (bits);
            std::memcpy (&s, &bits, sizeof bits);
        }

    return samples;
}

std::optional<float> RecordedOutput::levelAfter (juce::int64 from, double seconds, int timeoutMs) const
{
    const auto samples = samplesAfter (from, seconds, timeoutMs);

    if (samples.empty())
        return std::nullopt;

    return rmsDb (samples);
}

float RecordedOutput::rmsDb (const std::vector<float>& samples)
{
    if (samples.empty())
        return -200.0f;

    double sum = 0.0;

    for (const auto s : samples)
        sum += (double) s * (double) s;

    const auto rms = std::sqrt (sum / (double) samples.size());
    // Silence is floored at -200 dB instead of taking log10 of zero; an RMS of 0.01 gives -40 dB.
    return rms > 1.0e-10 ? (float) (20.0 * std::log10 (rms)) : -200.0f;
}
