#pragma once

#include "ui/HealthInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The pill beside the page title: load and dropouts in the colour of their level. A click, or
    Return or space while it has the keys, opens the details.
*/
class HealthChip : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    HealthChip();

    /** Recomputes text and level; repaints only when either changed. */
    void update (const HealthInfo& info);

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    std::function<void()> onClick;
    juce::String text;
    int level = 0;
    juce::Colour colour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HealthChip)
};
