#include "platform/PlatformFonts.h"

#include "platform/FallbackTypeface.h"

juce::String PlatformFonts::pickFamily (const juce::StringArray& installed)
{
    // Ordered by how close each comes to the Windows font: proportional Gothic faces first.
    static const char* const candidates[] { preferredFamily, "IPAPGothic", "IPAGothic",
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

juce::Typeface::Ptr PlatformFonts::uiTypeface()
{
   #if JUCE_WINDOWS
    return {};
   #else
    const auto installed = juce::Font::findAllTypefaceNames();
    const auto family = pickFamily (installed);

    if (family.isEmpty() || family == preferredFamily)
        return {};

    // Stand-in Japanese fonts have no bold face either, so one typeface serves every style.
    const auto symbols = installed.contains ("DejaVu Sans") ? juce::String ("DejaVu Sans") : juce::String();
    auto primary = juce::Typeface::createSystemTypefaceFor (juce::Font (family, 16.0f, juce::Font::plain));
    auto secondary = symbols.isNotEmpty()
                   ? juce::Typeface::createSystemTypefaceFor (juce::Font (symbols, 16.0f, juce::Font::plain))
                   : juce::Typeface::Ptr();

    return new FallbackTypeface (primary, secondary);
   #endif
}
