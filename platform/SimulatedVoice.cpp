/*
 * Synthesizes a voice. A unit pulse, sounded each time the pitch phase wraps, drives two two-pole
 * resonators at 700 and 1220 Hz. A squared-sine syllable envelope then scales their sum. The
 * phases and filter state carry over between calls, so each block continues the last one, and
 * reset() sets them all to zero.
 */
#include "platform/SimulatedVoice.h"

#include <cmath>

void SimulatedVoice::reset() noexcept
{
    pulsePhase = vibratoPhase = syllablePhase = 0.0;
    std::fill (&formantState[0][0], &formantState[0][0] + 4, 0.0);
}

void SimulatedVoice::speak (float* dest, int n, double sampleRate) noexcept
{
    static constexpr double formantHz[2] { 700.0, 1220.0 };
    static constexpr double formantGain[2] { 0.8, 0.5 };
    static constexpr int controlInterval = 32;
    // Gives each resonator a bandwidth of about 90 Hz; at 48 kHz the radius is exp(-0.00589),
    // about 0.9941.
    const auto radius = std::exp (-juce::MathConstants<double>::pi * 90.0 / sampleRate);
    double coefficient[2];

    for (int f = 0; f < 2; ++f)
        coefficient[f] = 2.0 * radius * std::cos (juce::MathConstants<double>::twoPi * formantHz[f] / sampleRate);

    // Pitch and loudness move slowly, so they are worked out every few samples only.
    for (int start = 0; start < n; start += controlInterval)
    {
        const auto length = juce::jmin (controlInterval, n - start);
        vibratoPhase += 5.0 * length / sampleRate;
        syllablePhase += 3.5 * length / sampleRate;
        vibratoPhase -= std::floor (vibratoPhase);
        syllablePhase -= std::floor (syllablePhase);

        const auto f0 = 120.0 + 6.0 * std::sin (juce::MathConstants<double>::twoPi * vibratoPhase);
        const auto syllable = std::sin (juce::MathConstants<double>::pi * syllablePhase);
        // The syllable phase runs at 3.5 Hz, so each syllable lasts about 0.29 s, silent at both
        // ends and peaking at 0.025.
        const auto level = 0.025 * syllable * syllable;

        for (int i = start; i < start + length; ++i)
        {
            pulsePhase += f0 / sampleRate;
            // At f0 120 Hz and 48 kHz, a pulse comes about every 400 samples.
            const auto pulse = pulsePhase >= 1.0 ? 1.0 : 0.0;
            pulsePhase -= std::floor (pulsePhase);

            double sample = 0.0;

            for (int f = 0; f < 2; ++f)
            {
                auto& y = formantState[f];
                // This is y[n] = gain·x + 2r·cos(w)·y[n-1] − r²·y[n-2], with y[0] holding the
                // previous output.
                const auto out = pulse * formantGain[f] + coefficient[f] * y[0] - radius * radius * y[1];
                y[1] = y[0];
                y[0] = out;
                sample += out;
            }

            dest[i] = (float) juce::jlimit (-1.0, 1.0, sample * level);
        }
    }
}
