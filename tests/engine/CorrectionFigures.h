#pragma once

#include <cmath>

namespace stable_fakes
{
/** A drift correction's figures over a run, block by block: its mean, and the share of the
    seconds in which some block had it at its limit, both leaving out the first 10 s, in which
    the loop finds the drift.
*/
struct CorrectionFigures
{
    void add (double seconds, double ppm)
    {
        if (seconds <= settleSeconds)
            return;

        sum += ppm;
        ++blocks;

        const auto second = (long long) std::floor (seconds);

        if (second != currentSecond)
        {
            currentSecond = second;
            ++secondsSeen;
            currentAtLimit = false;
        }

        if (! currentAtLimit && std::abs (ppm) >= 500.0 - 1.0e-3)
        {
            currentAtLimit = true;
            ++secondsAtLimit;
        }
    }

    double meanPpm() const { return blocks > 0 ? sum / (double) blocks : 0.0; }
    double limitShare() const { return secondsSeen > 0 ? (double) secondsAtLimit / (double) secondsSeen : 0.0; }

    static constexpr double settleSeconds = 10.0;
    double sum = 0.0;
    long long blocks = 0, currentSecond = -1, secondsSeen = 0, secondsAtLimit = 0;
    bool currentAtLimit = false;
};
}
