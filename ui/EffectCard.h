#pragma once

#include "engine/PluginSlot.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One effect of the chain as a card on the dashboard. */
class EffectCard : public juce::Component
{
public:
    EffectCard() = default;

    /** Mirrors the engine's all-effects-off state for the card's look. */
    void setAllOff (bool shouldBeAllOff)
    {
        if (allOff != shouldBeAllOff)
        {
            allOff = shouldBeAllOff;
            repaint();
        }
    }

    std::shared_ptr<PluginSlot> slot;
    bool allOff = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectCard)
};
