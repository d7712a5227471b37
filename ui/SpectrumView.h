#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The dashboard's spectrum of the input or the output. */
class SpectrumView : public juce::Component
{
public:
    SpectrumView() = default;

    /** The per-tick step: takes the newest samples of the engine's ring. */
    void analyse (const float* ring, int writePos, double rate)
    {
        juce::ignoreUnused (ring, writePos);
        sampleRate = rate;
    }

    double sampleRate = 48000.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumView)
};
