#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <limits>

/** The drift-corrected pull from a FIFO that another clock fills.

    Each block holds the FIFO's level near a set point by resampling slightly (at most 500 ppm
    either way, Lagrange interpolation). The level is not the fill as the block finds it: that
    jumps by a whole input block whenever the two sides' blocks pass each other, and a writer
    that wakes late takes a block or two away for a moment. It is what the writer has taken in
    by the nominal start of this block (its delivered count extrapolated on its own clock,
    both sides' clocks measured on their typical blocks), less what the reader has taken out:
    a figure that moves only with the drift.

    The set point puts the least fill an output block meets at the target T = block + input
    block + margin, plus what the interpolator reads beyond the block: beyond what each block
    needs there is always one input block and the margin, so a writer up to that much later than
    its typical block plays on.
    A proportional-integral loop on the smoothed level error sets the ratio, so a steady drift
    is followed without a standing error. Until the level reaches the set point the block stays
    silent (priming); a fill that cannot cover a block is an underrun.

    A level more than an input block (and the interpolator's look-ahead) from the set point (a
    writer that handed over a backlog, a margin changed, samples lost) is not walked back at
    the correction's pace, which would take minutes: an excess is cut at once, the samples
    before the cut fading into those after it, and a shortfall fades out and primes again.
    Both wait until the level has been that far for a quarter to half second, with no block's
    fill meanwhile below T (for an excess) or up to the set point (for a shortfall); a fill far
    above T is cut at once.

    The reader keeps its own state; its owner (the stable device's output side, the monitor
    output) keeps the FIFO and the writer's clock, and starts the reader through start().
*/
class DriftReader
{
public:
    /** One side's block times against its count of samples: the time at which the count was
        zero. Each block gives a candidate (its time less its count's duration); the origin is
        the typical candidate of the last blocks (their median, so that a block that runs late
        does not move it; the blocks of a burst, which catch up on a late wake, count as the
        last of them), followed slowly with the drift it shows, so that a side whose blocks
        drift against its count for a few seconds and then catch up (wine's capture does so)
        is measured at its mean pace, not at its blocks' moment. A typical candidate further
        than a block (and a few milliseconds) from the origin moves it at once: a side that
        lost samples, handed over a backlog or ran slow for a while. A side that paused starts
        anew.
    */
    struct BlockClock
    {
        void follow (double candidate, double time, double blockSeconds) noexcept;

        /** Blocks have come at times of their own, but too few yet to tell the clock. */
        bool isSettling() const noexcept { return numRecent >= 2 && numRecent < recentBlocks; }

        static constexpr int recentBlocks = 15;
        double recent[recentBlocks] {};
        int numRecent = 0, nextRecent = 0, followed = 0;
        double origin = 0.0, drift = 0.0, firstTime = 0.0, lastTime = -1.0e300;
        double lateness = 0.0;  // how much later than the earliest recent block the latest came
        int jumps = 0;  // how often the origin moved at once, a start aside
        bool started = false;

        /** How much earlier than the origin the earliest block came over the last 10 to 20 s:
            how long after its samples were taken in the typical block hands them over.
        */
        double getHandOverDelay() const noexcept { return juce::jmax (earlyNow, earlyBefore); }

        double earlyNow = 0.0, earlyBefore = 0.0, earlyStart = 0.0;

        void noteEarly (double candidate, double time) noexcept;
    };

    /** The writing side's count of samples against its own block times, published for the
        reader. The writer calls wrote() after each block it put into the FIFO.
    */
    class WriterClock
    {
    public:
        /** Forgets the writer's history; only while neither side runs. */
        void reset() noexcept;

        /** numSamples entered the FIFO in a block that ran at this time (seconds). */
        void wrote (int numSamples, double time, double sampleRate) noexcept;

        /** The time at which the writer's count was zero, on its typical block times; not
            finite before its first block.
        */
        double getOrigin() const noexcept { return origin.load(); }

        bool isSettling() const noexcept { return settling.load(); }

        /** How much later than the earliest of its recent blocks the writer's latest came, in seconds. */
        double getLateness() const noexcept { return lateness.load(); }

        /** How long after its samples were taken in the writer's typical block hands them
            over, in seconds: how much earlier than its clock its earliest recent blocks came.
            The level counts a sample from that typical hand-over, but the sample was there
            that much before.
        */
        double getHandOverDelay() const noexcept { return handOverDelay.load(); }

        /** How often the writer's clock moved at once (a loss, a backlog, a pause). */
        int getJumps() const noexcept { return jumps.load(); }

    private:
        juce::int64 written = 0;
        BlockClock clock;
        std::atomic<double> origin { std::numeric_limits<double>::quiet_NaN() };
        std::atomic<bool> settling { false };
        std::atomic<double> lateness { 0.0 };
        std::atomic<double> handOverDelay { 0.0 };
        std::atomic<int> jumps { 0 };
    };

    /** The least and the most fill that the blocks of some stretch of time met, and the least
        and the most level the loop saw.
    */
    struct FillRange
    {
        int least = std::numeric_limits<int>::max();
        int most = std::numeric_limits<int>::min();
        double leastLevel = std::numeric_limits<double>::max();
        double mostLevel = std::numeric_limits<double>::lowest();
    };

    /** The loop's own state, beside the priming flag and the smoothed level. */
    struct Loop
    {
        double integral = 0.0;      // the correction's integral part, as a ratio offset
        juce::int64 consumed = 0;   // samples taken out of the FIFO since the writer's count began
        juce::int64 played = 0;     // output samples since the reader's first block
        BlockClock clock;           // the reader's block times against played

        // The fills met in this half window and in the whole one before, since the loop last
        // started running or moved the level at once.
        FillRange current, previous;
        int windowPlayed = 0;
        bool previousComplete = false;

        // The most the writer owed at a block (level less fill) in this window and the one
        // before, and what the set point holds for it beyond its base.
        struct Owed { double most = 0.0; };
        Owed owedNow, owedBefore, owedHeld, owedHeldBefore;
        int owedPlayed = 0, owedHeldPlayed = 0;
        int seenJumps = 0;          // the writer's clock jumps that the held figures follow
        double cover = 0.0;
        double startOwed = 0.0;     // what the writer's clock showed it may owe when the first priming ended
        bool clocksSettled = false; // the first priming has waited for both clocks
        double proportional = 0.0;  // the proportional gain of the last block
        bool narrowed = false;      // the loop has narrowed, and took over the error left then
        double heldError = 0.0;     // what is left of that error, in seconds of samples

        double lastBlockSeconds = 0.0; // the length of the reader's last block
        bool fadeIn = false;        // the next block read follows a refill's silence and fades in
        int primingPlayed = 0;      // what priming has played waiting for a late writer
    };

    /** A reader of that FIFO and its buffer, which the writer described by writer fills. */
    DriftReader (juce::AbstractFifo& fifo, const juce::AudioBuffer<float>& fifoBuffer, const WriterClock& writer) noexcept;

    /** Makes room for numChannels (at most 2) of the FIFO's whole length and for blocks up to
        largestBlock; allocates, so only while no block is pulled.
    */
    void prepare (int numChannels, int largestBlock);

    /** Starts the reader afresh, as after a device start: takes everything out of the FIFO,
        primes anew and forgets the learnt drift. The owner may have reset the FIFO and the
        writer's clock before, while neither side ran: the count of samples taken out then
        starts again with the writer's.
    */
    void start() noexcept;

    struct Result
    {
        int numSamples = 0;     // m: the samples of scratch that this block filled
        int fill = 0;           // the fill at the block's start, or after a removal
        double level = 0.0;     // the level the loop saw, after a removal
        int target = 0;         // T
        int setPoint = 0;       // the level the loop holds
        bool corrected = false; // the block was read through the resampler (or underran)
        bool underrun = false;
        bool discarded = false; // an excess was cut while the block played on
        bool refilled = false;  // the block faded out to refill a shortfall
        bool stalled = false;   // the reader's blocks had stopped for a while: it primes anew
        double ratio = 1.0;     // FIFO samples per output sample, when corrected
    };

    /** One block of n output samples into the first channels of the scratch buffer.

        numChannels: channels to read (at most 2); blockInTarget: the block of the writing
        side, which the target must cover; marginMs: the safety margin on top; time: when this
        block runs, in the same seconds as the writer's times (see blockTime).
    */
    Result pull (int numChannels, int numSamples, double sampleRate, int blockInTarget, int marginMs,
                 double time) noexcept;

    /** The block that the last pull filled, in its first channels. */
    const juce::AudioBuffer<float>& getScratch() const noexcept { return scratch; }

    /** The length of the read buffer, the FIFO's whole length. */
    int getReadLength() const noexcept { return readBuffer.getNumSamples(); }

    /** Until the level reaches the set point the blocks stay silent. */
    bool isPriming() const noexcept { return priming; }

    /** The smoothed level that the loop corrects. */
    double getSmoothedLevel() const noexcept { return smoothedFill; }

    /** Ends priming with the smoothed level at that, as a test's fixture of a running loop. */
    void runFrom (double smoothedLevel) noexcept;

    const Loop& getLoop() const noexcept { return loop; }

    /** The scratch length for blocks up to largestBlock: four of them and some room beside. */
    static int scratchLengthFor (int largestBlock) noexcept { return 4 * largestBlock + scratchRoom; }
    static constexpr int scratchRoom = 4096;

    /** The least rate the reader's figures are taken at: below it the fades, the windows and
        the margin would shrink to a few samples.
    */
    static constexpr double leastRate = 8000.0;

    /** The target fill T for these figures (the rate already at least leastRate). */
    static int targetFill (int numSamples, int blockInTarget, int marginMs, double rate) noexcept;

    /** The level the loop holds for that target: T, the input block that an output block may
        find still missing and what the interpolator reads beyond the block's own samples.
    */
    static int setPoint (int target, int numSamples, int blockInTarget) noexcept;

    /** The margin in samples at this rate. */
    static int marginSamples (int marginMs, double rate) noexcept;

    /** What a block of that many output samples may read beyond them at the fastest ratio. */
    static int lookAheadSamples (int numSamples) noexcept;

    /** What the interpolator reads beyond the samples a block's ratio asks for. */
    static constexpr int interpolatorReach = 2;

    /** How far the resampler's output lags its input, in samples. */
    static constexpr int resamplerLatency = (int) juce::LagrangeInterpolator::getBaseLatency();

    /** The length of the fades around a cut or a refill, for this rate (at least leastRate). */
    static int fadeLength (double rate) noexcept;

    /** When a device's block runs: the host's time where the device gives one, else the
        system's monotonic clock, in seconds.
    */
    static double blockTime (const juce::AudioIODeviceCallbackContext& context) noexcept;

private:
    /** One pull's figures: the block's channels and samples m, the writer's block, the rate
        (at least leastRate), T and the set point.
    */
    struct Block
    {
        int numChannels = 0, m = 0, block = 0, target = 0;
        double rate = leastRate, setPoint = 0.0;
    };

    /** What the level needs beyond the loop's correction: an excess cut at once, or a refill. */
    struct Move
    {
        int excess = 0;
        bool refill = false;
    };

    bool noteStall (const Block&, double time) noexcept;
    void prime (const Block&, int& fill, double& level, Result&) noexcept;
    Move findMove (const Block&, int fill, double level) const noexcept;
    double correctionRatio (const Block&, double level) noexcept;
    double levelError (const Block&, double narrowing) noexcept;
    void playWhatThereIs (const Block&, int fill) noexcept;
    void resample (const Block&, double ratio, int need) noexcept;
    void skip (int numSamples) noexcept;
    void cut (int numChannels, int excess, double rate) noexcept;
    void noteOwed (double owed, int numSamples, double rate) noexcept;
    int followSetPoint (int target, int numSamples, int blockInTarget, int marginMs, double rate) noexcept;
    void noteFill (int fill, double level, int numSamples, double rate) noexcept;
    void startWindows() noexcept;
    void fade (int numChannels, int numSamples, bool rising, double rate) noexcept;
    void copyFromFifo (int numChannels, int numSamples) noexcept;
    double levelAt (double time, int fill, double sampleRate, int m, int block, double rate) noexcept;

    juce::AbstractFifo& fifo;
    const juce::AudioBuffer<float>& fifoBuffer;
    const WriterClock& writer;
    juce::AudioBuffer<float> readBuffer;
    juce::AudioBuffer<float> scratch;
    bool priming = true;
    double smoothedFill = 0.0;
    juce::LagrangeInterpolator interpolators[2];
    Loop loop;

    JUCE_DECLARE_NON_COPYABLE (DriftReader)
};
