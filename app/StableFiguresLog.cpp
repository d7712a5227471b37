#include "app/StableFiguresLog.h"

#include "engine/StableDevice.h"

#include <cmath>

namespace
{
constexpr int looksPerSecond = 20;
}

std::unique_ptr<StableFiguresLog> StableFiguresLog::fromEnvironment()
{
    const auto path = juce::SystemStats::getEnvironmentVariable (fileVariable, {}).trim();

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return nullptr;

    return std::make_unique<StableFiguresLog> (juce::File (path));
}

StableFiguresLog::StableFiguresLog (const juce::File& file)
    : started (juce::Time::getMillisecondCounterHiRes())
{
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
    atLimit = atLimit || (stableRunning.load() && std::abs (stableDriftPpm.load()) >= 499.99f);

    if (++looks < looksPerSecond || stream == nullptr)
        return;

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) * 0.001;
    stream->writeText (juce::String (seconds, 1) + " " + juce::String (stableRunning.load() ? 1 : 0)
                           + " " + juce::String (stableUnderruns.load()) + " " + juce::String (stableOverflows.load())
                           + " " + juce::String (atLimit ? 1 : 0) + " " + juce::String (stableFillSamples.load())
                           + " " + juce::String (stableTargetSamples.load())
                           + " " + juce::String (stableDriftPpm.load(), 1) + "\n",
                       false, false, nullptr);
    stream->flush();
    looks = 0;
    atLimit = false;
}
