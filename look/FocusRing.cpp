#include "look/FocusRing.h"

#include "look/Palette.h"

bool FocusRing::shows (const juce::Component& control)
{
    return control.isEnabled() && control.hasKeyboardFocus (false);
}

void FocusRing::draw (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    // Drawn smaller than the component's units (a reduced interface scale), the ring keeps its
    // width in the display's pixels, so that it stays as plain as at full size.
    const auto shrink = juce::jmin (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto ringWidth = width / shrink, lineWidth = gap / shrink;

    // Each line is stroked along its middle; a ring in a rectangle too small for it shrinks.
    const auto along = [&area, cornerRadius] (float inset)
    {
        const auto r = area.reduced (juce::jmin (inset, area.getWidth() * 0.5f), juce::jmin (inset, area.getHeight() * 0.5f));
        return std::make_pair (r, juce::jmax (0.0f, cornerRadius - inset));
    };

    const auto [ring, ringRadius] = along (ringWidth * 0.5f);
    g.setColour (Palette::accentLight);
    g.drawRoundedRectangle (ring, ringRadius, ringWidth);

    const auto [line, lineRadius] = along (ringWidth + lineWidth * 0.5f);
    g.setColour (Palette::window);
    g.drawRoundedRectangle (line, lineRadius, lineWidth);
}
