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

FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr primaryTypeface, juce::Typeface::Ptr secondaryTypeface)
    : primary (std::move (primaryTypeface)), secondary (std::move (secondaryTypeface))
{
    jassert (primary != nullptr);
    setCharacteristics (primary->getName(), primary->getAscent(), false, false, ' ');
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
    addGlyph (character, path, source.getStringWidth (juce::String::charToString (character)));
    return true;
}
