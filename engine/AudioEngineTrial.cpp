// The trial take and its looped playback through the chain while a cloned chain carries the
// live voice, through the phases of TrialPhase.

#include "engine/AudioEngine.h"
#include "engine/EngineBlockMath.h"
#include "engine/TrialPhase.h"

using namespace EngineBlockMath;
using namespace TrialPhase;

namespace
{
// At 48000 Hz these give a warm-up of 24000 samples, a tail of 96000 samples, a fade of 1920
// samples and a take buffer of 480000 samples.
constexpr double warmUpSeconds = 0.5;
constexpr double tailSeconds = 2.0;
constexpr double fadeSeconds = 0.04;
constexpr double takeSeconds = 10.0;

// Mixes the first two channels of other into buffer with the weight g rising from the
// fade's start; towardsOther picks which side g belongs to.
void mixFade (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& other,
              int numSamples, int counterAtStart, int fadeLength, bool towardsOther) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        auto* dest = buffer.getWritePointer (ch);
        const auto* src = other.getReadPointer (ch);

        for (int j = 0; j < numSamples; ++j)
        {
            // g starts at 0 when j equals fadeLength minus counterAtStart and reaches 1 once the
            // counter runs out, so consecutive blocks join up. With fadeLength 1920 and 512-sample
            // blocks, the first block runs g from 0 to about 0.266, and the next block (counter
            // 1408) starts at about 0.267.
            const auto g = (float) juce::jlimit (0.0, 1.0, 1.0 - (double) (counterAtStart - j) / fadeLength);
            // With towardsOther set, the rising weight goes to other's sample; otherwise it goes
            // to buffer's own sample and other fades out.
            dest[j] = towardsOther ? (1.0f - g) * dest[j] + g * src[j]
                                   : g * dest[j] + (1.0f - g) * src[j];
        }
    }
}
}

int AudioEngine::fadeLength() const noexcept
{
    // The floor of 1 keeps the division in mixFade defined even at a sample rate of zero.
    return juce::jmax (1, (int) (fadeSeconds * sampleRate.load()));
}

//==============================================================================
void AudioEngine::startRecording()
{
    // All three flags are cleared first, so recordTake writes nothing while the buffers are
    // swapped.
    playing.store (false);
    playDry.store (false);
    recording.store (false);

    const auto rate = sampleRate.load();
    // The take is mono and holds at least one sample; 10 s at 44100 Hz is 441000 samples.
    juce::AudioBuffer<float> take (1, juce::jmax (1, (int) (takeSeconds * rate)));
    take.clear();

    {
        // After the swap, take holds the previous buffer, which is freed when this function
        // returns, on the calling thread rather than the audio thread.
        const juce::SpinLock::ScopedLockType lock (chainLock);
        std::swap (take, takeBuffer);
        takeSampleRate = rate;
        takeWritePos.store (0);
        takeLength.store (0);
    }

    // Recording is switched on only after the position and length are reset to zero.
    recording.store (true);
}

void AudioEngine::stopRecording()
{
    // Only a call that actually ends recording sets the length. If recordTake already filled the
    // buffer, it has set the length to capacity, and that value stays.
    if (recording.exchange (false))
        takeLength.store (takeWritePos.load());
}

bool AudioEngine::isTakeUsable() const
{
    // A take recorded at a rate more than 1 Hz away from the current one is not played.
    return takeLength.load() > 0 && std::abs (takeSampleRate - sampleRate.load()) < 1.0;
}

void AudioEngine::recordTake (const float* input, int numSamples)
{
    if (! recording.load())
        return;

    const auto capacity = takeBuffer.getNumSamples();
    const auto pos = takeWritePos.load();
    // k is the room left. With capacity 480000, pos 479800 and 512 samples, k is 200, pos + k
    // reaches capacity, and recording stops with the full length.
    const auto k = juce::jmin (numSamples, capacity - pos);

    if (k > 0)
    {
        takeBuffer.copyFrom (0, pos, input, k);
        takeWritePos.store (pos + k);
    }

    if (pos + juce::jmax (0, k) >= capacity)
    {
        takeLength.store (capacity);
        recording.store (false);
    }
}

//==============================================================================
juce::StringArray AudioEngine::rebuildShadowChain (bool force, juce::StringArray* reasons)
{
    // Without force, clones that still line up with the instantiated slots are kept as they are.
    if (! force && shadowChainMatchesChain())
        return {};

    std::vector<ShadowPair> pairs;
    juce::StringArray failed;

    for (const auto& slot : slots)
    {
        if (slot == nullptr || slot->instance == nullptr)
            continue;

        juce::MemoryBlock state;
        slot->instance->getStateInformation (state);

        juce::String error;

        // Each clone starts from its source's current state and is never bypassed.
        if (auto clone = createSlot (slot->description, &state, false, error))
        {
            pairs.emplace_back (slot, std::move (clone));
        }
        else
        {
            failed.add (slot->description.name);

            if (reasons != nullptr)
                reasons->add (error);
        }
    }

    if (! failed.isEmpty())
    {
        // The clones made so far die here, on the message thread; the present cloned chain
        // stays so that a tail still has the voice it was carrying.
        stopLoop();
        return failed;
    }

    // The new clones are published all together or not at all. The pairs that were active before
    // end up in pairs and are destroyed here, outside the lock.
    shadowPairs = pairs;

    {
        const juce::SpinLock::ScopedLockType lock (chainLock);
        pairs.swap (activeShadowPairs);
    }

    return {};
}

// Matching needs the same source pointers in the same order and no extra pairs. Slots A, B (no
// instance) and C match only the pairs for A and C.
bool AudioEngine::shadowChainMatchesChain() const
{
    // Slots without an instance have no clone.
    auto pair = shadowPairs.begin();

    for (const auto& slot : slots)
    {
        if (slot == nullptr || slot->instance == nullptr)
            continue;

        if (pair == shadowPairs.end() || pair->source != slot)
            return false;

        ++pair;
    }

    return pair == shadowPairs.end();
}

juce::StringArray AudioEngine::startLoop()
{
    // A forced rebuild happens only from idle. While a phase such as tail is running, the current
    // clones are kept if they still match.
    auto failed = rebuildShadowChain (playbackPhase.load() == idle);

    if (failed.isEmpty())
    {
        // The take is restarted from its first sample whenever the loop starts.
        restartPlayback.store (true);
        playing.store (true);
    }

    return failed;
}

void AudioEngine::stopLoop()
{
    playing.store (false);
    playDry.store (false);
}

juce::String AudioEngine::describeCloneFailures (const juce::StringArray& failedEffects)
{
    return juce::String::fromUTF8 ("次のエフェクトを複製できないため、ループ再生を開始できません:\n")
         + failedEffects.joinIntoString ("\n");
}

// Parameters are paired by index up to the shorter list. Only values that differ by more than the
// threshold are set.
void AudioEngine::mirrorShadowParameters()
{
    for (const auto& pair : shadowPairs)
    {
        if (pair.source == nullptr || pair.clone == nullptr
            || pair.source->instance == nullptr || pair.clone->instance == nullptr)
            continue;

        const auto& from = pair.source->instance->getParameters();
        const auto& to = pair.clone->instance->getParameters();

        for (int i = 0; i < juce::jmin (from.size(), to.size()); ++i)
        {
            const auto value = from[i]->getValue();

            if (std::abs (value - to[i]->getValue()) > 0.000001f)
                to[i]->setValue (value);
        }
    }
}

void AudioEngine::releaseShadowChain()
{
    // A second check runs under the lock because startLoop may set playing in between. The
    // released pairs are destroyed after the lock is dropped.
    if (playing.load() || playbackPhase.load() != idle || shadowPairs.empty())
        return;

    std::vector<ShadowPair> released;

    {
        const juce::SpinLock::ScopedLockType lock (chainLock);

        // The loop may have been started again since the check above.
        if (playing.load() || playbackPhase.load() != idle)
            return;

        released.swap (activeShadowPairs);
    }

    // With shadowPairs empty, the next non-forced rebuild no longer matches while any slot has an
    // instance, so new clones are made.
    shadowPairs.clear();
}

//==============================================================================
int AudioEngine::beginTrialBlock()
{
    // The loop counts as active only with a take and published clones, not just the playing flag.
    const auto active = playing.load() && takeLength.load() > 0 && ! activeShadowPairs.empty();
    auto state = playbackPhase.load();

    // Stopping during warm-up or the fade to clones returns straight to idle. Stopping during
    // trial runs the tail first. A restart during tail or fadeBack waits until idle is reached
    // again.
    if (active && state == idle)
    {
        state = warmUp;
        phaseCounter = (int) (warmUpSeconds * sampleRate.load());
    }
    else if (! active && state == trial)
    {
        state = tail;
        phaseCounter = (int) (tailSeconds * sampleRate.load());
    }
    else if (! active && (state == warmUp || state == fadeToClones))
    {
        state = idle;
    }

    return state;
}

void AudioEngine::processTrialState (int state, int numSamples, bool allOff)
{
    const auto n = numSamples;

    // Both buffers get the same two input channels before either chain changes workBuffer.
    if (state == warmUp || state == fadeToClones || state == fadeBack)
        for (int ch = 0; ch < 2; ++ch)
            crossfadeBuffer.copyFrom (ch, 0, workBuffer, ch, 0, n);

    switch (state)
    {
        case warmUp:
        case fadeToClones:
            processChain (workBuffer, n, false, true, allOff, workMidi);
            processChain (crossfadeBuffer, n, true, false, allOff, auxMidi);

            if (state == fadeToClones)
                mixFade (workBuffer, crossfadeBuffer, n, phaseCounter, fadeLength(), true);

            break;

        case trial:
            processChain (workBuffer, n, true, false, allOff, workMidi);
            break;

        case tail:
            processChain (workBuffer, n, true, true, allOff, workMidi);

            // The take's chain is fed silence for the tail phase.
            for (int ch = 0; ch < playbackBuffer.getNumChannels(); ++ch)
                playbackBuffer.clear (ch, 0, n);

            processChain (playbackBuffer, n, false, false, allOff, auxMidi);
            break;

        case fadeBack:
            processChain (crossfadeBuffer, n, true, false, allOff, auxMidi);
            processChain (workBuffer, n, false, true, allOff, workMidi);
            mixFade (workBuffer, crossfadeBuffer, n, phaseCounter, fadeLength(), false);
            break;

        default:
            processChain (workBuffer, n, false, true, allOff, workMidi);
            break;
    }
}

void AudioEngine::endTrialBlock (int state, int numSamples)
{
    // Only the timed phases count down; trial lasts until beginTrialBlock sees the loop stopped.
    // At 48000 Hz with 512-sample blocks, warm-up ends after 47 blocks.
    if (state == warmUp || state == fadeToClones || state == tail || state == fadeBack)
    {
        phaseCounter -= numSamples;

        if (phaseCounter <= 0)
        {
            switch (state)
            {
                case warmUp:       state = fadeToClones; phaseCounter = fadeLength(); break;
                // Playback restarts when trial begins, so the first trial block plays the take
                // from its beginning.
                case fadeToClones: state = trial; phaseCounter = 0; restartPlayback.store (true); break;
                case tail:         state = fadeBack; phaseCounter = fadeLength(); break;
                default:           state = idle; phaseCounter = 0; break;
            }
        }
    }

    // The phase is stored every block, which also publishes the changes made in beginTrialBlock.
    playbackPhase.store (state);
}

void AudioEngine::processPlaybackBlock (int numSamples, int spectrumSourceOfBlock, bool allOff)
{
    const auto n = numSamples;
    auto* left = playbackBuffer.getWritePointer (0);
    auto* right = playbackBuffer.getWritePointer (1);
    const auto* take = takeBuffer.getReadPointer (0);
    // The limit stays within the buffer even if takeLength were larger.
    const auto limit = juce::jmin (takeLength.load(), takeBuffer.getNumSamples());

    if (restartPlayback.exchange (false))
        playPos = 0;

    // After the take's last sample comes its first, without a gap.
    for (int i = 0; i < n; ++i)
    {
        // With limit 1000 and playPos 999, the block writes take[999], then take[0], and playPos
        // continues from 1.
        if (playPos < limit)
        {
            left[i] = take[playPos++];
        }
        else
        {
            left[i] = take[0];
            playPos = 1;
        }
    }

    // The mono take is made stereo after the input gain.
    juce::FloatVectorOperations::multiply (left, gainFactor (inputGainDb.load()), n);
    juce::FloatVectorOperations::copy (right, left, n);

    updateMeter (inputLevel, left, n);

    // Spectrum source 0 shows the take before the chain; source 1 shows it after the output gain.
    if (spectrumSourceOfBlock == 0)
        writeSpectrum (left, n);

    if (playDry.load())
    {
        // In dry playback the chain is skipped, and each slot's level decays by 0.85 per block
        // (1.0, 0.85, 0.7225), so its meter falls.
        for (auto& slot : activeSlots)
            if (slot != nullptr)
                slot->level.store (0.85f * slot->level.load());
    }
    else
    {
        processChain (playbackBuffer, n, false, true, allOff, auxMidi);
    }

    // The take is what the user listens to on the monitor, so mute does not reach it.
    const auto outGain = gainFactor (outputGainDb.load());
    juce::FloatVectorOperations::multiply (left, outGain, n);
    juce::FloatVectorOperations::multiply (right, outGain, n);
    silenceUnlessFinite (playbackBuffer, n);

    updateMeter (outputLevelLeft, left, n);
    updateMeter (outputLevelRight, right, n);

    if (spectrumSourceOfBlock == 1)
        writeSpectrum (left, n);
}

//==============================================================================
void AudioEngine::resetTrialOnDeviceStart (double newRate)
{
    // A device restart begins the warm-up again if the loop is playing.
    playbackPhase.store (playing.load() ? warmUp : idle);
    phaseCounter = (int) (warmUpSeconds * newRate);

    // A rate change of more than 1 Hz discards the take and stops recording and playback, matching
    // the tolerance in isTakeUsable.
    if (std::abs (newRate - takeSampleRate) > 1.0)
    {
        recording.store (false);
        playing.store (false);
        takeLength.store (0);
        playbackPhase.store (idle);
    }
}
