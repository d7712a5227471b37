/*
 * Tests MenuText::fit, which shortens a name to a popup-menu width by cutting it and adding an
 * ellipsis, and MenuText::maxWidth, which derives that width from the screen width. Names are
 * measured with the look-and-feel's popup-menu font, taken from the WithLookAndFeel fixture.
 */
#include "support/LookTestSupport.h"

#include "look/MenuText.h"
#include "look/Utf8.h"

using namespace ui_testing;

namespace
{
struct MenuTexts : public WithLookAndFeel {};

// Builds a string of exactly length characters from copies of text, cutting the last copy short.
juce::String repeated (const juce::String& text, int length)
{
    juce::String result;

    while (result.length() < length)
        result << text;

    return result.substring (0, length);
}
}

TEST_F (MenuTexts, ALongNameIsCutWithAnEllipsisAtTheWidthAndAShortOneStaysWhole)
{
    const auto font = lookAndFeel.getPopupMenuFont();
    // U+2026, the single-character ellipsis.
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

    struct Case { const char* what; juce::String text; float width; bool whole; };
    const std::vector<Case> cases {
        { "short", "Talk", 300.0f, true },
        { "empty", {}, 300.0f, true },
        { "300 Japanese characters", repeated (utf8 ("とても長い名前のプリセット"), 300), 341.0f, false },
        { "300 Latin characters", repeated ("Long name ", 300), 420.0f, false },
        { "blanks where it is cut", repeated ("a          ", 300), 100.0f, false },
        { "no room at all", "Talk", 0.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto shown = MenuText::fit (c.text, font, c.width);

        if (c.whole)
        {
            EXPECT_EQ (shown, c.text);
            continue;
        }

        EXPECT_TRUE (shown.endsWith (ellipsis)) << shown;
        const auto kept = shown.dropLastCharacters (1);
        EXPECT_TRUE (c.text.startsWith (kept));
        EXPECT_EQ (kept, kept.trimEnd()) << "no blank before the ellipsis";
        // The shortened text must fit the width, except that with no room at all a bare ellipsis
        // may still be shown.
        EXPECT_LE (font.getStringWidthFloat (shown), juce::jmax (c.width, font.getStringWidthFloat (ellipsis)));
        // One more of the name's characters (blanks are not shown before the ellipsis) is too wide.
        auto longer = kept.length() + 1;

        // Skips blanks so that the next visible character is the one added. For "a" followed by
        // ten blanks with kept "a", longer climbs from 2 to 12, where the second "a" arrives.
        while (longer < c.text.length() && c.text.substring (0, longer).trimEnd() == kept)
            ++longer;

        EXPECT_GT (font.getStringWidthFloat (c.text.substring (0, longer).trimEnd() + ellipsis), c.width)
            << "as much of the name as fits";
    }
}

TEST_F (MenuTexts, TheWidthLeavesAMenuAndItsSubmenuSideBySideOnTheScreen)
{
    // Expected widths fit min(screen / 3, 420): 1024 gives 341.333, 800 gives 266.667, 1280 would
    // give 426.667 and is capped at 420, and a zero-width screen gives 0.
    for (const auto& [screen, width] : { std::pair { 1920, 420.0f }, { 1280, 420.0f }, { 1024, 341.333f }, { 800, 266.667f }, { 0, 0.0f } })
        EXPECT_NEAR (MenuText::maxWidth (screen), width, 0.01f) << screen;
}
