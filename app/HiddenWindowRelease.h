#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** Lets a hidden top-level window give up its native window. On Linux a native window runs
    its refresh callbacks 100 times a second for its whole life, mapped or not; a window closed
    for hours would pay that for a picture nobody sees. Shown again, the window makes a new one
    exactly where the former one was.
*/
class HiddenWindowRelease
{
public:
    explicit HiddenWindowRelease (juce::Component& windowToRelease) : window (windowToRelease) {}

    /** After the window was hidden: lets go of its native window from the message loop, so not
        from inside one of that window's own events, if the window is still hidden then.
    */
    void hidden();

    /** Right after the window went on the desktop anew: the native window takes the former one's
        place. Taken from the component's bounds, the window would creep a pixel at every showing
        under a scale that does not map whole pixels onto whole pixels.
    */
    void placeAnew();

private:
    juce::Component& window;
    std::optional<juce::Rectangle<int>> nativeBounds;
};
