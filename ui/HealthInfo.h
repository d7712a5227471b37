#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One effect's share of the load, as the health views show it. */
struct EffectLoad
{
    juce::String name;
    float load = 0.0f;
    bool off = false;
};

/** A snapshot of the health figures, built by the main component. */
struct HealthInfo
{
    float cpuLoad = 0.0f;
    float cpuPeak = 0.0f;
    int dropoutCount = 0;
    double secondsSinceDropout = -1.0;
    int bufferSize = 0;
    double sampleRate = 0.0;
    double latencyMs = 0.0;
    std::vector<EffectLoad> effects;
    bool stableMode = false;
    int marginMs = 0;           // stable mode's margin in force
    int deviceXruns = 0;
    int overruns = 0;
    int underruns = 0;
    int overflows = 0;
    double bufferedMs = 0.0;
    double targetMs = 0.0;
    double driftPpm = 0.0;
};
