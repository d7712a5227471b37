#include "engine/DriftReader.h"

#include <algorithm>
#include <cmath>

namespace
{
// The loop on the smoothed level error (in seconds of samples): a proportional-integral loop
// damped by 1.5 (proportional gain 2 × damping × w, integral gain w²). It starts wide, at a
// natural frequency w of 0.8 rad/s, so that a drift up to the limit is found within a few
// seconds with the level less than a millisecond off; from 10 s on it narrows, over 10 s, to
// 0.03 rad/s, so that a capture whose blocks wander by milliseconds moves the correction by
// only some tens of ppm. The clocks' own loops (BlockClock) narrow alike.
constexpr double loopDamping = 1.5;
constexpr double wideLoopOmega = 0.8;
constexpr double narrowLoopOmega = 0.03;
constexpr double wideSeconds = 10.0;
constexpr double narrowingSeconds = 10.0;
constexpr double ratioLimit = 0.0005;

// How fast the error that the wide loop left is walked back once the loop is narrow, as a
// ratio offset: slow enough to keep the correction near the drift, and gone within minutes.
constexpr double heldErrorWalk = 15.0e-6;

// The part of that error which the narrow loop walks back itself: within it the loop's
// proportional part stays some tens of ppm.
constexpr double heldErrorFree = 0.0004;

// The set point covers the most that the writer was seen to owe at a block (its block, and
// however late it came) over the last one or two windows of this length, beside the block
// and the margin. Once the loop is narrow, the cover grows at most this fast and shrinks
// slower still (as ratio offsets), so that the correction stays near the drift meanwhile.
constexpr double owedWindowSeconds = 10.0;
constexpr double coverRise = 30.0e-6;
constexpr double coverFall = 5.0e-6;
constexpr double startCoverFactor = 1.5;

// How a side's clock follows its block times (BlockClock): a second-order loop on the typical
// candidate at this pace, which follows a steady drift without lagging behind. A step too
// small to move the origin at once is three quarters followed after 2 s, goes some 20 %
// beyond at 6 s and then settles; the origin moves at once when the typical candidate lies
// further from it than the block and this much. A candidate this much later is a pause.
constexpr double originSeconds = 2.0;
constexpr double narrowOriginSeconds = 16.0;
constexpr double originJumpSeconds = 0.005;
constexpr double resyncSeconds = 0.2;

// The hand-over delay is the most any block came before the origin in this window and the one
// before: long enough to hold a block that came on time, also from a capture whose blocks
// wander for seconds before they catch up.
constexpr double earlyWindowSeconds = 10.0;

// The most a side's clock is taken to drift against the system's: a little beyond what the
// correction can follow. Block times that move faster for a while (wine's capture, whose blocks
// come 8 ms later over 4 s and then catch up) wander; they are no clock to follow.
constexpr double maxDrift = 0.0006;

// How long the level must be far from the set point before it is moved: a quarter to
// half a second, longer than a burst of early blocks lasts.
constexpr double halfWindowSeconds = 0.25;

// A fill beyond T by this many blocks of both sides and this long is a backlog that has come
// in, whatever the clocks say, and is cut at once.
constexpr int backlogBlocks = 4;
constexpr double backlogSeconds = 0.05;

// How far a writer's clock may pull the level from the fill: its block and this long.
constexpr double levelReachSeconds = 0.05;

// A reader's block this much later than the end of the one before is a stall.
constexpr double stallSeconds = 0.04;

// A block that follows the one before within this share of a block is one of a burst.
constexpr double burstGapBlocks = 0.25;

// The smoothing of the level that the loop corrects: a first-order filter of this time.
constexpr double smoothingSeconds = 0.5;

// How long priming waits for a writer whose clock says it owes more than a block: as long as
// wine's capture is late, and no longer, as the wait is heard as part of the gap. A writer that
// lost samples has its priming end on the fill after it.
constexpr double lateWaitSeconds = 0.03;

// The fades around a cut or a refill: short enough to keep the voice, long enough not to click.
constexpr double fadeSeconds = 0.005;

/** How far the loops have narrowed after running this long: 0 while wide, 1 once narrow. */
double narrowingAt (double seconds) noexcept
{
    return juce::jlimit (0.0, 1.0, (seconds - wideSeconds) / narrowingSeconds);
}

/** A raised cosine from 0 to 1 over length samples, at sample i. */
float risingGain (int i, int length) noexcept
{
    return 0.5f - 0.5f * std::cos (juce::MathConstants<float>::pi * ((float) i + 0.5f) / (float) length);
}
}

void DriftReader::BlockClock::follow (double candidate, double time, double blockSeconds) noexcept
{
    // A block that follows the one before at once is one of a burst: the samples were there
    // by the time of its last block.
    const auto sinceLast = started ? time - lastTime : 0.0;
    const auto inBurst = sinceLast < burstGapBlocks * blockSeconds;
    lastTime = time;

    if (! started || candidate > origin + resyncSeconds)
    {
        jumps += started ? 1 : 0;
        origin = candidate;
        firstTime = time;
        numRecent = 0;
        nextRecent = 0;
        followed = 0;
        started = true;
    }

    if (inBurst && numRecent > 0)
    {
        auto& last = recent[(nextRecent + recentBlocks - 1) % recentBlocks];
        last = juce::jmin (last, candidate);
    }
    else
    {
        recent[nextRecent] = candidate;
        nextRecent = (nextRecent + 1) % recentBlocks;
        numRecent = juce::jmin (numRecent + 1, recentBlocks);
    }

    double sorted[recentBlocks] {};
    std::copy (recent, recent + numRecent, sorted);

    // How much later than the earliest the latest of them came: the lateness the writer's
    // blocks show.
    const auto [earliest, latest] = std::minmax_element (sorted, sorted + numRecent);
    lateness = *latest - *earliest;

    std::nth_element (sorted, sorted + numRecent / 2, sorted + numRecent);
    const auto typical = sorted[numRecent / 2];

    // The origin moves on as fast as the candidates have been drifting (a clock that runs
    // slower or faster than the system's), so that following them slowly does not leave it
    // behind. Until the last blocks are enough to tell it, it is their typical candidate, and
    // then, until it has followed for its time constant, the mean of the typical candidates.
    origin += drift * sinceLast;
    const auto error = typical - origin;

    // A jump (and a start) leaves the drift learnt so far behind: it was not the clock's.
    if (numRecent < recentBlocks || std::abs (error) > blockSeconds + originJumpSeconds)
    {
        jumps += numRecent < recentBlocks ? 0 : 1;
        origin = typical;
        drift = 0.0;
        followed = 0;
        earlyNow = earlyBefore = 0.0;
        earlyStart = time;
        return;
    }

    const auto followedSeconds = followed * blockSeconds;
    const auto gain = blockSeconds / (originSeconds + (narrowOriginSeconds - originSeconds) * narrowingAt (followedSeconds));
    followed = juce::jmin (followed + 1, 1 << 20);
    origin += error * juce::jmax (gain, 1.0 / (double) followed);
    drift = juce::jlimit (-maxDrift, maxDrift, drift + 0.5 * gain * gain * error / blockSeconds);
    noteEarly (candidate, time);
}

void DriftReader::BlockClock::noteEarly (double candidate, double time) noexcept
{
    if (time - earlyStart >= earlyWindowSeconds)
    {
        earlyBefore = earlyNow;
        earlyNow = 0.0;
        earlyStart = time;
    }

    earlyNow = juce::jmax (earlyNow, origin - candidate);
}

//==============================================================================
void DriftReader::WriterClock::reset() noexcept
{
    written = 0;
    clock = {};
    origin.store (std::numeric_limits<double>::quiet_NaN());
    settling.store (false);
    lateness.store (0.0);
    handOverDelay.store (0.0);
    jumps.store (0);
}

void DriftReader::WriterClock::wrote (int numSamples, double time, double sampleRate) noexcept
{
    if (sampleRate <= 0.0 || numSamples <= 0)
        return;

    // The block's last sample was taken in as the block ran.
    written += numSamples;
    clock.follow (time - (double) written / sampleRate, time, numSamples / sampleRate);
    origin.store (clock.origin);
    settling.store (clock.isSettling());
    lateness.store (clock.lateness);
    handOverDelay.store (clock.getHandOverDelay());
    jumps.store (clock.jumps);
}

//==============================================================================
DriftReader::DriftReader (juce::AbstractFifo& f, const juce::AudioBuffer<float>& fb, const WriterClock& w) noexcept
    : fifo (f), fifoBuffer (fb), writer (w)
{
}

void DriftReader::prepare (int numChannels, int largestBlock)
{
    const auto channels = juce::jlimit (1, 2, numChannels);
    const auto length = fifo.getTotalSize();
    const auto scratchLength = scratchLengthFor (largestBlock);

    if (readBuffer.getNumChannels() != channels || readBuffer.getNumSamples() != length)
        readBuffer.setSize (channels, length);

    if (scratch.getNumChannels() != channels || scratch.getNumSamples() != scratchLength)
        scratch.setSize (channels, scratchLength);
}

void DriftReader::start() noexcept
{
    // A writer whose clock has no origin has counted nothing since it was reset.
    if (! std::isfinite (writer.getOrigin()))
        loop.consumed = 0;

    skip (fifo.getNumReady());

    const auto consumed = loop.consumed;
    loop = {};
    loop.consumed = consumed;
    loop.seenJumps = writer.getJumps();
    priming = true;
    smoothedFill = 0.0;

    for (auto& interpolator : interpolators)
        interpolator.reset();
}

void DriftReader::runFrom (double smoothedLevel) noexcept
{
    priming = false;
    loop.clocksSettled = true;
    smoothedFill = smoothedLevel;
}

int DriftReader::targetFill (int m, int blockInTarget, int marginMs, double rate) noexcept
{
    return m + blockInTarget + marginSamples (marginMs, rate);
}

int DriftReader::marginSamples (int marginMs, double rate) noexcept
{
    return (int) ((double) marginMs * rate / 1000.0);
}

int DriftReader::lookAheadSamples (int numSamples) noexcept
{
    // What a block at the fastest ratio reads beyond its own samples.
    return (int) std::ceil (numSamples * ratioLimit) + interpolatorReach;
}

int DriftReader::setPoint (int target, int numSamples, int blockInTarget) noexcept
{
    return target + blockInTarget + lookAheadSamples (numSamples);
}

int DriftReader::fadeLength (double rate) noexcept
{
    return juce::jmax (1, (int) (fadeSeconds * rate));
}

double DriftReader::blockTime (const juce::AudioIODeviceCallbackContext& context) noexcept
{
    if (context.hostTimeNs != nullptr)
        return (double) *context.hostTimeNs * 1.0e-9;

    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

void DriftReader::skip (int numSamples) noexcept
{
    int start1, size1, start2, size2;
    fifo.prepareToRead (numSamples, start1, size1, start2, size2);
    fifo.finishedRead (size1 + size2);
    loop.consumed += size1 + size2;
}

void DriftReader::cut (int numChannels, int excess, double rate) noexcept
{
    // The samples about to play fade into those just after the cut, in the FIFO itself, so the
    // blocks that read them need to know nothing of it. Until this reader lets go of them the
    // ready samples are its own; the buffer is written through its read pointers, because a
    // write pointer would set the buffer's flags, which the writer's thread sets too.
    const auto length = juce::jmin (fadeLength (rate), fifo.getNumReady() - excess);

    if (length > 0)
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (excess + length, start1, size1, start2, size2);
        const auto at = [&] (int offset) { return offset < size1 ? start1 + offset : start2 + offset - size1; };

        for (int c = 0; c < numChannels; ++c)
        {
            auto* data = const_cast<float*> (fifoBuffer.getReadPointer (c));

            for (int i = 0; i < length; ++i)
            {
                const auto gain = risingGain (i, length);
                auto& later = data[at (excess + i)];
                later = data[at (i)] * (1.0f - gain) + later * gain;
            }
        }
    }

    skip (excess);
}

void DriftReader::fade (int numChannels, int m, bool rising, double rate) noexcept
{
    // A fade-in at the block's start, a fade-out at its end.
    const auto length = juce::jmin (m, fadeLength (rate));

    for (int c = 0; c < numChannels; ++c)
    {
        auto* data = scratch.getWritePointer (c, rising ? 0 : m - length);

        for (int i = 0; i < length; ++i)
            data[i] *= rising ? risingGain (i, length) : risingGain (length - 1 - i, length);
    }
}

void DriftReader::startWindows() noexcept
{
    loop.current = {};
    loop.previous = {};
    loop.windowPlayed = 0;
    loop.previousComplete = false;
}

void DriftReader::noteFill (int fill, double level, int m, double rate) noexcept
{
    loop.current.least = juce::jmin (loop.current.least, fill);
    loop.current.most = juce::jmax (loop.current.most, fill);
    loop.current.leastLevel = juce::jmin (loop.current.leastLevel, level);
    loop.current.mostLevel = juce::jmax (loop.current.mostLevel, level);
    loop.windowPlayed += m;

    if (loop.windowPlayed >= (int) (halfWindowSeconds * rate))
    {
        loop.previous = loop.current;
        loop.current = {};
        loop.windowPlayed = 0;
        loop.previousComplete = true;
    }
}

void DriftReader::noteOwed (double owed, int m, double rate) noexcept
{
    // What a writer owes is held back until its clock has had time to see a loss: a writer
    // that lost samples owes them until then, as a late one does, and a loss is no lateness
    // to cover. A jump of its clock drops what was held back.
    const auto jumps = writer.getJumps();

    if (jumps != loop.seenJumps)
    {
        loop.seenJumps = jumps;
        loop.owedHeld = {};
        loop.owedHeldBefore = {};
    }

    loop.owedHeld.most = juce::jmax (loop.owedHeld.most, owed);
    loop.owedHeldPlayed += m;

    if (loop.owedHeldPlayed >= (int) (halfWindowSeconds * rate))
    {
        loop.owedNow.most = juce::jmax (loop.owedNow.most, loop.owedHeldBefore.most);
        loop.owedHeldBefore = loop.owedHeld;
        loop.owedHeld = {};
        loop.owedHeldPlayed = 0;
    }

    loop.owedPlayed += m;

    if (loop.owedPlayed >= (int) (owedWindowSeconds * rate))
    {
        loop.owedBefore = loop.owedNow;
        loop.owedNow = {};
        loop.owedPlayed = 0;
    }
}

int DriftReader::followSetPoint (int target, int m, int block, int marginMs, double rate) noexcept
{
    // What the blocks need at the least fill: the block with the interpolator's look-ahead,
    // and the margin, on top of the most the writer was seen to owe.
    const auto narrowing = narrowingAt ((double) loop.played / rate);
    auto owedMost = juce::jmax (loop.owedNow.most, loop.owedBefore.most);

    // Until the loop is narrow the cover holds, beside what was seen, as much again of the
    // lateness that the first priming saw: a capture whose blocks wander over seconds shows
    // its worst only later, and a set point raised while running is reached only at the
    // correction's limit.
    if (narrowing < 1.0)
        owedMost = juce::jmax (owedMost, block + startCoverFactor * juce::jmax (0.0, loop.startOwed - block));

    const auto base = setPoint (target, m, block);
    const auto needed = (double) (m + lookAheadSamples (m) + marginSamples (marginMs, rate)) + std::ceil (owedMost);
    const auto cover = juce::jmax (0.0, needed - base);

    if (priming || narrowing < 1.0)
        loop.cover = cover;
    else
        loop.cover += juce::jlimit (-coverFall * m, coverRise * m, cover - loop.cover);

    return base + (int) std::round (loop.cover);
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

double DriftReader::levelAt (double time, int fill, double sampleRate, int m, int block, double rate) noexcept
{
    if (sampleRate <= 0.0)
        return fill;

    // This block's nominal time: where its clock's typical block would run. Blocks whose
    // times have not moved on since the first give no clock to go by.
    loop.clock.follow (time - (double) loop.played / sampleRate, time, m / sampleRate);

    if (time <= loop.clock.firstTime)
        return fill;

    const auto writerOrigin = writer.getOrigin();

    if (! std::isfinite (writerOrigin))
        return fill;

    // What the writer has taken in by then, whether it has delivered it yet or not.
    const auto nominal = loop.clock.origin + (double) loop.played / sampleRate;
    const auto level = (nominal - writerOrigin) * sampleRate - (double) loop.consumed;

    // A writer whose clock went astray cannot pull the level far from what is there.
    const auto reach = (double) (block + (int) (levelReachSeconds * rate));
    return juce::jlimit ((double) fill - reach, (double) fill + reach, level);
}

DriftReader::Result DriftReader::pull (int numChannels, int n, double sampleRate, int block, int marginMs,
                                       double time) noexcept
{
    Block b;
    b.m = juce::jmin (n, scratch.getNumSamples());
    b.numChannels = juce::jmin (juce::jmin (numChannels, 2, fifoBuffer.getNumChannels()),
                                juce::jmin (readBuffer.getNumChannels(), scratch.getNumChannels()));
    b.block = block;
    b.rate = juce::jmax (sampleRate, leastRate);
    b.target = targetFill (b.m, block, marginMs, b.rate);

    for (int c = 0; c < scratch.getNumChannels(); ++c)
        scratch.clear (c, 0, b.m);

    Result result;
    result.stalled = noteStall (b, time);

    auto fill = fifo.getNumReady();
    auto level = levelAt (time, fill, sampleRate, b.m, block, b.rate);
    const auto clocksTold = loop.clocksSettled || ! (writer.isSettling() || loop.clock.isSettling());

    if (! priming)
        noteOwed (level - fill, b.m, b.rate);
    else if (! loop.clocksSettled && clocksTold)
        loop.startOwed = block + writer.getLateness() * b.rate;

    b.setPoint = (double) followSetPoint (b.target, b.m, block, marginMs, b.rate);
    loop.played += b.m;

    result.numSamples = b.m;
    result.target = b.target;
    result.setPoint = (int) b.setPoint;

    if (priming && ! clocksTold)
    {
        // The first blocks' times tell too little of either clock: a level placed by them
        // is off by what the next blocks show.
        result.fill = fill;
        result.level = fill;
        return result;
    }

    if (priming)
    {
        prime (b, fill, level, result);

        // After a stall the writer's backlog is there at once: the block that found it plays.
        if (priming || ! result.stalled)
            return result;
    }

    noteFill (fill, level, b.m, b.rate);
    const auto move = findMove (b, fill, level);

    if (move.excess > 0)
    {
        cut (b.numChannels, move.excess, b.rate);
        fill -= move.excess;
        level -= move.excess;
        smoothedFill = level;
        loop.heldError = 0.0;
        startWindows();
        result.discarded = true;
    }

    result.ratio = correctionRatio (b, level);
    const auto need = (int) std::ceil (b.m * result.ratio) + interpolatorReach;

    if (fill < need)
    {
        playWhatThereIs (b, fill);
        result.underrun = true;
    }
    else
    {
        resample (b, result.ratio, need);

        if (move.refill)
        {
            // The block fades out and the FIFO fills up as at the start, and the first block
            // after that fades in; the learnt drift stays.
            fade (b.numChannels, b.m, false, b.rate);
            priming = true;
            loop.fadeIn = true;

            for (auto& interpolator : interpolators)
                interpolator.reset();

            result.refilled = true;
        }
    }

    result.fill = fill;
    result.level = level;
    result.corrected = true;
    return result;
}

bool DriftReader::noteStall (const Block& b, double time) noexcept
{
    // A reader whose blocks stopped for far longer than a block (the whole program stalled)
    // has played silence meanwhile, and the writer hands over what it took in by then at once:
    // the reader starts again as after a refill, with its own clock anew, so that the backlog
    // is cut silently while priming and nothing else is counted for it.
    const auto gap = time - loop.clock.lastTime - loop.lastBlockSeconds;
    loop.lastBlockSeconds = b.m / b.rate;

    if (priming || ! loop.clock.started || gap < stallSeconds)
        return false;

    priming = true;
    loop.fadeIn = true;
    loop.clock = {};

    for (auto& interpolator : interpolators)
        interpolator.reset();

    return true;
}

void DriftReader::prime (const Block& b, int& fill, double& level, Result& result) noexcept
{
    // This block stays silent and takes nothing, so the next one meets the level and m more:
    // priming ends once that reaches the set point, and the excess goes at once, though never
    // so much that the next block, with a block's worth more in, finds less than T. Nothing is
    // heard of that cut: the blocks so far were silent.
    //
    // The level counts what a late writer still owes, so priming that ended on the fill alone
    // would leave that much too much once it came. A writer that lost samples owes them for
    // good, though, until its clock has seen the loss: a level more than a block above the
    // fill waits for the writer a little, and then the fill is what there is.
    result.fill = fill;

    if (level - fill > b.block)
    {
        if (loop.primingPlayed < (int) (lateWaitSeconds * b.rate))
        {
            loop.primingPlayed += b.m;
            result.level = fill + b.block;
            return;
        }

        level = fill;
    }

    if (fill >= b.target && level + b.m >= b.setPoint)
    {
        priming = false;
        loop.clocksSettled = true;
        loop.primingPlayed = 0;
        // A block that plays at once (after a stall) leaves the level at the set point itself.
        const auto ahead = result.stalled ? 0 : b.m;
        const auto mostToCut = juce::jmin (fill, fill - b.target + ahead);
        const auto excess = juce::jlimit (0, mostToCut, (int) (level + ahead - b.setPoint));
        skip (excess);
        fill -= excess;
        level -= excess;
        smoothedFill = b.setPoint;
        loop.heldError = 0.0;
        startWindows();
    }

    result.fill = fill;
    result.level = juce::jmin (level, (double) (fill + b.block));
}

DriftReader::Move DriftReader::findMove (const Block& b, int fill, double level) const noexcept
{
    // How far the level is from the set point, as far as the fill of the last quarter to half
    // second shows it too: a fill that only rose for a moment (early blocks) or fell for one (a
    // late writer) moves nothing. In steady state the least fill lies up to an input block
    // below the level and the most at it.
    Move move;

    if (fill > b.target + backlogBlocks * (b.m + b.block) + (int) (backlogSeconds * b.rate))
    {
        // What is in the FIFO has come in, whatever the clocks say: a reader whose blocks ran
        // slow for a while (wine's render stream does so as it starts) measures its own time
        // late, and the level short, until its clock is measured afresh. A cut by that level
        // would leave the excess, cut again and again.
        move.excess = juce::jlimit (0, fill - b.target, (int) (juce::jmax (level, (double) fill) - b.setPoint));
        return move;
    }

    if (! loop.previousComplete)
        return move;

    // The level, which moves only with the drift, shows how far; the fill confirms that it is
    // so: not one block of the window found less than T and the lateness covered (or, for a
    // shortfall, as much as the set point), however late or early the writer's blocks came.
    const auto least = juce::jmin (loop.current.least, loop.previous.least);
    const auto most = juce::jmax (loop.current.most, loop.previous.most);
    const auto coveredTarget = b.target + (int) std::round (loop.cover);
    const auto above = least > coveredTarget ? juce::jmin (loop.current.leastLevel, loop.previous.leastLevel) - b.setPoint : 0.0;
    const auto below = most < b.setPoint ? b.setPoint - juce::jmax (loop.current.mostLevel, loop.previous.mostLevel) : 0.0;

    // Far means beyond the input block (and the interpolator's few samples) that the set point
    // holds above T, and for a shortfall beyond the lateness it covers too: a level below T is
    // short of what the blocks need.
    const auto farBelow = b.setPoint - b.target;
    const auto farAbove = (double) (setPoint (b.target, b.m, b.block) - b.target);

    // The cut takes what the level is above the set point now: the window's least may still
    // hold levels from before the writer's clock saw a backlog.
    if (above > farAbove)
        move.excess = juce::jlimit (0, fill - coveredTarget, (int) (level - b.setPoint));
    else if (below > farBelow)
        move.refill = true;

    return move;
}

double DriftReader::correctionRatio (const Block& b, double level) noexcept
{
    const auto alpha = juce::jlimit (0.0, 1.0, b.m / (smoothingSeconds * b.rate));
    smoothedFill += (level - smoothedFill) * alpha;

    const auto narrowing = narrowingAt ((double) loop.played / b.rate);
    const auto error = levelError (b, narrowing);
    const auto omega = wideLoopOmega * std::pow (narrowLoopOmega / wideLoopOmega, narrowing);
    const auto proportionalNow = 2.0 * loopDamping * omega, integralNow = omega * omega;

    // The proportional part's change goes to the integral, so that narrowing moves nothing;
    // not at the limit, though, where the error is the set point not reached yet (a cover that
    // rose) and would wind the integral up to the limit too.
    if (loop.proportional > 0.0 && std::abs (loop.proportional * error + loop.integral) < ratioLimit)
        loop.integral += (loop.proportional - proportionalNow) * error;

    loop.proportional = proportionalNow;
    const auto unlimited = proportionalNow * error + loop.integral;
    const auto offset = juce::jlimit (-ratioLimit, ratioLimit, unlimited);

    // At the limit the integral stops growing further into it.
    if (offset == unlimited || (error > 0.0) != (unlimited > 0.0))
        loop.integral = juce::jlimit (-ratioLimit, ratioLimit, loop.integral + integralNow * error * b.m / b.rate);

    return 1.0 + offset;
}

double DriftReader::levelError (const Block& b, double narrowing) noexcept
{
    const auto error = (smoothedFill - b.setPoint) / b.rate;

    // What the wide loop left of the error when the loop has narrowed, beyond what the narrow
    // loop walks back itself, is held and walked back at a pace that keeps the correction near
    // the drift: the narrow loop would otherwise turn it into a correction far from the drift
    // for tens of seconds. A capture whose blocks wander leaves such an error, as its clock
    // follows the wander for a while and the wide loop has little room left near the limit.
    if (narrowing >= 1.0 && ! loop.narrowed)
    {
        loop.narrowed = true;
        loop.heldError = error - juce::jlimit (-heldErrorFree, heldErrorFree, error);
    }

    const auto walk = heldErrorWalk * b.m / b.rate;
    loop.heldError -= juce::jlimit (-walk, walk, loop.heldError);
    return error - loop.heldError;
}

void DriftReader::playWhatThereIs (const Block& b, int fill) noexcept
{
    // What there is goes out as it is; the block ends in silence and priming starts over. The
    // drift learnt so far stays: the clocks are the same ones.
    copyFromFifo (b.numChannels, fill);

    for (int c = 0; c < b.numChannels; ++c)
        scratch.copyFrom (c, 0, readBuffer, c, 0, juce::jmin (b.m, fill));

    fifo.finishedRead (fill);
    loop.consumed += fill;
    priming = true;

    for (auto& interpolator : interpolators)
        interpolator.reset();
}

void DriftReader::resample (const Block& b, double ratio, int need) noexcept
{
    copyFromFifo (b.numChannels, need);
    int consumed = need;

    // Both interpolators always see the same arguments, so they consume alike.
    for (int c = 0; c < b.numChannels; ++c)
        consumed = interpolators[c].process (ratio, readBuffer.getReadPointer (c), scratch.getWritePointer (c), b.m, need, 0);

    // Samples copied but not consumed stay for the next block.
    const auto taken = juce::jmin (need, consumed);
    fifo.finishedRead (taken);
    loop.consumed += taken;

    if (loop.fadeIn)
    {
        fade (b.numChannels, b.m, true, b.rate);
        loop.fadeIn = false;
    }
}
