#include "ui/LaunchDialog.h"

#include "look/BesideDialogs.h"
#include "look/FocusReturn.h"
#include "look/Palette.h"

namespace
{
/** Gives a new window the keyboard focus as soon as it is on screen, and hands it on to the
    control that should have it.

    Entering the modal state asks for the focus while the window is not mapped yet, which the
    window system refuses; without a window manager the focus then stays wherever it was. And
    once the window system has given the window the focus, the framework gives it to the
    window itself, which does nothing with keys. Either way typing was lost until the user
    clicked into the window. For its first seconds, while the focus is on the window itself,
    this hands it to the control; a control the user chose keeps it. Lives at most as long as
    the window.
*/
class FocusWhenShown : private juce::Timer,
                       private juce::ComponentListener,
                       private juce::FocusChangeListener
{
public:
    FocusWhenShown (juce::Component& w, juce::Component* control) : window (w), target (control)
    {
        window.addComponentListener (this);
        juce::Desktop::getInstance().addFocusChangeListener (this);
        startTimer (intervalMs);
    }

    ~FocusWhenShown() override
    {
        juce::Desktop::getInstance().removeFocusChangeListener (this);
        window.removeComponentListener (this);
    }

private:
    static constexpr int intervalMs = 10;
    static constexpr int attempts = 300;   // three seconds; a window manager may pass it on late

    void timerCallback() override
    {
        if (step() || ++tries >= attempts)
            delete this;
    }

    // The window system tells when the window is mapped: the earliest moment it can take the
    // focus, before the user can see it, let alone type.
    void componentBroughtToFront (juce::Component&) override
    {
        if (step())
            delete this;
    }

    void globalFocusChanged (juce::Component*) override
    {
        if (step())
            delete this;
    }

    void componentBeingDeleted (juce::Component&) override
    {
        delete this;
    }

    /** True when there is nothing more to do. */
    bool step()
    {
        auto* peer = window.getPeer();

        if (busy || peer == nullptr || ! window.isShowing())
            return false;

        // Bringing the window to the front and moving the focus tell the listeners again.
        const juce::ScopedValueSetter<bool> inStep (busy, true);

        if (! hadFocus)
        {
            window.toFront (true);
            hadFocus = peer->isFocused();   // false: not mapped yet, or the window manager has not passed it on
        }

        if (! hadFocus)
            return false;

        if (target == nullptr)
            return true;

        const auto* focused = juce::Component::getCurrentlyFocusedComponent();

        if (peer->isFocused() && (focused == nullptr || focused == &window))
            target->grabKeyboardFocus();

        return false;
    }

    juce::Component& window;
    juce::Component::SafePointer<juce::Component> target;
    int tries = 0;
    bool hadFocus = false, busy = false;
};

/** A dialog as the framework's launch options make one, centred on the screen, which leaves
    the windows of BesideDialogs answering while it is open.
*/
class Dialog : public juce::DialogWindow
{
public:
    Dialog (juce::Component* content, const juce::String& title, bool resizable)
        : DialogWindow (title, Palette::window, true, true)
    {
        setContentOwned (content, true);
        centreAroundComponent (nullptr, getWidth(), getHeight());
        setResizable (resizable, false);
        setUsingNativeTitleBar (true);
        // The keys go to a control whenever the window gets them, by the window system, the
        // framework bringing the dialog forward over the window it blocks, or a dialog closed
        // over this one: the window itself does nothing with them, not even Tab. Escape still
        // reaches it from the control.
        setWantsKeyboardFocus (false);
        // Not behind the always-on-top mini window.
        setAlwaysOnTop (anyWindowOnTop());
    }

    void closeButtonPressed() override
    {
        setVisible (false);
    }

    bool canModalEventBeSentToComponent (const juce::Component* target) override
    {
        return BesideDialogs::reaches (target);
    }

private:
    FocusReturn focusReturn { *this };

    static bool anyWindowOnTop()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window->isVisible() && window->isAlwaysOnTop())
                return true;

        return false;
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dialog)
};
}

juce::DialogWindow* launchDialog (juce::Component* content, const juce::String& title, bool resizable,
                                  juce::Component* focusTarget)
{
    auto* dialog = new Dialog (content, title, resizable);
    dialog->enterModalState (true, nullptr, true);
    takeFocusWhenShown (*dialog, focusTarget);
    return dialog;
}

void takeFocusWhenShown (juce::Component& window, juce::Component* focusTarget)
{
    new FocusWhenShown (window, focusTarget);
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
