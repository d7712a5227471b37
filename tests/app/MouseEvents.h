/*
 * Builds mouse events on a component at given local positions and buttons, so tests can call a
 * component's mouse handlers directly, along with left and right button modifiers.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace app_testing
{
/** A mouse event on component at a local position, as the framework would deliver it. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                                      juce::ModifierKeys mods, juce::Point<float> downPosition, int clicks = 1)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    /* The event uses pressure 1, the component as both target and originator, and one time for the
       event and its press. It counts as dragged whenever the position differs from the press
       position. */
    return juce::MouseEvent (source, position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                             now, downPosition, now, clicks, position != downPosition);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
}
