/*
 * Page draws a rounded card for each rectangle in panels, then hands the rest of painting to
 * onPaint. resized empties panels before calling onLayout, so only rectangles added since are
 * drawn.
 */
#include "look/Page.h"

#include "look/HalfPixel.h"
#include "look/Palette.h"

Page::Page()
{
    // Nothing runs unless onShowingChanged is set; a page that becomes visible also lays itself
    // out again.
    watch.onChange = [this] (bool showing)
    {
        if (onShowingChanged == nullptr)
            return;

        onShowingChanged (showing);

        if (showing)
            resized();
    };
}

void Page::paint (juce::Graphics& g)
{
    for (const auto& panel : panels)
    {
        const auto r = panel.toFloat();
        g.setColour (Palette::card);
        g.fillRoundedRectangle (r, 10.0f);

        const auto edge = insideHalfPixel (r);
        g.setColour (Palette::outline.withAlpha (0.7f));
        g.drawRoundedRectangle (edge, 10.0f, 1.0f);
    }

    if (onPaint)
        onPaint (g);
}

void Page::resized()
{
    panels.clearQuick();

    if (onLayout)
        onLayout (getLocalBounds());

    repaint();
}
