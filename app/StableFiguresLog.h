#pragma once

#include <juce_events/juce_events.h>

class StableDeviceManager;

/** For measuring the program from outside: when the environment names a file, the stable-mode
    figures go there, one line a second, for as long as the program runs.

    Each line: the seconds since start, whether a stable device runs (1 or 0), its underruns and
    overflows since it started, whether the drift correction was at its limit (±500 ppm) at any
    of the twenty looks of that second (1 or 0), and the last fill and target in samples and
    correction in ppm, separated by spaces. The fill is the level the correction sees (what the
    microphone has taken in, less what was played) and the target the level it holds it at, as
    the health panel shows them. The file is started afresh at each start.
*/
class StableFiguresLog : private juce::Timer
{
public:
    static constexpr const char* fileVariable = "ORLENZA_STABLE_FIGURES_FILE";

    /** A log for the file the environment names, or null when it names none. */
    static std::unique_ptr<StableFiguresLog> fromEnvironment (StableDeviceManager& devices);

    StableFiguresLog (const juce::File& file, StableDeviceManager& devices);
    ~StableFiguresLog() override;

private:
    void timerCallback() override;

    StableDeviceManager& devices;
    std::unique_ptr<juce::FileOutputStream> stream;
    const double started;
    int looks = 0;
    bool atLimit = false;
};
