#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the screen shows of a window, native windows of other code inside it included (a
    plug-in's editor draws into a window of its own, which a component snapshot leaves out).
*/
struct PlatformScreenGrab
{
    /** The pixels of a component's window on the desktop, one image pixel per screen pixel;
        an invalid image where it has no window or the system offers no way to read it (then a
        component snapshot is the best there is).
    */
    static juce::Image grab (juce::Component& windowOnDesktop);
};
