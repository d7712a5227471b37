#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Shows content in a modal dialog window of its own and returns at once.

    The dialog owns content and deletes it with itself when it is dismissed: by its close
    button, by Escape, or by the content ending its modal state. As soon as the window is on
    screen it takes the keyboard focus and hands it to focusTarget, a control of the content,
    when one is given. Returns the dialog.
*/
juce::DialogWindow* launchDialog (juce::Component* content, const juce::String& title, bool resizable,
                                  juce::Component* focusTarget = nullptr);

/** Gives a window that is being shown the keyboard focus as soon as the window system has put
    it on screen, and hands it to focusTarget, a control inside it, when one is given: what
    launchDialog does for its dialogs, for a window made otherwise (a message box asking for
    text).
*/
void takeFocusWhenShown (juce::Component& window, juce::Component* focusTarget);

/** Deletes every dialog window that is still open, with its content, at once.

    Dialog contents hold on to the engine and the main window's content; at the end they must
    go before those do, not whenever the framework's modal stack is torn down after them.
*/
void closeAllDialogs();
