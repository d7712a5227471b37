#pragma once

#include <juce_core/juce_core.h>

/** The simulated microphone's voice: a pulse train at a speaking pitch with a little vibrato,
    through two formant resonators, in syllables of about 0.3 s. Every block differs from the
    last, as a voice does, so what it feeds (effects, meters, the spectrum) works as it would on
    a real microphone.
*/
class SimulatedVoice
{
public:
    /** Starts the voice again from its first sample. */
    void reset() noexcept;

    /** Writes the next numSamples of the voice at sampleRate into dest. */
    void speak (float* dest, int numSamples, double sampleRate) noexcept;

private:
    double pulsePhase = 0.0, vibratoPhase = 0.0, syllablePhase = 0.0;
    double formantState[2][2] {};
};
