#include "look/FocusReturn.h"

FocusReturn::FocusReturn (juce::Component& d)
    : FocusReturn (d, juce::Component::getCurrentlyFocusedComponent())
{
}

FocusReturn::FocusReturn (juce::Component& d, juce::Component* control)
    : dialog (d), opener (control)
{
    dialog.addComponentListener (this);
}

FocusReturn::~FocusReturn()
{
    dialog.removeComponentListener (this);
    handBack();
}

void FocusReturn::componentVisibilityChanged (juce::Component&)
{
    if (! dialog.isVisible())
        handBack();
}

bool FocusReturn::dialogHasTheKeys() const
{
    if (dialog.hasKeyboardFocus (true))
        return true;

    // A window that hides gives its focus away before its listeners hear of it, but its
    // native window still has the system's focus then: the keys were its.
    auto* peer = dialog.getPeer();
    return juce::Component::getCurrentlyFocusedComponent() == nullptr && peer != nullptr && peer->isFocused();
}

void FocusReturn::handBack()
{
    auto* control = opener.getComponent();

    if (control == nullptr || control == &dialog || dialog.isParentOf (control) || ! dialogHasTheKeys()
        || ! control->isShowing())
        return;

    // The dialog that waits for its answer on top of the others, when the control is not in it,
    // would block the control: it has them instead.
    auto& modal = *juce::ModalComponentManager::getInstance();

    for (int i = 0; i < modal.getNumModalComponents(); ++i)
    {
        if (auto* waiting = modal.getModalComponent (i); waiting != &dialog)
        {
            if (waiting != control && ! waiting->isParentOf (control))
            {
                waiting->toFront (true);
                return;
            }

            break;
        }
    }

    control->grabKeyboardFocus();
}
