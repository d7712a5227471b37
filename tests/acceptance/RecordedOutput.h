#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** What a simulated output device of the program has played, as the simulated audio records it
    into a folder: raw little-endian 32-bit floats, two channels interleaved, at the rate its
    ".rate" file names.
*/
class RecordedOutput
{
public:
    RecordedOutput (const juce::File& folder, const juce::String& deviceName);

    /** Where the recording stands now; what is analysed later follows this mark. */
    juce::int64 mark() const;

    /** The device's rate as last started; 0 before it ever played. */
    double rate() const;

    /** The RMS level (dBFS, both channels) of `seconds` of what was played after a mark,
        waiting up to timeoutMs for so much to be written; nullopt when it never was.
    */
    std::optional<float> levelAfter (juce::int64 mark, double seconds, int timeoutMs) const;

    /** Waits for `seconds` of sound following the mark and gives its samples, frame by frame
        (left, right, left, …); empty when they never came.
    */
    std::vector<float> samplesAfter (juce::int64 mark, double seconds, int timeoutMs) const;

    static float rmsDb (const std::vector<float>&);

    const juce::File file;
    const juce::File rateFile;
};
