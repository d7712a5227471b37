#pragma once

#include "ui/EffectCard.h"

/** The row of effect cards inside the dashboard's viewport. */
class CardStrip : public juce::Component
{
public:
    CardStrip() = default;

    juce::OwnedArray<EffectCard> cards;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CardStrip)
};
