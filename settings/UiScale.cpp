#include "settings/UiScale.h"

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
    const float h = (float) userArea->getHeight() * globalScale;

    if (w < 1426.0f || h < 970.0f)
        return 100;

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
    return window.constrainedWithin (area);
}
