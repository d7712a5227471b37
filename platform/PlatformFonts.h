#pragma once

#include <juce_graphics/juce_graphics.h>

/** The typeface family the interface is drawn in. */
struct PlatformFonts
{
    /** The family every window uses. */
    static constexpr const char* preferredFamily = "Yu Gothic UI";

    /** preferredFamily on Windows. Elsewhere that family when it is installed, otherwise an
        installed family that has the Japanese glyphs, so that the labels never turn into empty
        boxes; empty (the framework's own default) when there is none.
    */
    static juce::String uiFamily();

    /** The typeface to draw the interface with where uiFamily alone is not enough: outside
        Windows, when the family is a stand-in, one that borrows the symbols it lacks from a
        general font, in the bold face when bold is set (emboldened by hand where the family
        has none). Null when the family needs no help.
    */
    static juce::Typeface::Ptr uiTypeface (bool bold = false);

    /** Picks the family from the installed ones (the part of uiFamily that can be tested). */
    static juce::String pickFamily (const juce::StringArray& installed);
};
