/*
 * Paints an IconButton in three layers: an optional raised body or hover tint, then the glyph
 * inset from the bounds, then the focus ring on top. The three public fields are read on every
 * paint, so a change shows at the next repaint.
 */
#include "look/IconButton.h"

#include "look/FocusRing.h"
#include "look/Glyphs.h"
#include "look/HalfPixel.h"
#include "look/Palette.h"

IconButton::IconButton (const juce::String& tooltip, Glyph glyphKind)
    : juce::Button (tooltip), kind (glyphKind)
{
    // The base constructor only names the component; setTooltip is what makes the text appear on
    // hover.
    setTooltip (tooltip);
}

void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds().toFloat();

    if (filled)
    {
        const auto body = down ? Palette::widget.darker (0.2f)
                               : (highlighted ? Palette::widget.brighter (0.12f) : Palette::widget);
        // The fill and the outline share the inset rectangle, so the outline runs along the body's
        // edge.
        const auto r = insideHalfPixel (b);
        g.setColour (body);
        g.fillRoundedRectangle (r, 6.0f);
        g.setColour (highlighted ? Palette::accent : Palette::outline);
        g.drawRoundedRectangle (r, 6.0f, 1.0f);
    }
    else if (highlighted || down)
    {
        g.setColour (Palette::text.withAlpha (down ? 0.18f : 0.1f));
        g.fillRoundedRectangle (b, 5.0f);
    }

    // A disabled button ignores iconColour; an iconColour with alpha 0 (the transparentBlack
    // default) picks the default text colour.
    const auto colour = ! isEnabled() ? Palette::textDim.withAlpha (0.5f)
                                      : (iconColour.getAlpha() == 0 ? Palette::text.withAlpha (0.85f) : iconColour);

    // The inset follows the height on all four sides, so a wide button centres its glyph.
    const auto m = (filled ? 0.26f : 0.22f) * b.getHeight();
    // Example: a flat button 30 high and 90 wide gets m = 6.6 and an area 76.8 by 16.8, in which
    // drawIcon centres a 16.8 glyph; jmax keeps the size at zero or more when the button is
    // narrower than 2m.
    const juce::Rectangle<float> area (b.getX() + m, b.getY() + m,
                                       juce::jmax (0.0f, b.getWidth() - 2.0f * m),
                                       juce::jmax (0.0f, b.getHeight() - 2.0f * m));
    drawIcon (g, kind, area, colour, 1.4f);

    // The ring's radius follows the body's 6 or the tint's 5.
    if (FocusRing::shows (*this))
        FocusRing::draw (g, b, filled ? 6.0f : 5.0f);
}
