#include "engine/DriftReader.h"

#include <cmath>

DriftReader::DriftReader (juce::AbstractFifo& f,
                          const juce::AudioBuffer<float>& fb,
                          juce::AudioBuffer<float>& rb,
                          juce::AudioBuffer<float>& sb,
                          bool& p,
                          double& sf,
                          juce::LagrangeInterpolator (&i)[2]) noexcept
    : fifo (f), fifoBuffer (fb), readBuffer (rb), scratch (sb), priming (p), smoothedFill (sf), interpolators (i)
{
}

void DriftReader::restart() noexcept
{
    priming = true;
    smoothedFill = 0.0;

    for (auto& interpolator : interpolators)
        interpolator.reset();
}

int DriftReader::targetFill (int m, int blockInTarget, int marginMs, double rate) noexcept
{
    return m + blockInTarget + (int) ((double) marginMs * rate / 1000.0);
}

void DriftReader::skip (int numSamples) noexcept
{
    int start1, size1, start2, size2;
    fifo.prepareToRead (numSamples, start1, size1, start2, size2);
    fifo.finishedRead (size1 + size2);
}

void DriftReader::copyFromFifo (int numChannels, int numSamples) noexcept
{
    int start1, size1, start2, size2;
    fifo.prepareToRead (numSamples, start1, size1, start2, size2);

    for (int c = 0; c < numChannels; ++c)
    {
        auto* dest = readBuffer.getWritePointer (c);

        if (size1 > 0)
            juce::FloatVectorOperations::copy (dest, fifoBuffer.getReadPointer (c, start1), size1);

        if (size2 > 0)
            juce::FloatVectorOperations::copy (dest + size1, fifoBuffer.getReadPointer (c, start2), size2);
    }
}

DriftReader::Result DriftReader::pull (int numChannels, int n, double sampleRate, int block, int marginMs) noexcept
{
    Result result;

    const auto m = juce::jmin (n, scratch.getNumSamples());
    numChannels = juce::jmin (juce::jmin (numChannels, 2, fifoBuffer.getNumChannels()),
                              juce::jmin (readBuffer.getNumChannels(), scratch.getNumChannels()));

    for (int c = 0; c < scratch.getNumChannels(); ++c)
        scratch.clear (c, 0, m);

    const auto rate = juce::jmax (sampleRate, 8000.0);
    const auto target = targetFill (m, block, marginMs, rate);
    auto fill = fifo.getNumReady();

    result.numSamples = m;
    result.target = target;

    if (priming)
    {
        if (fill >= target)
        {
            priming = false;

            if (fill > target)
            {
                skip (fill - target);
                fill = target;
            }

            smoothedFill = fill;
        }

        result.fill = fill;
        return result;
    }

    if (fill > target + 4 * (m + block) + (int) (0.05 * rate))
    {
        skip (fill - target);
        fill = target;
        smoothedFill = target;
        result.discarded = true;
    }

    const auto alpha = juce::jlimit (0.0, 1.0, m / (0.5 * rate));
    smoothedFill += (fill - smoothedFill) * alpha;

    const auto ratio = 1.0 + juce::jlimit (-0.0005, 0.0005, (smoothedFill - target) / rate);
    const auto need = (int) std::ceil (m * ratio) + 2;

    if (fill < need)
    {
        // What there is goes out as it is; the block ends in silence and priming starts over.
        copyFromFifo (numChannels, fill);

        for (int c = 0; c < numChannels; ++c)
            scratch.copyFrom (c, 0, readBuffer, c, 0, juce::jmin (m, fill));

        fifo.finishedRead (fill);
        priming = true;

        for (auto& interpolator : interpolators)
            interpolator.reset();

        result.underrun = true;
    }
    else
    {
        copyFromFifo (numChannels, need);
        int consumed = need;

        // Both interpolators always see the same arguments, so they consume alike.
        for (int c = 0; c < numChannels; ++c)
            consumed = interpolators[c].process (ratio, readBuffer.getReadPointer (c), scratch.getWritePointer (c),
                                                 m, need, 0);

        // Samples copied but not consumed stay for the next block.
        fifo.finishedRead (juce::jmin (need, consumed));
    }

    result.fill = fill;
    result.corrected = true;
    result.ratio = ratio;
    return result;
}
