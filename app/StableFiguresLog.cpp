/*
 * Writes the stable-mode figures of the device manager to a file named in the environment, one
 * line a second. A timer looks at the figures twenty times a second: every look can set atLimit,
 * but only every twentieth writes a line, then resets the count and the flag. When the file cannot
 * be opened, no timer starts.
 */
#include "app/StableFiguresLog.h"

#include "engine/StableDeviceManager.h"

#include <cmath>

namespace
{
// The timer period follows from this: 1000 / 20 = 50 ms.
constexpr int looksPerSecond = 20;
}

std::unique_ptr<StableFiguresLog> StableFiguresLog::fromEnvironment (StableDeviceManager& devices)
{
    const auto path = juce::SystemStats::getEnvironmentVariable (fileVariable, {}).trim();

    // A relative path is refused just like an empty one, so no log is made.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return nullptr;

    return std::make_unique<StableFiguresLog> (juce::File (path), devices);
}

StableFiguresLog::StableFiguresLog (const juce::File& file, StableDeviceManager& d)
    : devices (d),
      started (juce::Time::getMillisecondCounterHiRes())
{
    // FileOutputStream appends to an existing file, so the old one is deleted first.
    file.deleteFile();
    stream = std::make_unique<juce::FileOutputStream> (file);

    if (stream->failedToOpen())
        stream = nullptr;
    else
        startTimer (1000 / looksPerSecond);
}

StableFiguresLog::~StableFiguresLog()
{
    stopTimer();
}

void StableFiguresLog::timerCallback()
{
    const auto figures = devices.getStableFigures();
    // The flag stays set for the rest of the second, so a single look at the limit marks that
    // second's line.
    atLimit = atLimit || (figures.running && std::abs (figures.driftPpm) >= 499.99f);

    if (++looks < looksPerSecond || stream == nullptr)
        return;

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) * 0.001;
    stream->writeText (juce::String (seconds, 1) + " " + juce::String (figures.running ? 1 : 0)
                           + " " + juce::String (figures.underruns) + " " + juce::String (figures.overflows)
                           + " " + juce::String (atLimit ? 1 : 0) + " " + juce::String (figures.fillSamples)
                           + " " + juce::String (figures.targetSamples)
                           + " " + juce::String (figures.driftPpm, 1)
                           + " " + juce::String (figures.inputBlockSamples) + "\n",
                       false, false, nullptr);
    // Flushed at once so that a reader outside the program sees each line as it is written.
    stream->flush();
    looks = 0;
    atLimit = false;
}
