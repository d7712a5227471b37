// The trial take and its looped playback through the chain while a cloned chain carries the
// live voice.

#include "engine/AudioEngine.h"

void AudioEngine::recordTake (const float*, int) {}

int AudioEngine::beginTrialBlock()
{
    return 0;
}

void AudioEngine::processTrialState (int, int numSamples, bool allOff)
{
    processChain (workBuffer, numSamples, false, true, allOff, workMidi);
}

void AudioEngine::endTrialBlock (int, int) {}

void AudioEngine::resetTrialOnDeviceStart (double) {}

void AudioEngine::startRecording() {}

void AudioEngine::rebuildShadowChain() {}

void AudioEngine::processPlaybackBlock (int) {}
