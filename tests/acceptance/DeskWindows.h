#pragma once

#include <juce_graphics/juce_graphics.h>

/** What a user has of the windows on the test's display: where they are, what the screen
    shows, and the clicks, keys and closing that the window system carries to them.
*/
struct DeskWindows
{
    /** The mapped top-level windows of a process, as X window ids in decimal. */
    static juce::StringArray visibleWindows (int pid);

    /** Waits until the process has a mapped window named title (a regular expression);
        its id, or empty.
    */
    static juce::String waitForWindow (int pid, const juce::String& title, int timeoutMs);

    /** The whole screen. */
    static juce::Rectangle<int> screen();

    /** A window's area on the screen, in screen pixels; empty when it is gone. */
    static juce::Rectangle<int> screenArea (const juce::String& window);

    /** The name of a window. */
    static juce::String title (const juce::String& window);

    /** The pixels of an area of the screen. */
    static juce::Image grab (juce::Rectangle<int> screenArea);

    /** Moves the pointer to a place of the screen and clicks a button there (1 left, 3 right);
        count 2 double-clicks. The pointer leaves the place afterwards.
    */
    static void clickAt (juce::Point<int> screenPosition, int button = 1, int count = 1);

    /** Presses keys (xdotool key names) or types text into the window with the focus. */
    static void keys (const juce::StringArray& names);
    static void type (const juce::String& text);

    /** Asks a window to close, as the window manager does for its close button. */
    static void askToClose (const juce::String& window);
};
