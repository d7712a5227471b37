#pragma once

#include "look/KelvaneLookAndFeel.h"

#include <gtest/gtest.h>

namespace ui_testing
{
/** The program's look installed as default for the test's lifetime. */
struct WithLookAndFeel : public ::testing::Test
{
    WithLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~WithLookAndFeel() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    KelvaneLookAndFeel lookAndFeel;
};

/** Paints a component into a fresh opaque image on the given ground. */
inline juce::Image paintComponent (juce::Component& c, juce::Colour ground)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (ground);
    c.paintEntireComponent (g, true);
    return image;
}

/** How far apart two colours are: the largest difference of their channels. */
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

/** Counts the pixels of a region that differ from a colour by more than a tolerance. */
inline int countPixelsOtherThan (const juce::Image& image, juce::Colour colour,
                                 juce::Rectangle<int> region = {}, int tolerance = 8)
{
    if (region.isEmpty())
        region = image.getBounds();

    region = region.getIntersection (image.getBounds());
    int count = 0;

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), colour) > tolerance)
                ++count;

    return count;
}
}
