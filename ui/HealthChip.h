#pragma once

#include "ui/HealthInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The pill beside the page title: load and dropouts in the colour of their level. */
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

    std::function<void()> onClick;
    juce::String text;
    int level = 0;
    juce::Colour colour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HealthChip)
};
