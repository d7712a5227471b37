/*
 * Turns the user's requested scale into one the primary display can hold and keeps the main
 * window's bounds inside a display's user area. fitToPrimaryDisplay reads the desktop's primary
 * display and global scale and passes them to fit, which picks 130, 115 or a scale of at most 100
 * through fitAtMost100.
 */
#include "settings/UiScale.h"

#include "platform/PlatformUserArea.h"

#include <juce_gui_basics/juce_gui_basics.h>

int requestedUiScale = 115;
int effectiveUiScale = 115;

namespace
{
/** The largest scale up to 100 % at which the window's least size fits w × h physical pixels. */
int fitAtMost100 (float w, float h)
{
    const auto fits = [w, h] (int percent)
    {
        const auto factor = (float) percent / 100.0f;
        // At 100 the window needs 1080 × 720; at 90, 972 × 648.
        return w >= (float) UiScale::leastWindowWidth * factor && h >= (float) UiScale::leastWindowHeight * factor;
    };

    if (fits (100))
        return 100;

    for (const auto percent : UiScale::reducedScales)
        if (fits (percent))
            return percent;

    // The smallest reduced scale, 80, is returned even when it does not fit.
    return std::end (UiScale::reducedScales)[-1];
}
}

int UiScale::fit (int requested, const juce::Rectangle<int>* userArea, float globalScale)
{
    if (userArea == nullptr)
        return requested;

    // The window needs 1426 × 970 physical pixels at 115 % and 1612 × 1090 at 130 %, with
    // 20 pixels to spare beside it.
    const float w = (float) userArea->getWidth() * globalScale - 20.0f;
    // For example, 1920 × 1080 at scale 1 gives w 1900 and h 1080, so a request of 130 fails h ≥
    // 1090 and gets 115.
    const float h = (float) userArea->getHeight() * globalScale;

    // A request of 100 goes here too and gets 100 when that fits.
    if (requested < 115 || w < 1426.0f || h < 970.0f)
        return fitAtMost100 (w, h);

    if (requested == 130 && w >= 1612.0f && h >= 1090.0f)
        return 130;

    return 115;
}

int UiScale::fitToPrimaryDisplay (int requested)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    if (display == nullptr)
        return fit (requested, nullptr, 1.0f);

    const auto area = PlatformUserArea::of (*display);
    return fit (requested, &area, juce::Desktop::getInstance().getGlobalScaleFactor());
}

juce::Rectangle<int> UiScale::pullInside (juce::Rectangle<int> window, juce::Rectangle<int> area)
{
    return window.constrainedWithin (area);
}

juce::Point<int> UiScale::leastWindowSize (juce::Rectangle<int> userArea)
{
    // Each side is the smaller of the least size and the area's, but never below 1.
    return { juce::jlimit (1, leastWindowWidth, userArea.getWidth()),
             juce::jlimit (1, leastWindowHeight, userArea.getHeight()) };
}

juce::Rectangle<int> UiScale::placeWindow (juce::Rectangle<int> window, juce::Rectangle<int> userArea, bool centre)
{
    if (! centre)
        return pullInside (window, userArea);

    return userArea.withSizeKeepingCentre (juce::jmin (window.getWidth(), userArea.getWidth()),
                                           juce::jmin (window.getHeight(), userArea.getHeight()));
}
