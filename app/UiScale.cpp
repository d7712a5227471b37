/*
 * Picks a UI scale of 100, 115 or 130 per cent that fits the display's usable area, and pulls a
 * window rectangle inside an area. With no area the request is returned unchanged; a request below
 * 115 always gives 100.
 */
#include "app/UiScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

int requestedUiScale = 115;
int effectiveUiScale = 115;

int UiScale::fit (int requested, const juce::Rectangle<int>* userArea, float globalScale)
{
    if (userArea == nullptr)
        return requested;

    if (requested < 115)
        return 100;

    // The window needs 1426 × 970 physical pixels at 115 % and 1612 × 1090 at 130 %, with
    // 20 pixels to spare beside it.
    const float w = (float) userArea->getWidth() * globalScale - 20.0f;
    // The height has no margin; only the width keeps 20 pixels spare.
    const float h = (float) userArea->getHeight() * globalScale;

    // E.g. a 1440 × 900 area at scale 1.0 gives w = 1420, below 1426, so 100.
    if (w < 1426.0f || h < 970.0f)
        return 100;

    // Only a request of exactly 130 gets 130; 120 on a large display gives 115.
    if (requested == 130 && w >= 1612.0f && h >= 1090.0f)
        return 130;

    return 115;
}

int UiScale::fitToPrimaryDisplay (int requested)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    if (display == nullptr)
        return fit (requested, nullptr, 1.0f);

    return fit (requested, &display->userArea, juce::Desktop::getInstance().getGlobalScaleFactor());
}

juce::Rectangle<int> UiScale::pullInside (juce::Rectangle<int> window, juce::Rectangle<int> area)
{
    if (area.contains (window))
        return window;

    const auto width = juce::jmax (0, juce::jmin (window.getWidth(), area.getWidth()));
    const auto height = juce::jmax (0, juce::jmin (window.getHeight(), area.getHeight()));
    // E.g. area 0–1920, window x 1800 and width 400: x = min(1800, 1520) = 1520.
    const auto x = window.getX() < area.getX() ? area.getX() : juce::jmin (window.getX(), area.getRight() - width);
    const auto y = window.getY() < area.getY() ? area.getY() : juce::jmin (window.getY(), area.getBottom() - height);
    return { x, y, width, height };
}
