#pragma once

#include <juce_graphics/juce_graphics.h>

/** The user-interface scale in percent: the user's choice (saved as "uiScale") and the scale
    actually applied after fitting that choice to the primary display. Message thread only.
*/
extern int requestedUiScale;
extern int effectiveUiScale;

struct UiScale
{
    /** The main window's least size in its own units, frame included, where the display has
        room for it: every page is laid out for it. On a smaller user area the window may be
        as small as that area.
    */
    static constexpr int leastWindowWidth = 1080;
    static constexpr int leastWindowHeight = 720;

    /** The scales below 100 % that a small display gets, largest first; the last one is used
        however small the display is, as text below it would be too small to read.
    */
    static constexpr int reducedScales[] { 90, 80 };

    /** The scale that fits: requested is 100, 115 or 130; userArea is the primary display's
        area without the taskbar, in the logical pixels of globalScale; null when the system
        reports no primary display. A display too small for the window's least size at 100 %
        gets a scale below it.
    */
    static int fit (int requested, const juce::Rectangle<int>* userArea, float globalScale);

    /** The same for the primary display as the desktop reports it now. */
    static int fitToPrimaryDisplay (int requested);

    /** New bounds that bring window inside area, shrinking it where it is larger; window
        itself when it lies inside already.
    */
    static juce::Rectangle<int> pullInside (juce::Rectangle<int> window, juce::Rectangle<int> area);

    /** The least size the user may make the main window (frame included) on a display with
        this user area: leastWindowWidth × leastWindowHeight, or the area where it is smaller.
    */
    static juce::Point<int> leastWindowSize (juce::Rectangle<int> userArea);

    /** The main window's bounds, frame included, on a display with this user area: no larger
        than the area, and either centred in it or moved only as far as it has to be.
    */
    static juce::Rectangle<int> placeWindow (juce::Rectangle<int> window, juce::Rectangle<int> userArea, bool centre);
};
