#pragma once

#include "look/FocusReturn.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's message boxes, questions and prompts: an alert window that, while it waits
    for its answer, leaves the windows of BesideDialogs answering (the mini window's mute).
    The look and feel makes the framework's message boxes of this class too. Answered, it gives
    the keys back to the control that had them (FocusReturn).
*/
class AlertBox : public juce::AlertWindow
{
public:
    using juce::AlertWindow::AlertWindow;

    bool canModalEventBeSentToComponent (const juce::Component* target) override;

private:
    FocusReturn focusReturn { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertBox)
};
