#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The windows that keep answering while one of the program's dialogs waits for its answer.

    A dialog of the framework blocks every other window of the program until it is answered.
    The mini window stands for the program while the main window is closed, and a user who
    reaches for its mute must get the mute at once, whatever a dialog of the main window is
    asking. So the program's dialogs (AlertBox, and the windows of launchDialog) let events
    through to the windows allowed here; every other window waits for the dialog as before.
*/
struct BesideDialogs
{
    /** Lets a window of the desktop, with everything in it, answer while a dialog is open. */
    static void allow (juce::Component& window);

    /** Whether a dialog lets an event through to target. */
    static bool reaches (const juce::Component* target);
};
