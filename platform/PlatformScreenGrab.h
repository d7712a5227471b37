#pragma once

#include <juce_graphics/juce_graphics.h>

/** What the screen shows in an area, native windows of other code included (a plug-in's
    editor draws into a window of its own, which a component snapshot leaves out).
*/
struct PlatformScreenGrab
{
    /** The pixels of a screen area in physical pixels; an invalid image where the system offers
        no way to read them (then a component snapshot is the best there is).
    */
    static juce::Image grab (juce::Rectangle<int> screenArea);
};
