#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The line along the bottom of the main window: a state dot, the state in bold, details and a
    warning. The main component writes the fields and repaints; the bar has no logic.
*/
class StatusBar : public juce::Component
{
public:
    StatusBar();

    void paint (juce::Graphics&) override;

    juce::Colour dotColour;
    juce::String stateText;
    juce::String detailText;
    juce::String warningText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusBar)
};
