#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Hands the keyboard focus back, as a dialog goes, to the control that had it when the dialog
    opened: a member of the dialog, made with it, or an object that lives no longer than it.

    A window manager gives the keys to the window below a closed one, and the framework passes
    them on to the control it had. Without one the keys went to the screen itself, where Tab
    reached nothing until a click. So a dialog that goes while it has the keys hands them back
    itself; one that has passed them on (to a dialog it opened) leaves them where they are.
    A dialog goes when it is hidden (a cancel, Escape, the title bar's close button) or when
    it is deleted, whichever comes first: a hidden window has no keys left to give.
*/
class FocusReturn : private juce::ComponentListener
{
public:
    explicit FocusReturn (juce::Component& dialog);

    /** For a dialog made after the control that opened it lost the keys to it. */
    FocusReturn (juce::Component& dialog, juce::Component* opener);
    ~FocusReturn() override;

private:
    void componentVisibilityChanged (juce::Component&) override;

    /** Whether the keys are the dialog's as it goes. */
    bool dialogHasTheKeys() const;
    void handBack();

    juce::Component& dialog;
    const juce::Component::SafePointer<juce::Component> opener;

    JUCE_DECLARE_NON_COPYABLE (FocusReturn)
};
