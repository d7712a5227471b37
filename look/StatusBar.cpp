#include "look/StatusBar.h"

#include "look/Palette.h"

StatusBar::StatusBar()
    : dotColour (Palette::textDim)
{
    // It fills its whole area, so a new status repaints the bar alone.
    setOpaque (true);
}

void StatusBar::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    g.fillAll (Palette::sidebar);
    g.setColour (Palette::outline.withAlpha (0.6f));
    g.drawHorizontalLine (0, 0.0f, (float) w);

    auto area = getLocalBounds().withTrimmedLeft (24).withTrimmedRight (24);

    g.setColour (dotColour);
    g.fillEllipse ((float) area.getX(), (float) (h / 2) - 4.5f, 9.0f, 9.0f);
    area.removeFromLeft (16);

    // Each item takes its own width from what is left, the warning takes the rest.
    const auto drawItem = [&g, &area] (const juce::String& text, const juce::Font& font,
                                       juce::Colour colour, bool takeRest, bool ellipsis)
    {
        const auto width = takeRest ? area.getWidth() : font.getStringWidth (text) + 4;
        g.setFont (font);
        g.setColour (colour);
        g.drawText (text, area.removeFromLeft (width), juce::Justification::centredLeft, ellipsis);
    };

    drawItem (stateText, juce::Font (15.5f, juce::Font::bold), Palette::text, false, false);

    if (detailText.isNotEmpty())
        drawItem ("    |    " + detailText, juce::Font (15.0f, juce::Font::plain), Palette::textDim, false, true);

    if (warningText.isNotEmpty())
        drawItem ("    " + warningText, juce::Font (15.0f, juce::Font::plain), Palette::warning, true, true);
}
