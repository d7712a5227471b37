#pragma once

#include <juce_graphics/juce_graphics.h>

/** Draws the line glyph of a kind (0 … 18) centred in area, at the size of its shorter side.
    A kind without a glyph draws nothing; the colour is set on the context in every case.
*/
void drawIcon (juce::Graphics& g, int kind, const juce::Rectangle<float>& area,
               juce::Colour colour, float strokeWidth);
