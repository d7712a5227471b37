#pragma once

#include <juce_graphics/juce_graphics.h>

/** The rectangle a one-pixel outline is stroked along so that it stays inside r; never
    wider than r itself.
*/
inline juce::Rectangle<float> insideHalfPixel (juce::Rectangle<float> r)
{
    return r.reduced (juce::jmin (0.5f, r.getWidth() * 0.5f), juce::jmin (0.5f, r.getHeight() * 0.5f));
}
