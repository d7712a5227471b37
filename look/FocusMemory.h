#pragma once

#include "look/ShowingWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Remembers which control inside a component had the keyboard focus last, so that a window
    that gets the focus back (a dialog or menu of its own closed, the user came back from
    another program) can hand it to that control again. The framework means to do so itself,
    but a dialog that takes the focus as it opens leaves it nothing to remember.

    While the component does not show, nothing is remembered: a window shown anew starts
    from the beginning.
*/
class FocusMemory : private juce::FocusChangeListener
{
public:
    explicit FocusMemory (juce::Component& owner);
    ~FocusMemory() override;

    /** The control that had the focus last, while it can take it again; null otherwise. */
    juce::Component* lastControl() const;

private:
    void globalFocusChanged (juce::Component* focused) override;

    juce::Component& owner;
    juce::Component::SafePointer<juce::Component> last;
    ShowingWatch watch { owner };

    JUCE_DECLARE_NON_COPYABLE (FocusMemory)
};
