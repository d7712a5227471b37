#include "platform/PlatformFonts.h"

#include "platform/FallbackTypeface.h"

juce::String PlatformFonts::pickFamily (const juce::StringArray& installed)
{
    // Ordered by how close each comes to the Windows font: proportional Gothic faces first.
    // Among those, one with a bold face of its own first.
    static const char* const candidates[] { preferredFamily, "MigMix 1P", "IPAPGothic", "IPAGothic",
                                            "Noto Sans CJK JP", "VL PGothic", "VL Gothic",
                                            "TakaoPGothic", "TakaoGothic" };

    for (auto* name : candidates)
        if (installed.contains (name))
            return name;

    return {};
}

juce::String PlatformFonts::uiFamily()
{
   #if JUCE_WINDOWS
    return preferredFamily;
   #else
    return pickFamily (juce::Font::findAllTypefaceNames());
   #endif
}

juce::Typeface::Ptr PlatformFonts::uiTypeface (bool bold)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (bold);
    return {};
   #else
    const auto installed = juce::Font::findAllTypefaceNames();
    const auto family = pickFamily (installed);

    if (family.isEmpty() || family == preferredFamily)
        return {};

    const auto styleOf = [bold] (const juce::String& name)
    {
        return bold && juce::Font::findAllTypefaceStyles (name).contains ("Bold") ? juce::Font::bold
                                                                                   : juce::Font::plain;
    };

    // A family without a bold face would draw bold text in the regular weight, as the
    // framework falls back to the regular face.
    const auto style = styleOf (family);
    const bool embolden = bold && style != juce::Font::bold;
    const auto symbols = installed.contains ("DejaVu Sans") ? juce::String ("DejaVu Sans") : juce::String();
    auto primary = juce::Typeface::createSystemTypefaceFor (juce::Font (family, 16.0f, style));
    auto secondary = symbols.isNotEmpty()
                   ? juce::Typeface::createSystemTypefaceFor (juce::Font (symbols, 16.0f, styleOf (symbols)))
                   : juce::Typeface::Ptr();

    return new FallbackTypeface (primary, secondary, embolden);
   #endif
}
