/*
 * Draws the icon in one of three levels of detail: up to 18 px, up to 32 px, and larger. Positions
 * and sizes are fractions of the side, while stroke widths have floors in pixels so that thin
 * lines still show at small sizes. The plate is filled and bordered first, then the microphone is
 * stroked as one path, and the pulse line is drawn last over it. The small form stops after its
 * single pulse stroke; the larger forms lay a dark rim under the pulse before stroking it.
 */
#include "look/AppIcon.h"

#include "look/Palette.h"

namespace
{
// Curved joints and rounded ends for every stroke of the icon.
const juce::PathStrokeType roundStroke (float width)
{
    return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// Joins the points in order into one open subpath; an empty list gives an empty path.
juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path p;
    auto first = true;

    for (auto pt : points)
    {
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);

        first = false;
    }

    return p;
}
}

juce::Image AppIcon::render (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    const auto s = (float) size;
    // At 16 px the icon is small, at 24 px medium, and at 48 px neither.
    const auto small = size <= 18;
    const auto medium = ! small && size <= 32;

    // Plate and border.
    const auto i = small ? 0.0f : 0.03f * s;
    // The small form has no inset, so its plate fills the whole image.
    const auto n = s - 2.0f * i;
    const auto corner = 0.235f * n;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff12305a), i, i,
                                             juce::Colour (0xff081527), i, i + n, false));
    g.fillRoundedRectangle (i, i, n, n, corner);

    // The border is 1.6% of the side but at least 1 px: at 32 px, 0.512 becomes 1.
    const auto e = juce::jmax (0.016f * s, 1.0f);
    g.setColour (Palette::blue.withAlpha (0.9f));
    // Stroked along a rectangle inset by half its width, so the border's outer edge meets the
    // plate's; jmax keeps the size from going negative.
    g.drawRoundedRectangle (i + e / 2.0f, i + e / 2.0f, juce::jmax (n - e, 0.0f), juce::jmax (n - e, 0.0f), corner, e);

    // Microphone.
    const auto m = small ? juce::jmax (0.095f * s, 1.5f)
                         : (medium ? juce::jmax (0.07f * s, 1.8f) : 0.05f * s);
    const auto capsuleW = (small ? 0.31f : 0.28f) * s;
    const auto holderR = (small ? 0.22f : 0.24f) * s;
    const auto stemBottom = (small ? 0.86f : 0.82f) * s;
    const auto footHalf = (small ? 0.18f : 0.13f) * s;

    juce::Path mic;
    mic.addRoundedRectangle ((small ? 0.345f : 0.36f) * s, (small ? 0.13f : 0.15f) * s,
                             capsuleW, (small ? 0.47f : 0.46f) * s, capsuleW / 2.0f, capsuleW / 2.0f);
    // JUCE arcs are measured clockwise from 12 o'clock, so halfPi to 1.5 pi runs from 3 o'clock
    // through the bottom to 9 o'clock, a U-shaped holder under the capsule.
    mic.addCentredArc (0.5f * s, 0.47f * s, (small ? 0.28f : 0.22f) * s, holderR, 0.0f,
                       juce::MathConstants<float>::halfPi, 1.5f * juce::MathConstants<float>::pi, true);
    // The stem starts at the arc's lowest point, centre y plus holderR, so the two meet.
    mic.startNewSubPath (0.5f * s, 0.47f * s + holderR);
    mic.lineTo (0.5f * s, stemBottom);
    mic.startNewSubPath (0.5f * s - footHalf, stemBottom);
    mic.lineTo (0.5f * s + footHalf, stemBottom);

    g.setColour (juce::Colour (0xffe9f2ff));
    g.strokePath (mic, roundStroke (m));

    // Pulse line across the capsule.
    const auto y0 = (small ? 0.375f : 0.38f) * s;

    // The small form gets one wide pulse, at least 1.3 px, with no rim, and returns before the
    // larger forms' pulse.
    if (small)
    {
        const auto pulse = polyline ({ { 0.16f * s, y0 }, { 0.4f * s, y0 }, { 0.5f * s, y0 - 0.19f * s },
                                       { 0.6f * s, y0 }, { 0.84f * s, y0 } });
        g.setColour (Palette::cyan);
        g.strokePath (pulse, roundStroke (juce::jmax (0.08f * s, 1.3f)));
        return image;
    }

    // At 24 px, 0.058 × 24 = 1.392 is raised to the 1.5 px floor.
    const auto p = medium ? juce::jmax (0.058f * s, 1.5f) : 0.042f * s;
    const auto pulse = polyline ({ { 0.16f * s, y0 }, { 0.38f * s, y0 }, { 0.44f * s, y0 - 0.105f * s },
                                   { 0.5f * s, y0 + 0.15f * s }, { 0.56f * s, y0 - 0.15f * s },
                                   { 0.62f * s, y0 }, { 0.84f * s, y0 } });

    // A dark rim under the line keeps it apart from the microphone.
    g.setColour (juce::Colour (0xff0a1a30));
    // The rim is wider than the line by at least 1 px: at 64 px, 2.24 + 2.688 gives a 4.928 px
    // rim, about 1.1 px of dark on each side of the cyan.
    g.strokePath (pulse, roundStroke (juce::jmax (0.035f * s, 1.0f) + p));
    g.setColour (Palette::cyan);
    g.strokePath (pulse, roundStroke (p));

    return image;
}
