#include "support/LookTestSupport.h"

#include "look/AppIcon.h"
#include "look/Glyphs.h"
#include "look/Palette.h"

using namespace ui_testing;

namespace
{
/** The bounding box of the pixels that are not transparent. */
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    juce::Rectangle<int> ink;
    auto any = false;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 8)
            {
                const juce::Rectangle<int> px (x, y, 1, 1);
                ink = any ? ink.getUnion (px) : px;
                any = true;
            }

    return ink;
}

juce::Image drawGlyph (Glyph kind, juce::Rectangle<float> area, float stroke = 1.6f, int w = 80, int h = 80)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    drawIcon (g, kind, area, juce::Colours::white, stroke);
    return image;
}

const std::vector<Glyph> drawnKinds {
    Glyph::home, Glyph::swapArrows, Glyph::headphones, Glyph::gear, Glyph::sliders,
    Glyph::questionMark, Glyph::info, Glyph::microphone, Glyph::mutedMicrophone, Glyph::speaker,
    Glyph::moreDots, Glyph::plus, Glyph::power, Glyph::save, Glyph::stackedPages, Glyph::chevronRight,
};
}

TEST (GlyphPainter, EveryKindDrawsInsideItsRectangle)
{
    const juce::Rectangle<float> area (20.0f, 20.0f, 40.0f, 40.0f);

    for (auto kind : drawnKinds)
    {
        SCOPED_TRACE ((int) kind);
        const auto image = drawGlyph (kind, area);
        const auto ink = inkBounds (image);

        ASSERT_FALSE (ink.isEmpty());
        // The gear's spokes are 1.9 strokes wide and reach the edge of the square.
        const auto margin = kind == Glyph::gear ? 3 : 2;
        EXPECT_TRUE (area.toNearestInt().expanded (margin).contains (ink)) << ink.toString();
        // Each glyph spans a good part of its square, not a dot in a corner.
        EXPECT_GE (juce::jmax (ink.getWidth(), ink.getHeight()), 18) << ink.toString();
    }
}

TEST (GlyphPainter, KindsWithoutAGlyphDrawNothingButSetTheColour)
{
    for (auto kind : { -1, 12, 14, 15, 19, 100 })
    {
        SCOPED_TRACE (kind);
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::blue);
        drawIcon (g, static_cast<Glyph> (kind), { 0.0f, 0.0f, 40.0f, 40.0f }, juce::Colours::red, 1.6f);
        EXPECT_TRUE (inkBounds (image).isEmpty());

        g.fillRect (0, 0, 1, 1);
        EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::red);
    }
}

TEST (GlyphPainter, WideAreaCentresTheGlyphAtTheShorterSide)
{
    for (auto kind : drawnKinds)
    {
        SCOPED_TRACE ((int) kind);
        const auto square = inkBounds (drawGlyph (kind, { 60.0f, 0.0f, 40.0f, 40.0f }, 1.6f, 160, 40));
        const auto wide = inkBounds (drawGlyph (kind, { 0.0f, 0.0f, 160.0f, 40.0f }, 1.6f, 160, 40));
        EXPECT_EQ (square, wide);
    }
}

TEST (GlyphPainter, SmallShapesAreFilled)
{
    // The more-dots glyph is three dots: their centres are solid.
    const auto dots = drawGlyph (Glyph::moreDots, { 0.0f, 0.0f, 80.0f, 80.0f });

    for (auto v : { 0.22f, 0.5f, 0.78f })
        EXPECT_EQ (dots.getPixelAt (40, juce::roundToInt (v * 80.0f)).getAlpha(), 255) << v;

    // The sliders' knobs and the headphones' ear cups too.
    EXPECT_EQ (drawGlyph (Glyph::sliders, { 0.0f, 0.0f, 80.0f, 80.0f }).getPixelAt (27, 19).getAlpha(), 255);
    EXPECT_EQ (drawGlyph (Glyph::headphones, { 0.0f, 0.0f, 80.0f, 80.0f }).getPixelAt (13, 56).getAlpha(), 255);

    // Strokes stay strokes: nothing between the arms of the plus.
    EXPECT_EQ (drawGlyph (Glyph::plus, { 0.0f, 0.0f, 80.0f, 80.0f }).getPixelAt (20, 20).getAlpha(), 0);
}

TEST (GlyphPainter, StrikeThroughOnlyOnTheMutedMicrophone)
{
    const auto mic = drawGlyph (Glyph::microphone, { 0.0f, 0.0f, 80.0f, 80.0f });
    const auto muted = drawGlyph (Glyph::mutedMicrophone, { 0.0f, 0.0f, 80.0f, 80.0f });

    // (0.2, 0.17) lies on the stroke from (0.14, 0.1) to (0.86, 0.9), away from the microphone.
    EXPECT_EQ (mic.getPixelAt (16, 14).getAlpha(), 0);
    EXPECT_GT (muted.getPixelAt (16, 14).getAlpha(), 128);
}

//==============================================================================
namespace
{
int countNear (const juce::Image& image, juce::Colour colour, int tolerance)
{
    return image.getWidth() * image.getHeight() - countPixelsOtherThan (image, colour, {}, tolerance);
}
}

TEST (AppIcon, EachSizeClassDrawsItsForm)
{
    struct Case { int size; bool small; };
    const Case cases[] { { 12, true }, { 16, true }, { 18, true }, { 19, false }, { 32, false },
                         { 33, false }, { 64, false }, { 256, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        const auto image = AppIcon::render (c.size);

        ASSERT_EQ (image.getWidth(), c.size);
        ASSERT_EQ (image.getHeight(), c.size);
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);

        // Corners stay transparent (rounded plate); the middle of the top edge is on the plate
        // only in the small form, which has no inset.
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 40);
        const auto topMiddle = image.getPixelAt (c.size / 2, 0).getAlpha();

        if (c.small)
        {
            EXPECT_GT (topMiddle, 100);
        }
        else if (c.size >= 64)
        {
            EXPECT_EQ (topMiddle, 0);
        }

        // The microphone and the pulse line are there at every size.
        EXPECT_GT (countNear (image, juce::Colour (0xffe9f2ff), 40), 0);
        EXPECT_GT (countNear (image, Palette::cyan, 60), 0);
    }
}

TEST (AppIcon, LargeFormsHaveTheDarkRimUnderThePulse)
{
    // The rim exists only from 19 px up; at 16 px the plate's own darkest shade is lighter than
    // it at the pulse line's height, so count rim pixels along that row.
    auto rimPixels = [] (int size)
    {
        const auto image = AppIcon::render (size);
        const auto row = juce::roundToInt ((size <= 18 ? 0.375f : 0.38f) * (float) size);
        int n = 0;

        for (int dy = -2; dy <= 2; ++dy)
            for (int x = 0; x < size; ++x)
                n += colourDistance (image.getPixelAt (x, juce::jlimit (0, size - 1, row + dy)), juce::Colour (0xff0a1a30)) <= 6 ? 1 : 0;

        return n;
    };

    EXPECT_GT (rimPixels (256), 20);
    EXPECT_EQ (rimPixels (16), 0);
}

TEST (AppIcon, MicrophoneStrokeFollowsTheSizeClass)
{
    // The stem is a vertical stroke alone on its rows between the holder and the foot, so the
    // summed coverage across such a row is the microphone's line width. Only sizes where a
    // whole pixel row fits between the two are measured.
    auto stemWidth = [] (int size)
    {
        const auto s = (float) size;
        const auto small = size <= 18;
        const auto image = AppIcon::render (size);

        const auto holderBottom = (small ? 0.69f : 0.71f) * s;
        const auto foot = (small ? 0.86f : 0.82f) * s;
        const auto row = (int) std::floor ((holderBottom + foot) / 2.0f);

        const auto plate = (float) image.getPixelAt (juce::roundToInt (0.3f * s), row).getRed();
        const auto mic = (float) juce::Colour (0xffe9f2ff).getRed();
        auto covered = 0.0f;

        for (int x = juce::roundToInt (0.35f * s); x <= juce::roundToInt (0.65f * s); ++x)
            covered += ((float) image.getPixelAt (x, row).getRed() - plate) / (mic - plate);

        return covered;
    };

    struct Case { int size; float width; };
    const Case cases[] {
        { 16, 1.52f }, { 32, 2.24f }, { 33, 1.65f }, { 64, 3.2f }, { 256, 12.8f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (stemWidth (c.size), c.width, 0.2f) << c.size;
}
