#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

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

/** True when every sample is a number of finite size.

    A NaN or an infinity is the one kind of float whose exponent bits are all set; adding one
    to the lowest of them then carries into the top bit. This runs on every block, so it is
    and, add and or on four vectors of four lanes, without a branch or a float compare.
*/
inline bool allFinite (const float* data, int numSamples) noexcept
{
    constexpr std::uint32_t exponent = 0x7f800000u, lowestExponentBit = 0x00800000u, carry = 0x80000000u;
    std::uint32_t seen = 0;
    int i = 0;

   #if defined (__GNUC__)
    using Lanes = std::uint32_t __attribute__ ((vector_size (16)));
    constexpr int step = 16;
    Lanes a {}, b {}, c {}, d {};

    for (; i + step <= numSamples; i += step)
    {
        Lanes w, x, y, z;
        std::memcpy (&w, data + i, sizeof (w));
        std::memcpy (&x, data + i + 4, sizeof (x));
        std::memcpy (&y, data + i + 8, sizeof (y));
        std::memcpy (&z, data + i + 12, sizeof (z));
        a |= (w & exponent) + lowestExponentBit;
        b |= (x & exponent) + lowestExponentBit;
        c |= (y & exponent) + lowestExponentBit;
        d |= (z & exponent) + lowestExponentBit;
    }

    a |= b | c | d;
    seen = a[0] | a[1] | a[2] | a[3];
   #endif

    for (; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, data + i, sizeof (bits));
        seen |= (bits & exponent) + lowestExponentBit;
    }

    return (seen & carry) == 0;
}

/** What goes out of the program is a stereo pair: when either side of the block holds a NaN
    or an infinity (a plug-in gone unstable, gains that overflow), the whole block becomes
    silence, so that no program recording the cable or the monitor receives it.
*/
inline void silenceUnlessFinite (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (allFinite (buffer.getReadPointer (0), numSamples) && allFinite (buffer.getReadPointer (1), numSamples))
        return;

    buffer.clear (0, 0, numSamples);
    buffer.clear (1, 0, numSamples);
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
