#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The drift-corrected pull from a FIFO that another clock fills.

    Each block holds the FIFO's fill near a target T by resampling slightly (at most 500 ppm
    either way): the fill, smoothed over about half a second, sets the ratio of FIFO samples
    consumed per output sample. Until the fill first reaches T the block stays silent
    (priming); a fill that cannot cover a block is an underrun, and a fill far above T has its
    excess thrown away.

    The reader works on state that its owner keeps (the stable device's output side, the
    monitor output); it is made on the stack for one block and holds only references.
*/
class DriftReader
{
public:
    DriftReader (juce::AbstractFifo& fifo,
                 const juce::AudioBuffer<float>& fifoBuffer,
                 juce::AudioBuffer<float>& readBuffer,
                 juce::AudioBuffer<float>& scratch,
                 bool& priming,
                 double& smoothedFill,
                 juce::LagrangeInterpolator (&interpolators)[2]) noexcept;

    struct Result
    {
        int numSamples = 0;     // m: the samples of scratch that this block filled
        int fill = 0;           // the fill at the block's start, or T after a removal
        int target = 0;         // T
        bool corrected = false; // the block was read through the resampler (or underran)
        bool underrun = false;
        bool discarded = false; // an excess above the threshold was thrown away
        double ratio = 1.0;     // FIFO samples per output sample, when corrected
    };

    /** One block of n output samples into the first channels of scratch.

        numChannels: channels to read (at most 2); blockInTarget: the block of the writing
        side, which the target must cover; marginMs: the safety margin on top.
    */
    Result pull (int numChannels, int numSamples, double sampleRate, int blockInTarget, int marginMs) noexcept;

    /** Starts priming afresh, as after a device start. */
    void restart() noexcept;

    /** The target fill T for these figures (the rate already at least 8000). */
    static int targetFill (int numSamples, int blockInTarget, int marginMs, double rate) noexcept;

private:
    void skip (int numSamples) noexcept;
    void copyFromFifo (int numChannels, int numSamples) noexcept;

    juce::AbstractFifo& fifo;
    const juce::AudioBuffer<float>& fifoBuffer;
    juce::AudioBuffer<float>& readBuffer;
    juce::AudioBuffer<float>& scratch;
    bool& priming;
    double& smoothedFill;
    juce::LagrangeInterpolator (&interpolators)[2];
};
