#include "platform/FallbackTypeface.h"

namespace
{
// A code point no font has, so that the typeface answers it with its placeholder glyph.
constexpr juce::juce_wchar unassigned = 0x10fffd;

juce::String outlineOf (juce::Typeface& typeface, juce::juce_wchar character)
{
    juce::Path path;
    typeface.getOutlineForGlyph ((int) character, path);
    return path.toString();
}
}

FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr primaryTypeface, juce::Typeface::Ptr secondaryTypeface,
                                    bool emboldenGlyphs)
    : primary (std::move (primaryTypeface)), secondary (std::move (secondaryTypeface)), embolden (emboldenGlyphs)
{
    jassert (primary != nullptr);
    setCharacteristics (primary->getName(), primary->getAscent(),
                        embolden || primary->getStyle().containsIgnoreCase ("Bold"), false, ' ');
}

bool FallbackTypeface::hasGlyph (juce::Typeface& typeface, juce::juce_wchar character)
{
    return outlineOf (typeface, character) != outlineOf (typeface, unassigned);
}

bool FallbackTypeface::loadGlyphIfPossible (juce::juce_wchar character)
{
    auto& source = (secondary != nullptr && ! hasGlyph (*primary, character)
                    && hasGlyph (*secondary, character)) ? *secondary : *primary;

    juce::Path path;
    source.getOutlineForGlyph ((int) character, path);
    auto width = source.getStringWidth (juce::String::charToString (character));

    if (embolden && ! path.isEmpty())
    {
        // Copies of the outline side by side: all wind the same way, so their union is the
        // glyph thickened to the right, as a printer's double strike.
        juce::Path thick;

        for (const auto step : { 0.0f, 0.5f, 1.0f })
            thick.addPath (path, juce::AffineTransform::translation (step * emboldening, 0.0f));

        path = thick;
        width += emboldening;
    }

    addGlyph (character, path, width);
    return true;
}
