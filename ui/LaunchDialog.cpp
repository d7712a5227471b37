#include "ui/LaunchDialog.h"

#include "look/Palette.h"

namespace
{
/** Gives a new dialog the keyboard focus as soon as its window is on screen, and hands it on
    to the control that should have it.

    Entering the modal state asks for the focus while the window is not mapped yet, which the
    window system refuses; with a window manager the focus then lands on the dialog itself
    (which does nothing with keys), without one nowhere. Either way typing was lost until the
    user clicked into the dialog. Lives as long as it tries, at most as long as the dialog.
*/
class FocusWhenShown : private juce::Timer,
                       private juce::ComponentListener
{
public:
    FocusWhenShown (juce::DialogWindow& d, juce::Component* control) : dialog (d), target (control)
    {
        dialog.addComponentListener (this);
        startTimer (intervalMs);
    }

    ~FocusWhenShown() override
    {
        dialog.removeComponentListener (this);
    }

private:
    static constexpr int intervalMs = 10;
    static constexpr int attempts = 300;   // three seconds; a slow window manager maps late

    void timerCallback() override
    {
        if (tryFocus() || ++tries >= attempts)
            delete this;
    }

    // The window system tells when the window is mapped: the earliest moment it can take the
    // focus, before the user can see it, let alone type.
    void componentBroughtToFront (juce::Component&) override
    {
        if (! trying && tryFocus())
            delete this;
    }

    bool tryFocus()
    {
        auto* peer = dialog.getPeer();

        if (peer == nullptr || ! dialog.isShowing())
            return false;

        // Bringing the window to the front tells the listener again.
        const juce::ScopedValueSetter<bool> busy (trying, true);
        dialog.toFront (true);

        if (! peer->isFocused())
            return false;   // not mapped yet, or the window manager has not passed it on

        if (target != nullptr && ! target->hasKeyboardFocus (false))
            target->grabKeyboardFocus();

        return true;
    }

    void componentBeingDeleted (juce::Component&) override
    {
        delete this;
    }

    juce::DialogWindow& dialog;
    juce::Component::SafePointer<juce::Component> target;
    int tries = 0;
    bool trying = false;
};
}

juce::DialogWindow* launchDialog (juce::Component* content, const juce::String& title, bool resizable,
                                  juce::Component* focusTarget)
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (content);
    options.dialogTitle = title;
    options.dialogBackgroundColour = Palette::window;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = resizable;

    auto* dialog = options.launchAsync();
    new FocusWhenShown (*dialog, focusTarget);
    return dialog;
}

void closeAllDialogs()
{
    auto& desktop = juce::Desktop::getInstance();

    // Deleting one can close others (a content may own a dialog), so look afresh each time.
    for (;;)
    {
        juce::DialogWindow* dialog = nullptr;

        for (int i = desktop.getNumComponents(); --i >= 0 && dialog == nullptr;)
            dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i));

        if (dialog == nullptr)
            return;

        // The modal stack sees the window go and forgets it without deleting it again.
        delete dialog;
    }
}
