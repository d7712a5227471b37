/*
 * Paints one sidebar entry: a row inset 10 pixels at each side and 2 at top and bottom, a 20-pixel
 * glyph at x 26, and the title from x 60. The toggle state chooses between two looks. Selected
 * draws an accent gradient, a side bar and bold text. Otherwise the row gets a hover fill only,
 * with a dimmed glyph and text. The pressed state is not used.
 */
#include "look/NavButton.h"

#include "look/FocusRing.h"
#include "look/Glyphs.h"
#include "look/Palette.h"

NavButton::NavButton (const juce::String& title, Glyph glyphKind)
    : juce::Button (title), kind (glyphKind)
{
    // The base constructor only names the component; setButtonText gives the text that paintButton
    // draws.
    setButtonText (title);
}

void NavButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto x = 0.0f, y = 0.0f;
    const auto w = (float) getWidth(), h = (float) getHeight();

    const juce::Rectangle<float> row (x + 10.0f, y + 2.0f, juce::jmax (w - 20.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f));
    // The row's middle is 2 + (h − 4) / 2; subtracting 10 centres the 20-pixel glyph on it.
    const juce::Rectangle<float> glyph (x + 26.0f, y + 2.0f + (h - 4.0f) / 2.0f - 10.0f, 20.0f, 20.0f);
    const juce::Rectangle<float> textArea (x + 60.0f, y + 2.0f, juce::jmax (w - 70.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f));
    const auto selected = getToggleState();

    // Along the row, under the side bar of the selected page.
    const auto drawFocus = [&]
    {
        if (FocusRing::shows (*this))
            FocusRing::draw (g, row, 7.0f);
    };

    if (selected)
    {
        // The gradient runs across the row's width, from 42% to 16% accent.
        g.setGradientFill (juce::ColourGradient (Palette::accent.withAlpha (0.42f), row.getX(), row.getY(),
                                                 Palette::accent.withAlpha (0.16f), row.getRight(), row.getY(), false));
        g.fillRoundedRectangle (row, 7.0f);
        drawFocus();
        g.setColour (Palette::accentLight);
        // The side bar is 3 wide and stops 10 pixels short of the top and bottom.
        g.fillRoundedRectangle (x + 10.0f, y + 10.0f, 3.0f, juce::jmax (h - 20.0f, 0.0f), 1.5f);
        drawIcon (g, kind, glyph, Palette::text, 1.6f);
        g.setColour (Palette::text);
    }
    else
    {
        if (highlighted)
        {
            g.setColour (Palette::widget);
            g.fillRoundedRectangle (row, 7.0f);
        }

        drawFocus();
        drawIcon (g, kind, glyph, Palette::text.withAlpha (0.75f), 1.6f);
        g.setColour (Palette::text.withAlpha (0.85f));
    }

    g.setFont (juce::Font (16.5f, selected ? juce::Font::bold : juce::Font::plain));
    g.drawText (getButtonText(), textArea, juce::Justification::centredLeft, true);
}
