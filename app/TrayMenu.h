#pragma once

#include "app/PresetMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KelvaneApplication;

/** The tray icon's menu, as the program stood when it opened.

    A menu may be left open while the state it shows changes, so a choice does what its item
    offered then: "ミュート" shown unticked mutes, even when something else has muted since,
    and a preset's item switches to that preset wherever it is by then (see PresetMenu).
*/
class TrayMenu
{
public:
    enum Id
    {
        showMainId = 1,
        miniId = 2,
        effectsOffId = 3,
        muteId = 4,
        quitId = 5
    };

    /** Takes what the menu shows from the running program. */
    explicit TrayMenu (const KelvaneApplication& app);

    juce::PopupMenu create() const;

    /** Does what the chosen item offered; 0 (dismissed) and unknown ids do nothing. */
    void chosen (KelvaneApplication& app, int id) const;

    /** Opens the menu at the mouse and handles the choice when it closes. A menu still open
        is closed first, as a click beside it would: one menu at a time.
    */
    static void show (KelvaneApplication& app);

private:
    bool miniShown = false, effectsOff = false, muted = false;
    PresetMenu presets;
};
