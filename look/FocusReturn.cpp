#include "look/FocusReturn.h"

FocusReturn::FocusReturn (juce::Component& d)
    : dialog (d), opener (juce::Component::getCurrentlyFocusedComponent())
{
}

FocusReturn::~FocusReturn()
{
    auto* control = opener.getComponent();

    if (control == nullptr || control == &dialog || dialog.isParentOf (control) || ! dialog.hasKeyboardFocus (true)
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
