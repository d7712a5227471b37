/*
 * Listens to focus changes across the desktop and keeps the latest focused component inside owner.
 * The ShowingWatch forgets it once owner stops showing, and lastControl hands it out only while it
 * can still take keys.
 */
#include "look/FocusMemory.h"

FocusMemory::FocusMemory (juce::Component& o) : owner (o)
{
    watch.onChange = [this] (bool showing)
    {
        if (! showing)
            last = nullptr;
    };

    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusMemory::~FocusMemory()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

juce::Component* FocusMemory::lastControl() const
{
    auto* control = last.getComponent();

    // Checked at the time of asking: the control may have been deleted, hidden, disabled or made
    // unable to take keys since.
    if (control == nullptr || ! control->isShowing() || ! control->isEnabled() || ! control->getWantsKeyboardFocus())
        return nullptr;

    return control;
}

void FocusMemory::globalFocusChanged (juce::Component* focused)
{
    // The focus in another window, or nowhere, keeps what this one had.
    if (focused != nullptr && owner.isParentOf (focused))
        last = focused;
}
