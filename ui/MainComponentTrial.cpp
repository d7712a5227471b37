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
    engine.mirrorShadowParameters();
}

void MainComponent::releaseClonedChain()
{
    engine.releaseShadowChain();
}
