#pragma once

#include <juce_graphics/juce_graphics.h>

/** The user-interface scale in percent: the user's choice (saved as "uiScale") and the scale
    actually applied after fitting that choice to the primary display. Message thread only.
*/
extern int requestedUiScale;
extern int effectiveUiScale;

struct UiScale
{
    /** The scale that fits: requested is 100, 115 or 130; userArea is the primary display's
        area without the taskbar, in the logical pixels of globalScale; null when the system
        reports no primary display.
    */
    static int fit (int requested, const juce::Rectangle<int>* userArea, float globalScale);

    /** The same for the primary display as the desktop reports it now. */
    static int fitToPrimaryDisplay (int requested);

    /** New bounds that bring window inside area, shrinking it where it is larger; window
        itself when it lies inside already.
    */
    static juce::Rectangle<int> pullInside (juce::Rectangle<int> window, juce::Rectangle<int> area);
};
