#include "platform/PlatformFonts.h"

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
