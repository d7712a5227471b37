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

    /** What a box's buttons return, as the framework's own message boxes number them. */
    enum Result : int
    {
        dismissed = 0, ///< cancel, the escape key, the only button of a notice, or the box closed
        accepted = 1,  ///< OK or yes: the first button of a question
        declined = 2   ///< no: the second button of a question with three
    };

    bool canModalEventBeSentToComponent (const juce::Component* target) override;

private:
    FocusReturn focusReturn { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlertBox)
};
