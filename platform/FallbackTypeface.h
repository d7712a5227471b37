#pragma once

#include <juce_graphics/juce_graphics.h>

/** A typeface that draws each character from its primary typeface, or from a second one when
    the primary has no glyph for it.

    The framework picks glyphs from one typeface only, and on Linux a missing character draws
    as the font's empty box; the Japanese fonts found there lack a few symbols the interface
    uses (the warning sign, for one). Glyph numbers are character codes, as in every
    CustomTypeface.
*/
class FallbackTypeface : public juce::CustomTypeface
{
public:
    /** With embolden set, every glyph is thickened: for a bold style of a family that has no
        bold face of its own.
    */
    FallbackTypeface (juce::Typeface::Ptr primary, juce::Typeface::Ptr secondary, bool embolden = false);

    /** How much wider an emboldened glyph is, in units of the font height. */
    static constexpr float emboldening = 0.035f;

    /** True when the typeface has a glyph of its own for the character. */
    static bool hasGlyph (juce::Typeface& typeface, juce::juce_wchar character);

protected:
    bool loadGlyphIfPossible (juce::juce_wchar character) override;

private:
    juce::Typeface::Ptr primary, secondary;
    const bool embolden;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackTypeface)
};
