#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <vector>

/** Controls of the simulated audio devices.

    The simulated devices stand in for real ones on machines without a sound card (and
    everywhere when ORLENZA_SIMULATED_AUDIO=1): a microphone that speaks a voice-like test
    signal, a loop-back cable whose render side feeds its capture side, and headphones. They
    appear under the shared "Windows Audio" types of PlatformAudio. Each device runs at its own
    clock, nominal rate × (1 + ppm / 10^6), offers 44100, 48000 and 96000 Hz and block sizes of
    128 … 2048 samples.

    By default every started device calls its client from a thread of its own, paced by the
    wall clock. With the virtual clock on, started devices have no threads: advance() steps them
    all in time order on the calling thread, so long runs take no real time and repeat exactly.

    Every control is keyed by device name and may be used before the device exists. Open
    failures and buffer sizes count when a device opens; the clock offset, block pattern,
    backlog, late wakes and tap when it starts; null channels, bursts and stalls at the blocks
    that follow.
    Call them on the message thread (or, with the virtual clock, on the thread that calls
    advance()).
*/
struct SimulatedAudio
{
    static const juce::String microphoneName;  // "Simulated Microphone"
    static const juce::String cableInputName;  // "CABLE Input (Simulated Cable)", the render side
    static const juce::String cableOutputName; // "CABLE Output (Simulated Cable)", the capture side
    static const juce::String headphonesName;  // "Simulated Headphones"

    /** Environment variables the program reads: "1" lists the simulated devices beside real
        ones (after them) and makes them the types' default devices; a number (ppm) sets the
        microphone's clock offset.
    */
    static constexpr const char* forceVariable = "ORLENZA_SIMULATED_AUDIO";
    static constexpr const char* driftVariable = "ORLENZA_SIMULATED_DRIFT_PPM";

    /** For tests that run the program in another process: a number makes the microphone speak
        a sine of that frequency (see setSineSignal); an absolute folder makes the cable's render
        side and the headphones record what they play to "cable.f32" and "headphones.f32" there
        (see SimulatedRecorder).
    */
    static constexpr const char* sineVariable = "ORLENZA_SIMULATED_SINE_HZ";

    /** "MS" or "MS@SECONDS": the microphone hands over a backlog of that many milliseconds at
        its first callbacks, or that many seconds after it starts (see setStartBacklog).
    */
    static constexpr const char* backlogVariable = "ORLENZA_SIMULATED_BACKLOG";
    static constexpr const char* recordVariable = "ORLENZA_SIMULATED_RECORD_DIR";

    /** Applies the force, drift and sine variables where they are set; every new shared device
        type does so. The record folder is read whenever an output device starts.
    */
    static void applyEnvironment();

    /** Back to the start state: all devices listed, no offsets, faults, failures or taps, the
        real-thread clock. Devices must be closed.
    */
    static void reset();

    //==============================================================================
    /** Lists the simulated devices even where real devices exist, after them, and makes them
        the default devices of the types that scan from then on. A test that needs the simulated
        devices asks for them so (reset() takes it back), whatever the machine has.
    */
    static void setForced (bool shouldBeListed);
    static bool isForced();

    /** The simulated devices currently listed, inputs or outputs. */
    static juce::StringArray getDeviceNames (bool wantInputNames);

    /** Takes a device off the list or puts it back; the device types tell their listeners at
        once. An open device of that name keeps running.
    */
    static void setDeviceAvailable (const juce::String& deviceName, bool available);

    //==============================================================================
    /** Clock offset of one device in ppm: it runs at nominal rate × (1 + ppm / 10^6). */
    static void setClockOffsetPpm (const juce::String& deviceName, double ppm);
    static double getClockOffsetPpm (const juce::String& deviceName);

    /** Buffer sizes the device offers; empty: 128, 256, 441, 480, 512, 960, 1024, 2048 (powers
        of two and 10 ms at each rate). Any size from 128 to 2048 opens as asked.
    */
    static void setBufferSizes (const juce::String& deviceName, juce::Array<int> sizes);

    /** Sample rates the device offers; empty: 44100, 48000 and 96000. A device asked for a
        rate it does not offer opens at 48000 when it offers that, else at the first it offers.
    */
    static void setSampleRates (const juce::String& deviceName, juce::Array<double> rates);

    /** The microphone speaks a sine of that frequency at half of full scale instead of its
        voice-like signal; 0 brings the voice back. Sample k is sin (2 pi f k / nominal rate).
    */
    static void setSineSignal (double frequencyHz);

    /** The microphone speaks silence with a click (one sample at half of full scale) at every
        sample index that is a multiple of periodSamples, counted from its start; 0 brings its
        signal back. The sine, when set, goes first.
    */
    static void setClickSignal (int periodSamples);

    /** Makes open() of that device fail with the given text; an empty text lets it open again.
        A buffer size or a sample rate above 0 makes it fail only when asked for that size or
        rate, as a device does that refuses one setting.
    */
    static void setOpenFailure (const juce::String& deviceName, const juce::String& errorText,
                                int onlyAtBufferSize = 0, double onlyAtSampleRate = 0.0);

    //==============================================================================
    /** Channels whose bit is set reach the client as null pointers (the device's inputs for an
        input device, its outputs for an output device).
    */
    static void setNullChannelMask (const juce::String& deviceName, int mask);

    /** Block lengths the device delivers in turn, instead of its buffer size; empty: the buffer
        size. The clock advances by the samples actually delivered.
    */
    static void setBlockSizePattern (const juce::String& deviceName, std::vector<int> sizes);

    /** The next numBlocks blocks arrive back to back, at the time of the first; the clock then
        waits until it is due again, so no time is gained or lost.
    */
    static void burst (const juce::String& deviceName, int numBlocks);

    /** The next block arrives that many seconds late; the blocks that fell due meanwhile follow
        it at once. Each stall counts one xrun.
    */
    static void stall (const juce::String& deviceName, double seconds);

    /** The device hands over that many seconds of samples at once, afterSeconds after it
        starts (with its first callbacks when 0), as some capture drivers do when a stream
        starts: the blocks follow each other at once, and from then on its count of samples
        stays that much ahead of its clock. Taken when the device starts.
    */
    static void setStartBacklog (const juce::String& deviceName, double seconds, double afterSeconds = 0.0);

    /** For its first seconds after it starts the device runs at pace (0.1 to 1) times its
        rate, as wine's render stream over PulseAudio did (its first second at some 60 %), and
        then at its rate without making up what it fell behind. Taken when the device starts.
    */
    static void setSlowStart (const juce::String& deviceName, double seconds, double pace);

    /** The device's blocks come later and later, up to seconds late after periodSeconds, and
        then catch up at once, over and over, as wine's capture over PulseAudio does (some 8 ms
        over 4 s): its samples come at its rate on the whole, but its blocks' times wander from
        its clock. Taken when the device starts; 0 seconds: never.
    */
    static void setWander (const juce::String& deviceName, double seconds, double periodSeconds);

    /** The device's thread wakes late now and then, as a loaded system's threads do: each wake
        is late with that chance, by up to maxSeconds (uniformly), from a generator seeded with
        seed when the device starts, so a run on the virtual clock repeats exactly. The blocks
        due meanwhile follow at once; no xrun is counted. 0 seconds: always on time.
    */
    static void setLateWakes (const juce::String& deviceName, double maxSeconds, double chancePerWake,
                              juce::int64 seed);

    /** Called on the device's thread with every block an output device plays (after its
        client wrote it); set it before the device starts. Null removes it.
    */
    using OutputTap = std::function<void (const float* const* channels, int numChannels, int numSamples)>;
    static void setOutputTap (const juce::String& deviceName, OutputTap tap);

    //==============================================================================
    /** Switches between the virtual clock and real threads. Affects devices started afterwards;
        the virtual time starts at 0.
    */
    static void setVirtualClock (bool enabled);
    static bool isVirtualClock();

    /** Runs every started device on the virtual clock for that many seconds: each block is
        delivered when its time is due, the earliest first, on the calling thread.
    */
    static void advance (double seconds);

    /** The virtual clock's current time in seconds. */
    static double getVirtualTime();
};
