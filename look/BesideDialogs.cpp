/*
 * A window is allowed through a flag in its properties; reaches looks that flag up on the
 * top-level component of whatever it is given.
 */
#include "look/BesideDialogs.h"

namespace
{
const juce::Identifier answersBesideDialogs ("answersBesideDialogs");
}

void BesideDialogs::allow (juce::Component& window)
{
    window.getProperties().set (answersBesideDialogs, true);
}

bool BesideDialogs::reaches (const juce::Component* target)
{
    // No target means nothing to let through.
    if (target == nullptr)
        return false;

    const auto* window = target->getTopLevelComponent();
    return (bool) window->getProperties().getWithDefault (answersBesideDialogs, false);
}
