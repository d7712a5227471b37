#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A combo box whose list opens as a ListMenu when the framework's menu would not show it
    whole within the work area beside the box: as many rows as the screen holds, the selected
    item among them. A short list opens as the framework's menu, as in any combo box.
*/
class ListComboBox : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;

    void showPopup() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListComboBox)
};
