#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** Keeps the main window inside the user area of its display, the taskbar and panels left
    free: at start, after a change of the interface scale and whenever it is shown. Where the
    user area is smaller than the window's least size, the least size gives way.

    The frame that a window manager puts around the window is part of what has to fit, and it
    is only known once the manager has framed the shown window: the window is fitted again
    then.
*/
class MainWindowFit : private juce::Timer
{
public:
    static constexpr int maximumWidth = 3000;
    static constexpr int maximumHeight = 2000;

    explicit MainWindowFit (juce::ResizableWindow& windowToFit) : window (windowToFit) {}

    /** Sets the resize limits for the display and brings the window inside its user area:
        with centre, in the middle of the primary display's, else of the display that holds
        most of it, moved only as far as it has to be.
    */
    void fit (bool centre);

    /** The window has just been shown: it is fitted again as soon as its frame is known. */
    void shown();

private:
    void timerCallback() override;

    /** The frame around the window, once the window system has told it. */
    std::optional<juce::BorderSize<int>> knownFrame() const;

    juce::ResizableWindow& window;
    int checksLeft = 0;
    bool centreWhenFramed = false;

    /** How often and how long to look for the frame of a window that has just been shown. */
    static constexpr int checkPeriodMs = 50;
    static constexpr int checks = 60;
};
