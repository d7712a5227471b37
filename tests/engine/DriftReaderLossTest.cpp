#include "engine/DriftReader.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 480;
constexpr double blockSeconds = block / rate;

/** A drift reader over a FIFO that a writer fills on its own timeline; both sides run 480-sample
    blocks on the same clock, the writer's blocks each late by up to some milliseconds one time
    in two, as wine's capture hands them over.
*/
struct LossRig
{
    juce::AbstractFifo fifo { 48000 };
    juce::AudioBuffer<float> fifoBuffer { 2, 48000 };
    DriftReader::WriterClock writer;
    DriftReader reader { fifo, fifoBuffer, writer };

    LossRig() { reader.prepare (2, block); }

    void write (int n, double time)
    {
        int start1, size1, start2, size2;
        fifo.prepareToWrite (n, start1, size1, start2, size2);
        fifo.finishedWrite (size1 + size2);
        writer.wrote (size1 + size2, time, rate);
    }
};

struct LossOutcome
{
    int gaps = 0;                   // underruns and refills after the loss
    double largestDistance = 0.0;   // of the level from the set point, from 2 s after the loss
};

/** Runs 20 s; at 6 s the writer loses lossSamples (its next blocks bring nothing). */
LossOutcome runWithALoss (int lossSamples, double lateMs)
{
    LossRig rig;
    std::mt19937 random (7);
    std::uniform_real_distribution<double> uniform (0.0, 1.0);
    LossOutcome outcome;
    int written = 0, read = 0, toLose = 0;
    bool lost = false;
    double late = 0.0;

    for (;;)
    {
        const auto writeTime = 1.0 + written * blockSeconds + late;
        const auto readTime = 1.005 + read * blockSeconds;

        if (readTime >= 20.0)
            break;

        if (writeTime <= readTime)
        {
            if (! lost && 1.0 + written * blockSeconds >= 6.0)
            {
                lost = true;
                toLose = lossSamples;
            }

            const auto dropped = juce::jmin (block, toLose);
            toLose -= dropped;

            if (dropped < block)
                rig.write (block - dropped, writeTime);

            ++written;
            late = uniform (random) < 0.5 ? uniform (random) * lateMs * 0.001 : 0.0;
        }
        else
        {
            const auto result = rig.reader.pull (2, block, rate, block, 5, readTime);

            if (readTime > 6.0 && (result.underrun || result.refilled))
                ++outcome.gaps;

            if (readTime > 8.0 && ! rig.reader.isPriming())
                outcome.largestDistance = juce::jmax (outcome.largestDistance, std::abs (result.level - result.setPoint));

            ++read;
        }
    }

    return outcome;
}
}

// A writer that lost samples says, until its clock has seen the loss, that they are still to
// come, as a late writer's are. Priming after the gap must not end on samples that never come:
// that cuts the FIFO too far, and the next late block finds it dry.
TEST (DriftReaderLoss, ALossUnderLateBlocksCostsAtMostOneGapAndTheLevelComesBack)
{
    for (const auto lossSamples : { 480, 672, 2000, 9000 })
    {
        const auto outcome = runWithALoss (lossSamples, 16.0);
        EXPECT_LE (outcome.gaps, 1) << "a loss of " << lossSamples << " samples";
        EXPECT_LE (outcome.largestDistance, block) << "a loss of " << lossSamples << " samples";
    }
}
