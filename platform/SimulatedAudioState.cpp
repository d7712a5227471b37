/*
 * Holds the one shared state behind the simulated devices: per-endpoint settings, global signal
 * choices, the loop-back cable buffer, the registered device types and the running devices stepped
 * by the virtual clock. Static endpoint helpers map between index and name and give each
 * endpoint's direction and channel count. advance walks the running devices in time order on the
 * calling thread.
 */
#include "platform/SimulatedAudioState.h"

#include "platform/SimulatedDevice.h"

SimulatedAudioState& SimulatedAudioState::get()
{
    // A function-local static is built once on first use, with thread-safe initialisation in C++11
    // and later.
    static SimulatedAudioState state;
    return state;
}

SimulatedAudioState::SimulatedAudioState()
{
    cableBuffer.clear();
}

int SimulatedAudioState::indexOf (const juce::String& deviceName)
{
    for (int i = 0; i < numEndpoints; ++i)
        if (nameOf (i) == deviceName)
            return i;

    return -1;
}

const juce::String& SimulatedAudioState::nameOf (int endpoint)
{
    switch (endpoint)
    {
        case microphone:  return SimulatedAudio::microphoneName;
        case cableInput:  return SimulatedAudio::cableInputName;
        case cableOutput: return SimulatedAudio::cableOutputName;
        // Any index other than the first three endpoints, out-of-range ones included, yields the
        // headphones name.
        default:          return SimulatedAudio::headphonesName;
    }
}

bool SimulatedAudioState::isInput (int endpoint)
{
    return endpoint == microphone || endpoint == cableOutput;
}

int SimulatedAudioState::numChannels (int endpoint)
{
    return endpoint == microphone ? 1 : 2;
}

void SimulatedAudioState::reset()
{
    {
        // Settings are reset under the same lock the setters take; the global flags and cable FIFO
        // are reset after it is released.
        const juce::ScopedLock sl (settingsLock);

        for (auto& s : settings)
        {
            s.ppm = 0.0;
            s.nullMask = 0;
            s.pendingBursts = 0;
            s.pendingStall = 0.0;
            s.available = true;
            s.openFailure.clear();
            s.failingBufferSize = 0;
            s.failingSampleRate = 0.0;
            s.blockPattern.clear();
            s.bufferSizes.clear();
            s.sampleRates.clear();
            s.tap = nullptr;
            s.lateWakes = {};
            s.backlogSeconds = 0.0;
            s.backlogAfterSeconds = 0.0;
            s.slowStartSeconds = 0.0;
            s.slowStartPace = 1.0;
            s.wanderSeconds = 0.0;
            s.wanderPeriodSeconds = 1.0;
        }
    }

    forced = false;
    sineHz = 0.0;
    clickPeriod = 0;
    cableFifo.reset();
    virtualClock = false;
    virtualTime = 0.0;
}

//==============================================================================
void SimulatedAudioState::addRunningDevice (SimulatedDevice* device)
{
    const juce::ScopedLock sl (clockLock);
    // Insertion order decides ties in advance(), and a device added twice is still listed once.
    runningDevices.addIfNotAlreadyThere (device);
}

void SimulatedAudioState::removeRunningDevice (SimulatedDevice* device)
{
    const juce::ScopedLock sl (clockLock);
    runningDevices.removeFirstMatchingValue (device);
}

void SimulatedAudioState::advance (double seconds)
{
    const auto end = virtualTime.load() + juce::jmax (0.0, seconds);

    for (;;)
    {
        SimulatedDevice* next = nullptr;
        double nextTime = end;

        {
            const juce::ScopedLock sl (clockLock);

            // Ties go to the device started first, so a run always repeats exactly.
            for (auto* d : runningDevices)
            {
                const auto t = d->getNextWakeTime();

                // Example: if devices A then B are both due at 0.5 s, A is picked, since B's time
                // is not strictly earlier. A device due after end is never picked.
                if (t <= nextTime && (next == nullptr || t < nextTime))
                {
                    next = d;
                    nextTime = t;
                }
            }
        }

        if (next == nullptr)
            break;

        // The time never moves backward: a device that is already overdue is serviced at the
        // current time.
        virtualTime = juce::jmax (virtualTime.load(), nextTime);
        next->serviceUntil (virtualTime);
    }

    // The loop ends only when no running device is due at or before end; the clock then lands
    // exactly on end.
    virtualTime = end;
}
