/*
 * Reduces an area of a picture to one figure: each public function hands a per-pixel figure to
 * meanOf, which clips the area to the picture and averages it, so brightness is the mean perceived
 * brightness and the other two are the share of pixels that differ or lie near a colour.
 */
#include "PictureFigures.h"

#include <cstdlib>

namespace
{
/** The mean of a figure of each pixel of an area (0 for an area outside the picture). */
template <typename PixelFigure>
float meanOf (const juce::Image& image, juce::Rectangle<int> area, PixelFigure&& figure)
{
    // Only the pixels inside the picture count: an area of (-10, 0, 20, 10) on a 100 × 100 picture
    // is averaged over its 10 × 10 inner part.
    area = area.getIntersection (image.getBounds());

    if (area.isEmpty())
        return 0.0f;

    double sum = 0.0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += (double) figure (x, y);

    return (float) (sum / (area.getWidth() * area.getHeight()));
}
}

float PictureFigures::brightness (const juce::Image& image, juce::Rectangle<int> area)
{
    return meanOf (image, area, [&] (int x, int y) { return image.getPixelAt (x, y).getPerceivedBrightness(); });
}

float PictureFigures::changedShare (const juce::Image& before, const juce::Image& after, juce::Rectangle<int> area)
{
    // Pictures of different sizes count as wholly changed; with equal bounds, clipping to before's
    // bounds also keeps each read of after inside it.
    if (before.getBounds() != after.getBounds())
        return 1.0f;

    return meanOf (before, area, [&] (int x, int y) { return before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1.0f : 0.0f; });
}

float PictureFigures::shareNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    return meanOf (image, area, [&] (int x, int y)
    {
        const auto c = image.getPixelAt (x, y);
        // Each channel is compared on its own and alpha is ignored: with tolerance 40, red 200
        // against 230 still counts.
        const auto near = std::abs ((int) c.getRed() - (int) colour.getRed()) <= tolerance
                       && std::abs ((int) c.getGreen() - (int) colour.getGreen()) <= tolerance
                       && std::abs ((int) c.getBlue() - (int) colour.getBlue()) <= tolerance;
        return near ? 1.0f : 0.0f;
    });
}
