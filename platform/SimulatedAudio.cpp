/*
 * Implements the SimulatedAudio controls as thin writers over the single SimulatedAudioState. Each
 * per-device setter resolves a device name to its settings slot and updates it. Fields holding
 * arrays, strings, vectors or functions are replaced under settingsLock, while single numbers are
 * written without it. applyEnvironment turns the environment variables into the same calls a test
 * would make. The availability setter is the one control that reaches back into the device types,
 * which rescan at once. The virtual clock calls pass straight through to the state, which does the
 * stepping.
 */
#include "platform/SimulatedAudio.h"

#include "platform/SharedAudioDeviceType.h"
#include "platform/SimulatedAudioState.h"

const juce::String SimulatedAudio::microphoneName  { "Simulated Microphone" };
const juce::String SimulatedAudio::cableInputName  { "CABLE Input (Simulated Cable)" };
const juce::String SimulatedAudio::cableOutputName { "CABLE Output (Simulated Cable)" };
const juce::String SimulatedAudio::headphonesName  { "Simulated Headphones" };

namespace
{
    // Returns the slot of a known simulated name, or null, so every setter below does nothing for
    // unknown or real device names.
    SimulatedAudioState::Settings* settingsFor (const juce::String& deviceName)
    {
        const auto index = SimulatedAudioState::indexOf (deviceName);
        return index < 0 ? nullptr : &SimulatedAudioState::get().settings[index];
    }
}

void SimulatedAudio::applyEnvironment()
{
    const auto force = juce::SystemStats::getEnvironmentVariable (forceVariable, {});
    const auto drift = juce::SystemStats::getEnvironmentVariable (driftVariable, {});

    // Only the text 1, after trimming, forces the simulated devices; any other value leaves the
    // current setting as it was rather than clearing it.
    if (force.trim() == "1")
        setForced (true);

    // The drift applies to the microphone only.
    if (drift.trim().isNotEmpty())
        setClockOffsetPpm (microphoneName, drift.getDoubleValue());

    const auto sine = juce::SystemStats::getEnvironmentVariable (sineVariable, {});

    // Negative frequencies are clamped to 0, which keeps the voice signal.
    if (sine.trim().isNotEmpty())
        setSineSignal (juce::jmax (0.0, sine.getDoubleValue()));

    const auto backlog = juce::SystemStats::getEnvironmentVariable (backlogVariable, {}).trim();

    // Example: 250 gives a 0.25 s backlog at start, since the text before a missing @ is the whole
    // string and the text after it is empty, reading as 0. 250@3 gives the same backlog 3 seconds
    // after start. The 0.001 factor turns milliseconds into seconds.
    if (backlog.isNotEmpty())
        setStartBacklog (microphoneName, juce::jmax (0.0, backlog.upToFirstOccurrenceOf ("@", false, false).getDoubleValue()) * 0.001,
                         juce::jmax (0.0, backlog.fromFirstOccurrenceOf ("@", false, false).getDoubleValue()));
}

void SimulatedAudio::reset()
{
    SimulatedAudioState::get().reset();
}

void SimulatedAudio::setForced (bool shouldBeListed) { SimulatedAudioState::get().forced = shouldBeListed; }
bool SimulatedAudio::isForced()                      { return SimulatedAudioState::get().forced; }

juce::StringArray SimulatedAudio::getDeviceNames (bool wantInputNames)
{
    juce::StringArray names;
    auto& state = SimulatedAudioState::get();

    // Names come in endpoint order, filtered by direction and by the available flag, so devices
    // taken off by setDeviceAvailable drop out of the next scan.
    for (int i = 0; i < SimulatedAudioState::numEndpoints; ++i)
        if (SimulatedAudioState::isInput (i) == wantInputNames && state.settings[i].available)
            names.add (SimulatedAudioState::nameOf (i));

    return names;
}

void SimulatedAudio::setDeviceAvailable (const juce::String& deviceName, bool available)
{
    if (auto* s = settingsFor (deviceName))
    {
        s->available = available;

        // Every registered type rescans and notifies its listeners here, even when the flag did
        // not change.
        for (auto* type : SimulatedAudioState::get().listeningTypes)
            type->deviceListChanged();
    }
}

void SimulatedAudio::setClockOffsetPpm (const juce::String& deviceName, double ppm)
{
    if (auto* s = settingsFor (deviceName))
        s->ppm = ppm;
}

double SimulatedAudio::getClockOffsetPpm (const juce::String& deviceName)
{
    auto* s = settingsFor (deviceName);
    // Unknown names read as 0 ppm, the nominal clock.
    return s != nullptr ? s->ppm.load() : 0.0;
}

void SimulatedAudio::setBufferSizes (const juce::String& deviceName, juce::Array<int> sizes)
{
    if (auto* s = settingsFor (deviceName))
    {
        const juce::ScopedLock sl (SimulatedAudioState::get().settingsLock);
        s->bufferSizes = std::move (sizes);
    }
}

void SimulatedAudio::setSampleRates (const juce::String& deviceName, juce::Array<double> rates)
{
    if (auto* s = settingsFor (deviceName))
    {
        const juce::ScopedLock sl (SimulatedAudioState::get().settingsLock);
        s->sampleRates = std::move (rates);
    }
}

void SimulatedAudio::setSineSignal (double frequencyHz)
{
    SimulatedAudioState::get().sineHz = juce::jmax (0.0, frequencyHz);
}

void SimulatedAudio::setClickSignal (int periodSamples)
{
    SimulatedAudioState::get().clickPeriod = juce::jmax (0, periodSamples);
}

void SimulatedAudio::setStartBacklog (const juce::String& deviceName, double seconds, double afterSeconds)
{
    if (auto* s = settingsFor (deviceName))
    {
        const juce::ScopedLock sl (SimulatedAudioState::get().settingsLock);
        s->backlogSeconds = juce::jmax (0.0, seconds);
        s->backlogAfterSeconds = juce::jmax (0.0, afterSeconds);
    }
}

void SimulatedAudio::setSlowStart (const juce::String& deviceName, double seconds, double pace)
{
    if (auto* s = settingsFor (deviceName))
    {
        const juce::ScopedLock sl (SimulatedAudioState::get().settingsLock);
        s->slowStartSeconds = juce::jmax (0.0, seconds);
        // The pace is held between 0.1 and 1, so a device never runs faster than its rate nor
        // below a tenth of it.
        s->slowStartPace = juce::jlimit (0.1, 1.0, pace);
    }
}

void SimulatedAudio::setWander (const juce::String& deviceName, double seconds, double periodSeconds)
{
    if (auto* s = settingsFor (deviceName))
    {
        const juce::ScopedLock sl (SimulatedAudioState::get().settingsLock);
        s->wanderSeconds = juce::jmax (0.0, seconds);
        // The period has a floor of 0.01 s, which keeps a zero or negative period out of the
        // wander cycle.
        s->wanderPeriodSeconds = juce::jmax (0.01, periodSeconds);
    }
}

void SimulatedAudio::setOpenFailure (const juce::String& deviceName, const juce::String& errorText,
                                     int onlyAtBufferSize, double onlyAtSampleRate)
{
    if (auto* s = settingsFor (deviceName))
    {
        const juce::ScopedLock sl (SimulatedAudioState::get().settingsLock);
        s->openFailure = errorText;
        s->failingBufferSize = onlyAtBufferSize;
        s->failingSampleRate = onlyAtSampleRate;
    }
}

void SimulatedAudio::setNullChannelMask (const juce::String& deviceName, int mask)
{
    if (auto* s = settingsFor (deviceName))
        s->nullMask = mask;
}

void SimulatedAudio::setBlockSizePattern (const juce::String& deviceName, std::vector<int> sizes)
{
    if (auto* s = settingsFor (deviceName))
    {
        const juce::ScopedLock sl (SimulatedAudioState::get().settingsLock);
        s->blockPattern = std::move (sizes);
    }
}

void SimulatedAudio::burst (const juce::String& deviceName, int numBlocks)
{
    // A later call replaces any pending count rather than adding to it; negative counts become 0.
    if (auto* s = settingsFor (deviceName))
        s->pendingBursts = juce::jmax (0, numBlocks);
}

void SimulatedAudio::stall (const juce::String& deviceName, double seconds)
{
    // As with bursts, a new stall replaces a pending one and negative durations become 0.
    if (auto* s = settingsFor (deviceName))
        s->pendingStall = juce::jmax (0.0, seconds);
}

void SimulatedAudio::setLateWakes (const juce::String& deviceName, double maxSeconds, double chancePerWake,
                                   juce::int64 seed)
{
    if (auto* s = settingsFor (deviceName))
    {
        const juce::ScopedLock sl (SimulatedAudioState::get().settingsLock);
        // The chance is clamped to 0…1 and the maximum delay to at least 0; the seed is kept as
        // given so a run repeats.
        s->lateWakes = { juce::jmax (0.0, maxSeconds), juce::jlimit (0.0, 1.0, chancePerWake), seed };
    }
}

void SimulatedAudio::setOutputTap (const juce::String& deviceName, OutputTap tap)
{
    if (auto* s = settingsFor (deviceName))
    {
        const juce::ScopedLock sl (SimulatedAudioState::get().settingsLock);
        s->tap = std::move (tap);
    }
}

void SimulatedAudio::setVirtualClock (bool enabled)
{
    auto& state = SimulatedAudioState::get();
    state.virtualClock = enabled;
    // The virtual time restarts at 0 on either switch, whether enabling or disabling.
    state.virtualTime = 0.0;
}

bool SimulatedAudio::isVirtualClock()       { return SimulatedAudioState::get().virtualClock; }
void SimulatedAudio::advance (double seconds) { SimulatedAudioState::get().advance (seconds); }
double SimulatedAudio::getVirtualTime()     { return SimulatedAudioState::get().virtualTime; }
