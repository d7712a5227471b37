#include "look/MenuText.h"

namespace
{
/** Wide enough for any sensible name; a third of a small screen leaves room for the menu
    beside it and its margins.
*/
constexpr float widestEntry = 420.0f;
constexpr int screenShare = 3;
/** The width assumed when the system reports no display. */
constexpr int fallbackScreenWidth = 1024;
}

float MenuText::maxWidth (int screenWidth)
{
    return juce::jmin (widestEntry, (float) juce::jmax (0, screenWidth) / (float) screenShare);
}

juce::String MenuText::fit (const juce::String& text)
{
    auto screenWidth = fallbackScreenWidth;

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        screenWidth = display->userArea.getWidth();

    return fit (text, juce::LookAndFeel::getDefaultLookAndFeel().getPopupMenuFont(), maxWidth (screenWidth));
}

juce::String MenuText::fit (const juce::String& text, const juce::Font& font, float width)
{
    if (font.getStringWidthFloat (text) <= width)
        return text;

    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    const auto cut = [&] (int length) { return text.substring (0, length).trimEnd() + ellipsis; };

    // The longest start of the text that fits with the ellipsis after it.
    int fits = 0, tooLong = text.length();

    while (tooLong - fits > 1)
    {
        const auto middle = fits + (tooLong - fits) / 2;

        if (font.getStringWidthFloat (cut (middle)) <= width)
            fits = middle;
        else
            tooLong = middle;
    }

    return cut (fits);
}
