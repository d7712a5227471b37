#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Tells as a component comes on screen and as it leaves it: when it or one of its parents is
    shown or hidden, or its window gets a native window. (A window that lets go of its native
    window while it is visible tells nobody; the program's windows are hidden first.)

    For parts that cost for as long as they live (a timer, a listener to the whole desktop's
    mouse) and that nobody needs while they cannot be seen: they are made when the component
    shows and dropped when it goes. A minimised window tells its components nothing, so its
    parts stay.
*/
class ShowingWatch : private juce::ComponentMovementWatcher
{
public:
    explicit ShowingWatch (juce::Component& componentToWatch);

    /** Called with the new state when it changes. */
    std::function<void (bool showing)> onChange;

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { check(); }
    void componentVisibilityChanged() override { check(); }
    void check();

    juce::Component& component;
    bool showing;

    JUCE_DECLARE_NON_COPYABLE (ShowingWatch)
};
