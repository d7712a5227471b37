/*
 * Events outside the waiting box reach only windows BesideDialogs allows.
 */
#include "look/AlertBox.h"

#include "look/BesideDialogs.h"

bool AlertBox::canModalEventBeSentToComponent (const juce::Component* target)
{
    return BesideDialogs::reaches (target);
}
