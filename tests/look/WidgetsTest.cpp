/*
 * Renders the custom widgets IconButton, NavButton, Page and StatusBar into images and checks
 * their colours, glyph placement and which parts get drawn. paintIconButton calls paintButton
 * directly over black, with the highlight and press flags and an optional magnification. The other
 * widgets go through paintComponent over a chosen ground. brightestIn finds a region's most
 * visible pixel, which is where an anti-aliased glyph stroke shows its real colour.
 */
#include "support/LookTestSupport.h"

#include "look/Palette.h"
#include "look/IconButton.h"
#include "look/NavButton.h"
#include "look/Page.h"
#include "look/StatusBar.h"

using namespace ui_testing;

namespace
{
struct Widgets : public WithLookAndFeel {};

// Seeds the search with the region's top-left pixel and keeps the pixel with the highest perceived
// brightness; on ties the earlier pixel is kept.
juce::Colour brightestIn (const juce::Image& image, juce::Rectangle<int> region)
{
    juce::Colour best = image.getPixelAt (region.getX(), region.getY());

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                best = image.getPixelAt (x, y);

    return best;
}

juce::Image paintIconButton (IconButton& button, bool highlighted, bool down, int scale = 1)
{
    // The image is scale times the button's size and is filled black before painting.
    juce::Image image (juce::Image::ARGB, button.getWidth() * scale, button.getHeight() * scale, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    // Magnified, the thin strokes cover whole pixels and show their true colour.
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    // paintButton is called directly, so the highlight and press states need no mouse events.
    button.paintButton (g, highlighted, down);
    return image;
}
}

TEST_F (Widgets, IconButtonGlyphColour)
{
    IconButton button ("Plus", Glyph::plus);
    button.setSize (30, 30);
    // At scale 4 the 30 px button becomes 120 px, and this 8 × 8 region sits on its centre at 60,
    // where the plus strokes cross.
    const auto centre = juce::Rectangle<int> (56, 56, 8, 8);
    // White at alpha 0.85 over black.
    const auto defaultGlyph = juce::Colours::black.interpolatedWith (juce::Colours::white, 0.85f);

    EXPECT_LE (colourDistance (brightestIn (paintIconButton (button, false, false, 4), centre), defaultGlyph), 3);

    // A fully transparent iconColour counts as unset, and the default glyph colour is used again.
    button.iconColour = juce::Colours::red.withAlpha (0.0f);
    EXPECT_LE (colourDistance (brightestIn (paintIconButton (button, false, false, 4), centre), defaultGlyph), 3);

    button.iconColour = juce::Colours::red;
    EXPECT_LE (colourDistance (brightestIn (paintIconButton (button, false, false, 4), centre), juce::Colours::red), 3);

    button.setEnabled (false);
    // A disabled glyph is drawn in textDim at half alpha, regardless of iconColour.
    const auto disabled = juce::Colours::black.interpolatedWith (Palette::textDim, 0.5f);
    EXPECT_LE (colourDistance (brightestIn (paintIconButton (button, false, false, 4), centre), disabled), 3);
}

TEST_F (Widgets, IconButtonGlyphInsetFollowsTheHeight)
{
    // Kind 16 (floppy) reaches 0.14 of its square from each side.
    IconButton button ("Save", Glyph::save);
    // At 90 × 30 the glyph's square follows the height, not the width.
    button.setSize (90, 30);

    auto inkColumns = [&]
    {
        const auto image = paintIconButton (button, false, false);
        int left = -1, right = -1;

        // Records the first and last columns holding any pixel brighter than 0.5, which gives the
        // ink's horizontal span.
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                {
                    if (left < 0) left = x;
                    right = x;
                }

        return std::make_pair (left, right);
    };

    // Flat: glyph area (6.6, 6.6, 76.8, 16.8): a 16.8 square centred at x 45.
    const auto flat = inkColumns();
    // The flat inset of 6.6 is 0.22 of the height 30, leaving a square of 30 − 13.2 = 16.8. With a
    // 0.14 margin on each side, the ink spans about 0.72 × 16.8 ≈ 12.1 px.
    EXPECT_NEAR ((flat.first + flat.second) / 2.0, 45.0, 1.0);
    EXPECT_NEAR (flat.second - flat.first, 16.8 * 0.72, 2.5);

    // Filled: inset 7.8, square 14.4.
    button.filled = true;
    const auto filled = inkColumns();
    // The filled inset of 7.8 is 0.26 of 30, so the ink spans about 0.72 × 14.4 ≈ 10.4 px and is
    // still centred at 45.
    EXPECT_NEAR ((filled.first + filled.second) / 2.0, 45.0, 1.0);
    EXPECT_NEAR (filled.second - filled.first, 14.4 * 0.72, 2.5);
}

TEST_F (Widgets, IconButtonBackgrounds)
{
    IconButton button ("More", Glyph::moreDots);
    button.setSize (30, 30);
    // A point near the left edge at mid-height.
    const juce::Point<int> corner (3, 15);

    EXPECT_EQ (paintIconButton (button, false, false).getPixelAt (corner.x, corner.y), juce::Colours::black);
    const auto hover = paintIconButton (button, true, false).getPixelAt (corner.x, corner.y);
    // Hover tints the ground with the text colour at 10% and pressing at 18%; an idle flat button
    // paints nothing there.
    EXPECT_LE (colourDistance (hover, juce::Colours::black.interpolatedWith (Palette::text, 0.1f)), 2);
    const auto pressed = paintIconButton (button, true, true).getPixelAt (corner.x, corner.y);
    EXPECT_LE (colourDistance (pressed, juce::Colours::black.interpolatedWith (Palette::text, 0.18f)), 2);

    // Disabled flat buttons still show the hover tint.
    button.setEnabled (false);
    EXPECT_LE (colourDistance (paintIconButton (button, true, false).getPixelAt (corner.x, corner.y), hover), 2);

    button.setEnabled (true);
    button.filled = true;
    // Filled buttons use the widget colour and outline their edge; tolerance 40 at x 0 allows for
    // the stroke's anti-aliasing.
    EXPECT_LE (colourDistance (paintIconButton (button, false, false).getPixelAt (corner.x, corner.y), Palette::widget), 2);
    EXPECT_LE (colourDistance (paintIconButton (button, false, false).getPixelAt (0, 15), Palette::outline), 40);
}

TEST_F (Widgets, NavButtonSelectedAndNarrow)
{
    NavButton button (juce::String::fromUTF8 ("ヘルプ"), Glyph::questionMark);
    // At 220 × 46 the button is wide enough for its label, and 23 is the vertical centre.
    button.setSize (220, 46);

    button.setToggleState (true, juce::dontSendNotification);
    const auto selected = paintComponent (button, Palette::sidebar);
    // The side bar at x 10 … 13 in accentLight, and the label's ink right of x 60.
    EXPECT_LE (colourDistance (selected.getPixelAt (11, 23), Palette::accentLight), 2);
    // Ink is counted against the pixel at (200, 23), the button's own ground there, so a selected
    // fill of any colour is not counted as label.
    EXPECT_GT (countPixelsOtherThan (selected, selected.getPixelAt (200, 23), { 60, 2, 100, 42 }, 40), 30);

    button.setToggleState (false, juce::dontSendNotification);
    const auto plain = paintComponent (button, Palette::sidebar);
    // Unselected, the bar's place shows the bare side-bar colour.
    EXPECT_LE (colourDistance (plain.getPixelAt (11, 23), Palette::sidebar), 2);

    // Narrower than 70: the glyph stays at x 26, no label.
    button.setSize (64, 46);
    const auto narrow = paintComponent (button, Palette::sidebar);
    // The glyph must ink the 20 px square from (26, 13), and nothing may appear from column 47 to
    // the right edge.
    EXPECT_GT (countPixelsOtherThan (narrow, Palette::sidebar, { 26, 13, 20, 20 }), 10);
    EXPECT_EQ (countPixelsOtherThan (narrow, Palette::sidebar, { 47, 0, 17, 46 }), 0);
}

TEST_F (Widgets, PageKeepsOnlyTheLastLayoutsPanels)
{
    Page page;
    page.setSize (100, 100);
    // No onLayout is set yet, so resizing leaves no panels.
    EXPECT_TRUE (page.panels.isEmpty());

    int runs = 0;
    // Each run adds one panel inset by 10 × runs, so a panel left over from an earlier run would
    // show as a second entry.
    page.onLayout = [&] (juce::Rectangle<int> bounds)
    {
        ++runs;
        page.panels.add (bounds.reduced (10 * runs));
    };

    page.setSize (200, 100);
    page.setSize (300, 100);
    // The layout ran twice, at widths 200 and 300; only the second run's panel remains, inset by
    // 20.
    ASSERT_EQ (page.panels.size(), 1);
    EXPECT_EQ (page.panels[0], juce::Rectangle<int> (0, 0, 300, 100).reduced (20));

    const auto image = paintComponent (page, Palette::window);
    // Panels are filled with the card colour, and (5, 50) lies in the 20 px margin, so it shows
    // the window.
    EXPECT_LE (colourDistance (image.getPixelAt (150, 50), Palette::card), 2);
    EXPECT_LE (colourDistance (image.getPixelAt (5, 50), Palette::window), 2);

    // Extra painting comes over the panels.
    page.onPaint = [] (juce::Graphics& g) { g.setColour (juce::Colours::red); g.fillRect (140, 40, 20, 20); };
    // onPaint runs after the panels are drawn, so its red square covers the card at (150, 50).
    EXPECT_EQ (paintComponent (page, Palette::window).getPixelAt (150, 50), juce::Colours::red);
}

TEST_F (Widgets, StatusBarDrawsOnlyWhatItHas)
{
    StatusBar bar;
    bar.setSize (600, 36);
    bar.dotColour = Palette::running;
    bar.stateText = "OK";

    // The dot sits at (28, 18) in the state's colour. With no warning, the strip from x 80 holds
    // only the sidebar ground, even though the bar was painted over the window colour.
    const auto plain = paintComponent (bar, Palette::window);
    EXPECT_LE (colourDistance (plain.getPixelAt (28, 18), Palette::running), 2);
    EXPECT_EQ (countPixelsOtherThan (plain, Palette::sidebar, { 80, 2, 520, 34 }), 0);

    bar.warningText = juce::String::repeatedString ("warning ", 40);
    const auto warned = paintComponent (bar, Palette::window);
    // A 320-character warning inks the middle of the bar.
    EXPECT_GT (countPixelsOtherThan (warned, Palette::sidebar, { 80, 2, 400, 34 }), 50);
    // Cut at the work area's edge, 24 px before the end.
    EXPECT_EQ (countPixelsOtherThan (warned, Palette::sidebar, { 576, 2, 24, 34 }), 0);
}
