/*
 * Draws each panel rectangle that the layout callback records as a rounded card, then the owner's
 * own painting on top; every resize clears the panel list before the layout refills it.
 */
#include "ui/Page.h"

#include "app/Palette.h"

void Page::paint (juce::Graphics& g)
{
    for (const auto& panel : panels)
    {
        const auto r = panel.toFloat();
        g.setColour (Palette::card);
        g.fillRoundedRectangle (r, 10.0f);

        // The half-pixel inset keeps the one-pixel outline inside the fill, and the cap at half
        // the size keeps a panel under a pixel wide or high from getting a negative size.
        const auto edge = r.reduced (juce::jmin (0.5f, r.getWidth() / 2.0f), juce::jmin (0.5f, r.getHeight() / 2.0f));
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
