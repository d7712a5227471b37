#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A list box that shows the FocusRing along its edge while it has the keyboard focus (its
    rows' own controls show theirs).
*/
class FocusListBox : public juce::ListBox
{
public:
    using juce::ListBox::ListBox;

    void paintOverChildren (juce::Graphics&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusListBox)
};
