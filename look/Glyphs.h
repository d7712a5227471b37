#pragma once

#include <juce_graphics/juce_graphics.h>

/** The line glyphs drawIcon draws, named after what they show. A value without a name here
    (12, 14, 15 or one out of range) is a kind without a glyph.
*/
enum class Glyph : int
{
    home = 0,
    swapArrows = 1,      ///< two opposite arrows: the effect chain
    headphones = 2,
    gear = 3,
    sliders = 4,         ///< three faders: the advanced settings
    questionMark = 5,    ///< "?" in a ring: help
    info = 6,            ///< "i" in a ring: about
    microphone = 7,
    mutedMicrophone = 8, ///< the microphone struck through
    speaker = 9,
    moreDots = 10,       ///< three dots one above the other: a menu of more actions
    plus = 11,
    power = 13,
    save = 16,           ///< a floppy disk
    stackedPages = 17,   ///< a sheet with another behind it: the presets
    chevronRight = 18
};

/** Draws the line glyph of a kind centred in area, at the size of its shorter side.
    A kind without a glyph draws nothing; the colour is set on the context in every case.
*/
void drawIcon (juce::Graphics& g, Glyph kind, const juce::Rectangle<float>& area,
               juce::Colour colour, float strokeWidth);
