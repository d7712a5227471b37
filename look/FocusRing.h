#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How a control shows that it has the keyboard focus, the same on every kind: a ring of
    Palette::accentLight along the edge of the part the keys act on (a button's face, a switch's
    track, a box, a list), with a thin line of Palette::window inside it, so that the ring stands
    out from a face in the accent colour as well as from the dark ones. It is two pixels of the
    display wide at least, whatever the interface scale.
*/
namespace FocusRing
{
/** The ring's width, and the dark line's inside it, in the component's units at full scale. */
inline constexpr float width = 2.0f;
inline constexpr float gap = 1.0f;

/** How far the ring and its dark line reach in from the outer edge. */
inline constexpr float depth = width + gap;

/** Whether a control draws the ring now: it has the keyboard focus itself and can act on keys. */
bool shows (const juce::Component& control);

/** Draws the ring just inside area, whose corners have the given radius. */
void draw (juce::Graphics&, juce::Rectangle<float> area, float cornerRadius);
}
