#pragma once

#include <juce_core/juce_core.h>

/** An X display of the test's own (Xvfb), optionally with a tray host (trayer) on it; while
    it lives, DISPLAY names it, so the processes the test starts use it. A tray host owns the
    display's tray, so a test that needs one, or needs none, cannot share a display.
*/
class OwnDisplay
{
public:
    explicit OwnDisplay (bool withTrayHost);
    ~OwnDisplay();

    bool isReady() const { return ready; }

    /** Runs a command on this display and returns its standard output. */
    static juce::String run (const juce::StringArray& command);

    /** The windows of the program reparented into another window: on a display without a
        window manager only a tray host does that, so these are the docked tray icons.
    */
    static juce::StringArray dockedProgramWindows();

private:
    juce::ChildProcess server, trayHost;
    juce::String previousDisplay;
    bool hadDisplay = false, ready = false;
};
