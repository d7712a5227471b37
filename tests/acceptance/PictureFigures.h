#pragma once

#include <juce_graphics/juce_graphics.h>

/** Figures of what an area of a picture shows. */
struct PictureFigures
{
    /** The mean brightness (0 … 1) of an area. */
    static float brightness (const juce::Image&, juce::Rectangle<int> area);

    /** The share of an area's pixels that differ between two pictures of the same size. */
    static float changedShare (const juce::Image& before, const juce::Image& after, juce::Rectangle<int> area);

    /** The share of an area's pixels near a colour. */
    static float shareNear (const juce::Image&, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 24);
};
