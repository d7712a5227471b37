#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One page of the main window. Its builder supplies the layout, which places the children and
    lists the card panels, and any extra painting over those panels.
*/
class Page : public juce::Component
{
public:
    Page() = default;

    void paint (juce::Graphics&) override;
    void resized() override;

    std::function<void (juce::Rectangle<int>)> onLayout;
    std::function<void (juce::Graphics&)> onPaint;
    juce::Array<juce::Rectangle<int>> panels;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Page)
};
