#include "platform/SimulatedDevice.h"

#include "platform/SimulatedAudioState.h"

#include <cmath>

#if JUCE_LINUX
 #include <cerrno>
 #include <time.h>
#endif

namespace
{
    double wallClockSeconds()
    {
        return juce::Time::getMillisecondCounterHiRes() * 0.001;
    }

    // A real device's thread sleeps until its interrupt; this one sleeps until its next block
    // is due, on the same monotonic clock as wallClockSeconds, and at most this long at a
    // time so that a stop is heard soon.
    constexpr double longestSleepSeconds = 0.05;

    const juce::Array<int>& defaultBufferSizes()
    {
        static const juce::Array<int> sizes { 128, 256, 441, 480, 512, 960, 1024, 2048 };
        return sizes;
    }
}

SimulatedDevice::SimulatedDevice (const juce::String& typeName, int outputEnd, int inputEnd, int defaultSize)
    : juce::AudioIODevice (SimulatedAudioState::nameOf (outputEnd >= 0 ? outputEnd : inputEnd), typeName),
      juce::Thread ("Simulated audio"),
      outputEndpoint (outputEnd),
      inputEndpoint (inputEnd),
      defaultBufferSize (defaultSize)
{
}

SimulatedDevice::~SimulatedDevice()
{
    close();
}

juce::StringArray SimulatedDevice::getOutputChannelNames()
{
    if (outputEndpoint < 0)
        return {};

    return { "Left", "Right" };
}

juce::StringArray SimulatedDevice::getInputChannelNames()
{
    if (inputEndpoint < 0)
        return {};

    if (SimulatedAudioState::numChannels (inputEndpoint) == 1)
        return { "Microphone" };

    return { "Left", "Right" };
}

juce::Array<double> SimulatedDevice::getAvailableSampleRates()
{
    auto& state = SimulatedAudioState::get();
    const juce::ScopedLock sl (state.settingsLock);
    const auto& rates = state.settings[clockEndpoint()].sampleRates;
    return rates.isEmpty() ? juce::Array<double> { 44100.0, 48000.0, 96000.0 } : rates;
}

juce::Array<int> SimulatedDevice::getAvailableBufferSizes()
{
    auto& state = SimulatedAudioState::get();
    const juce::ScopedLock sl (state.settingsLock);
    const auto& sizes = state.settings[clockEndpoint()].bufferSizes;
    return sizes.isEmpty() ? defaultBufferSizes() : sizes;
}

int SimulatedDevice::getDefaultBufferSize()
{
    return defaultBufferSize;
}

juce::String SimulatedDevice::open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                    double newRate, int newBufferSize)
{
    close();
    lastError.clear();

    auto& state = SimulatedAudioState::get();

    {
        const juce::ScopedLock sl (state.settingsLock);

        for (auto endpoint : { outputEndpoint, inputEndpoint })
        {
            if (endpoint < 0)
                continue;

            const auto& s = state.settings[endpoint];

            if (s.openFailure.isNotEmpty()
                && (s.failingBufferSize <= 0 || s.failingBufferSize == newBufferSize)
                && (s.failingSampleRate <= 0.0 || s.failingSampleRate == newRate))
                lastError = s.openFailure;
        }
    }

    if (lastError.isNotEmpty())
        return lastError;

    const auto rates = getAvailableSampleRates();
    sampleRate = rates.contains (newRate) ? newRate : (rates.contains (48000.0) ? 48000.0 : rates.getFirst());
    bufferSize = juce::jlimit (128, 2048, newBufferSize > 0 ? newBufferSize : defaultBufferSize);

    activeInputs = inputChannels;
    activeInputs.setRange (inputEndpoint >= 0 ? SimulatedAudioState::numChannels (inputEndpoint) : 0, 256, false);
    activeOutputs = outputChannels;
    activeOutputs.setRange (outputEndpoint >= 0 ? 2 : 0, 256, false);

    opened = true;
    return {};
}

void SimulatedDevice::close()
{
    stop();
    opened = false;
}

bool SimulatedDevice::isOpen()               { return opened; }
bool SimulatedDevice::isPlaying()            { return playing; }
juce::String SimulatedDevice::getLastError() { return lastError; }

void SimulatedDevice::start (juce::AudioIODeviceCallback* callback)
{
    if (! opened || callback == nullptr)
        return;

    stop();

    auto& state = SimulatedAudioState::get();

    {
        const juce::ScopedLock sl (state.settingsLock);
        const auto& settings = state.settings[clockEndpoint()];
        blockPattern = settings.blockPattern;
        tap = outputEndpoint >= 0 ? state.settings[outputEndpoint].tap : nullptr;
        lateWakes = settings.lateWakes;
        lateRandom.setSeed (lateWakes.seed);
        backlogSeconds = settings.backlogSeconds;
        backlogTime = settings.backlogAfterSeconds;
        slowPace = settings.slowStartPace;
        slowSamples = settings.slowStartSeconds * slowPace * sampleRate;
        wanderSeconds = settings.wanderSeconds;
        wanderPeriod = settings.wanderPeriodSeconds;
    }

    if (outputEndpoint >= 0)
        recorder = SimulatedRecorder::forDevice (SimulatedAudioState::nameOf (outputEndpoint), sampleRate);

    auto longest = bufferSize;

    for (auto n : blockPattern)
        longest = juce::jmax (longest, n);

    inputBuffer.setSize (juce::jmax (1, activeInputs.countNumberOfSetBits()), longest);
    outputBuffer.setSize (juce::jmax (1, activeOutputs.countNumberOfSetBits()), longest);
    inputPointers.assign ((size_t) activeInputs.countNumberOfSetBits(), nullptr);
    outputPointers.assign ((size_t) activeOutputs.countNumberOfSetBits(), nullptr);

    if (inputEndpoint == SimulatedAudioState::cableOutput)
        state.cableFifo.finishedRead (state.cableFifo.getNumReady());

    clockRate = sampleRate * (1.0 + state.settings[clockEndpoint()].ppm.load() * 1.0e-6);
    samplesDelivered = 0;
    blockIndex = 0;
    voice.reset();

    callback->audioDeviceAboutToStart (this);
    client = callback;
    playing = true;

    onVirtualClock = state.virtualClock;
    startTime = onVirtualClock ? state.virtualTime.load() : wallClockSeconds();
    stallUntil = startTime;
    backlogTime += startTime;

    if (onVirtualClock)
    {
        state.addRunningDevice (this);
    }
    else
    {
        // As a real device's thread, at audio priority where the system allows it.
        juce::Thread::RealtimeOptions options;
        options.priority = 8;

        if (! startRealtimeThread (options))
            startThread (juce::Thread::Priority::highest);
    }
}

void SimulatedDevice::stop()
{
    if (! playing)
        return;

    if (onVirtualClock)
        SimulatedAudioState::get().removeRunningDevice (this);
    else
        stopThread (2000);

    playing = false;
    recorder.reset();

    if (auto* previous = client.exchange (nullptr))
        previous->audioDeviceStopped();
}

int SimulatedDevice::getCurrentBufferSizeSamples()                 { return bufferSize; }
double SimulatedDevice::getCurrentSampleRate()                      { return sampleRate; }
int SimulatedDevice::getCurrentBitDepth()                           { return 32; }
juce::BigInteger SimulatedDevice::getActiveOutputChannels() const   { return activeOutputs; }
juce::BigInteger SimulatedDevice::getActiveInputChannels() const    { return activeInputs; }
// What the device really has: an input sample waits for the rest of its block (the first one a
// whole block), and an output block goes out as its callback returns.
int SimulatedDevice::getOutputLatencyInSamples()                    { return 0; }
int SimulatedDevice::getInputLatencyInSamples()                     { return inputEndpoint >= 0 ? bufferSize : 0; }
int SimulatedDevice::getXRunCount() const noexcept                  { return xruns; }

//==============================================================================
int SimulatedDevice::nextBlockLength() const noexcept
{
    if (blockPattern.empty())
        return bufferSize;

    return juce::jlimit (1, inputBuffer.getNumSamples(), blockPattern[blockIndex % blockPattern.size()]);
}

double SimulatedDevice::nextDueTime() const noexcept
{
    const auto samples = (double) (samplesDelivered + nextBlockLength());

    // The samples of a slow start take longer; the later ones follow at the rate.
    const auto slow = juce::jmin (samples, slowSamples);
    const auto due = startTime + slow / (clockRate * slowPace) + (samples - slow) / clockRate;

    // A wandering device's block is late by a part of the wander that grows over each period.
    if (wanderSeconds <= 0.0)
        return due;

    const auto sinceStart = due - startTime;
    return due + wanderSeconds * (sinceStart / wanderPeriod - std::floor (sinceStart / wanderPeriod));
}

double SimulatedDevice::getNextWakeTime() const noexcept
{
    return juce::jmax (nextDueTime(), stallUntil);
}

void SimulatedDevice::serviceUntil (double now) noexcept
{
    auto& settings = SimulatedAudioState::get().settings[clockEndpoint()];

    if (now < stallUntil || nextDueTime() > now)
        return;

    if (const auto stallSeconds = settings.pendingStall.exchange (0.0); stallSeconds > 0.0)
    {
        stallUntil = now + stallSeconds;
        ++xruns;

        // A stalled output device plays silence meanwhile and then goes on at its pace: it
        // does not ask for the blocks it missed. A capture device hands them over at once.
        skipMissedBlocks = inputEndpoint < 0;
        return;
    }

    // A thread that the system wakes late now and then: the blocks due meanwhile follow at
    // once, as after a stall, but the device itself lost nothing. The wake at the end of a
    // late one is never late again.
    if (lateWakes.maxSeconds > 0.0 && now > stallUntil && lateRandom.nextDouble() < lateWakes.chancePerWake)
    {
        stallUntil = now + lateRandom.nextDouble() * lateWakes.maxSeconds;
        return;
    }

    serviceTime = now;

    // A backlog: the clock moves back by it, so that its blocks are all due at once.
    if (backlogSeconds > 0.0 && now >= backlogTime)
    {
        startTime -= backlogSeconds;
        backlogSeconds = 0.0;
    }

    for (auto burst = settings.pendingBursts.exchange (0); burst > 0; --burst)
        deliverBlock();

    while (nextDueTime() <= now)
    {
        if (skipMissedBlocks && nextDueTime() + nextBlockLength() / clockRate <= now)
            skipBlock();
        else
            deliverBlock();
    }

    skipMissedBlocks = false;
}

void SimulatedDevice::skipBlock() noexcept
{
    const auto n = nextBlockLength();
    outputBuffer.clear (0, n);
    playOutput (n);
    samplesDelivered += n;
    ++blockIndex;
}

void SimulatedDevice::run()
{
    while (! threadShouldExit())
    {
        serviceUntil (wallClockSeconds());

        const auto now = wallClockSeconds();
        const auto wake = juce::jmin (getNextWakeTime(), now + longestSleepSeconds);

        if (wake <= now)
            continue;

       #if JUCE_LINUX
        // To the deadline itself, not a whole number of milliseconds past it.
        timespec deadline;
        deadline.tv_sec = (time_t) std::floor (wake);
        deadline.tv_nsec = (long) ((wake - std::floor (wake)) * 1.0e9);

        while (clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR)
        {
        }
       #else
        wait (juce::jlimit (1, 50, (int) std::ceil ((wake - now) * 1000.0)));
       #endif
    }
}

void SimulatedDevice::deliverBlock() noexcept
{
    const auto n = nextBlockLength();
    const auto nullMask = SimulatedAudioState::get().settings[clockEndpoint()].nullMask.load();

    fillInput (n);
    outputBuffer.clear (0, n);

    for (size_t i = 0; i < inputPointers.size(); ++i)
        inputPointers[i] = (nullMask & (1 << i)) != 0 ? nullptr : inputBuffer.getReadPointer ((int) i);

    for (size_t i = 0; i < outputPointers.size(); ++i)
        outputPointers[i] = (nullMask & (1 << i)) != 0 ? nullptr : outputBuffer.getWritePointer ((int) i);

    if (auto* callback = client.load())
    {
        // On the virtual clock the block's time is the virtual one, which a wall clock read
        // knows nothing of; a real-thread device gives no time, as the system's devices don't.
        const auto hostTimeNs = (uint64_t) juce::jmax (0.0, std::round (serviceTime * 1.0e9));
        juce::AudioIODeviceCallbackContext context;

        if (onVirtualClock)
            context.hostTimeNs = &hostTimeNs;

        callback->audioDeviceIOCallbackWithContext (inputPointers.data(), (int) inputPointers.size(),
                                                    outputPointers.data(), (int) outputPointers.size(),
                                                    n, context);
    }

    playOutput (n);
    samplesDelivered += n;
    ++blockIndex;
}

void SimulatedDevice::fillInput (int n) noexcept
{
    const auto numInputs = (int) inputPointers.size();

    if (numInputs == 0)
        return;

    inputBuffer.clear (0, n);

    if (inputEndpoint == SimulatedAudioState::microphone)
    {
        speak (inputBuffer.getWritePointer (0), n);
        return;
    }

    // The cable's capture side records what its render side played; what has not arrived
    // yet stays silent.
    auto& state = SimulatedAudioState::get();
    const auto scope = state.cableFifo.read (juce::jmin (n, state.cableFifo.getNumReady()));

    for (int ch = 0; ch < numInputs; ++ch)
    {
        auto* dest = inputBuffer.getWritePointer (ch);
        const auto source = juce::jmin (ch, 1);

        if (scope.blockSize1 > 0)
            juce::FloatVectorOperations::copy (dest, state.cableBuffer.getReadPointer (source, scope.startIndex1), scope.blockSize1);

        if (scope.blockSize2 > 0)
            juce::FloatVectorOperations::copy (dest + scope.blockSize1, state.cableBuffer.getReadPointer (source, scope.startIndex2), scope.blockSize2);
    }
}

void SimulatedDevice::speak (float* dest, int n) noexcept
{
    const auto sineHz = SimulatedAudioState::get().sineHz.load();
    const auto clickPeriod = SimulatedAudioState::get().clickPeriod.load();

    if (sineHz > 0.0)
    {
        // From the sample index, not an accumulated phase, so that the signal is exact.
        for (int i = 0; i < n; ++i)
        {
            const auto cycles = sineHz * (double) (samplesDelivered + i) / sampleRate;
            dest[i] = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * (cycles - std::floor (cycles))));
        }

        return;
    }

    if (clickPeriod > 0)
    {
        for (int i = 0; i < n; ++i)
            dest[i] = (samplesDelivered + i) % clickPeriod == 0 ? 0.5f : 0.0f;

        return;
    }

    voice.speak (dest, n, sampleRate);
}

void SimulatedDevice::playOutput (int n) noexcept
{
    const auto numOutputs = (int) outputPointers.size();

    if (numOutputs == 0)
        return;

    if (outputEndpoint == SimulatedAudioState::cableInput)
    {
        // A full cable drops what does not fit, as a capture side that is not running would.
        auto& state = SimulatedAudioState::get();
        const auto scope = state.cableFifo.write (juce::jmin (n, state.cableFifo.getFreeSpace()));

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* src = outputBuffer.getReadPointer (juce::jmin (ch, numOutputs - 1));

            if (scope.blockSize1 > 0)
                juce::FloatVectorOperations::copy (state.cableBuffer.getWritePointer (ch, scope.startIndex1), src, scope.blockSize1);

            if (scope.blockSize2 > 0)
                juce::FloatVectorOperations::copy (state.cableBuffer.getWritePointer (ch, scope.startIndex2), src + scope.blockSize1, scope.blockSize2);
        }
    }

    if (tap)
        tap (outputBuffer.getArrayOfReadPointers(), numOutputs, n);

    if (recorder != nullptr)
        recorder->push (outputBuffer.getArrayOfReadPointers(), numOutputs, n);
}
