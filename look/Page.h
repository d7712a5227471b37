#pragma once

#include "look/ShowingWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One page of the main window. Its builder supplies the layout, which places the children and
    lists the card panels, and any extra painting over those panels, and may make parts that
    cost while they live only while the page shows.
*/
class Page : public juce::Component
{
public:
    Page();

    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void (juce::Rectangle<int>)> onLayout;
    std::function<void (juce::Graphics&)> onPaint;
    /** The page came on screen (chosen, or its window shown) or left it; the layout follows a
        showing at once.
    */
    std::function<void (bool showing)> onShowingChanged;
    juce::Array<juce::Rectangle<int>> panels;

private:
    ShowingWatch watch { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};
