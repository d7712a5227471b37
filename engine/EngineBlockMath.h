#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>

/** The small sums that every block of the engine shares: gains, meters, block durations and
    growing a buffer for a block longer than the device announced.
*/
namespace EngineBlockMath
{
/** The linear factor of a gain in dB; at or below -100 dB the gain is silence. */
inline float gainFactor (float db) noexcept
{
    return db > -100.0f ? std::pow (10.0f, db * 0.05f) : 0.0f;
}

/** A held peak rises at once to a higher block peak and otherwise falls by a tenth per block. */
inline void updateMeter (std::atomic<float>& held, const float* data, int numSamples) noexcept
{
    const auto range = juce::FloatVectorOperations::findMinAndMax (data, numSamples);
    const auto peak = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
    const auto old = held.load();
    held.store (peak > old ? peak : 0.9f * old);
}

inline double blockSeconds (int numSamples, double rate) noexcept
{
    return rate > 1.0 ? numSamples / rate : (double) numSamples;
}

/** Gives the buffer room for a block of numSamples, keeping its channel count. Allocates only
    when a device delivers a longer block than the buffer was sized for at device start.
*/
inline void growBuffer (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (numSamples > buffer.getNumSamples())
        buffer.setSize (buffer.getNumChannels(), numSamples, false, true, true);
}
}
