#include "PictureFigures.h"

#include <cstdlib>

namespace
{
template <typename PixelTest>
float shareOf (const juce::Image& image, juce::Rectangle<int> area, PixelTest&& test)
{
    area = area.getIntersection (image.getBounds());

    if (area.isEmpty())
        return 0.0f;

    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (x, y))
                ++count;

    return (float) count / (float) (area.getWidth() * area.getHeight());
}
}

float PictureFigures::brightness (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());

    if (area.isEmpty())
        return 0.0f;

    double sum = 0.0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getPerceivedBrightness();

    return (float) (sum / (area.getWidth() * area.getHeight()));
}

float PictureFigures::changedShare (const juce::Image& before, const juce::Image& after, juce::Rectangle<int> area)
{
    if (before.getBounds() != after.getBounds())
        return 1.0f;

    return shareOf (before, area, [&] (int x, int y) { return before.getPixelAt (x, y) != after.getPixelAt (x, y); });
}

float PictureFigures::shareNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    return shareOf (image, area, [&] (int x, int y)
    {
        const auto c = image.getPixelAt (x, y);
        return std::abs ((int) c.getRed() - (int) colour.getRed()) <= tolerance
            && std::abs ((int) c.getGreen() - (int) colour.getGreen()) <= tolerance
            && std::abs ((int) c.getBlue() - (int) colour.getBlue()) <= tolerance;
    });
}
