#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The part of a display that windows may use: its area without the taskbar, panels and docks.
    The framework reports it on Windows; on Linux it reports the whole display, so the area that
    the window manager leaves free is read here.
*/
struct PlatformUserArea
{
    /** In the desktop's logical pixels, as the display's own areas are. */
    static juce::Rectangle<int> of (const juce::Displays::Display& display);
};
