// The trial take's share of the main component, and the timer's care of the cloned chain that
// carries the live voice while a take loops.

#include "ui/MainComponent.h"

void MainComponent::stopTrialPlayback()
{
}

void MainComponent::updateTrialUi()
{
}

void MainComponent::mirrorCloneParameters()
{
    // No lock: the plug-in format takes parameter changes from any thread, and a knob turned
    // on the main chain must reach the clone heard on the output within one tick.
    for (const auto& pair : engine.shadowPairs)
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

void MainComponent::releaseClonedChain()
{
    if (engine.playbackPhase != 0 || engine.shadowPairs.empty())
        return;

    std::vector<ShadowPair> taken;

    {
        const juce::SpinLock::ScopedLockType lock (engine.chainLock);

        if (engine.playing || engine.playbackPhase != 0)
            return;

        taken.swap (engine.activeShadowPairs);
    }

    // The clones die here, on the message thread, after the audio thread let go of them.
    engine.shadowPairs.clear();
    taken.clear();
}
