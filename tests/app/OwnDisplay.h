#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

/** An X display of the test's own (Xvfb), optionally with a tray host (trayer) and a window
    manager (openbox) on it; while it lives, DISPLAY names it, so the processes the test starts
    use it. A tray host owns the display's tray, so a test that needs one, or needs none,
    cannot share a display.
*/
class OwnDisplay
{
public:
    explicit OwnDisplay (bool withTrayHost, bool withWindowManager = false);

    /** The same with a screen of this size; with a panel height, the tray host is a panel along
        the screen's bottom that reserves that much of it from other windows, as a taskbar does.
    */
    OwnDisplay (bool withTrayHost, bool withWindowManager, juce::Point<int> screenSize, int panelHeight = 0);
    ~OwnDisplay();

    bool isReady() const { return ready; }

    /** Starts the window manager on a display that has none yet and waits until it runs. */
    bool startWindowManager();

    /** Starts the tray host (again) and waits for its panel, and for a window manager to leave a
        panel out of the free area; ends it and waits until it is gone. */
    bool startTrayHost();
    bool stopTrayHost();
    /** The free area of the screen that the window manager keeps, in pixels; empty without one. */
    static juce::Rectangle<int> freeArea();

    /** Runs a command on this display and returns its standard output. */
    static juce::String run (const juce::StringArray& command);

    /** The windows of the program inside the tray host's panel: the docked tray icons. */
    static juce::StringArray dockedProgramWindows();

    /** A window's width and height, (0, 0) when it is gone. */
    static juce::Point<int> sizeOf (const juce::String& window);

private:
    juce::ChildProcess server, trayHost, windowManager;
    juce::String previousDisplay, number;
    int panel = 0, height = 0;
    bool hadDisplay = false, ready = false;
};

/** The keyboard focus belongs to a display, and tests running side by side on one take it from
    each other: a test of the focus runs on a display of this process's own. Made before
    anything reaches a display, it goes when the process ends, after the framework has let go
    of it; with a window manager or without, as the process's first call asks.
*/
inline bool useOwnDisplay (bool withWindowManager = false)
{
    static OwnDisplay display (false, withWindowManager);
    return display.isReady();
}

/** The first base of a fixture whose test needs the keyboard focus. */
struct OnOwnDisplay
{
    OnOwnDisplay()
    {
        if (! useOwnDisplay())
            ADD_FAILURE() << "no display of the test's own: Xvfb (scripts/deps)";
    }
};
