/*
 * Checks the look-and-feel's painting and metrics by rendering JUCE components into images and
 * comparing sampled pixels with Palette colours within small colour-distance tolerances. The
 * LookAndFeelRendering fixture builds on WithLookAndFeel. Its lookAndFeel member is called
 * directly for fonts, colours and button backgrounds, while paintComponent renders a whole
 * component over a chosen ground. The font tests cover the platform's choice of a Japanese family
 * and FallbackTypeface, which merges a primary typeface with a secondary one for missing glyphs
 * and can embolden a family that has no bold face. Two of these font tests skip themselves when
 * the fonts they need are not installed.
 */
#include "support/LookTestSupport.h"

#include "look/Palette.h"
#include "platform/FallbackTypeface.h"
#include "platform/PlatformFonts.h"

using namespace ui_testing;

namespace
{
// Fixture that paints toggle buttons marked with the "switch" property, which the look-and-feel
// draws as a track with a knob instead of a tick box.
struct LookAndFeelRendering : public WithLookAndFeel
{
    /** A switch 120 × 30 px painted on the window colour. */
    juce::Image paintSwitch (bool on, bool danger, const juce::String& text = {}, bool enabled = true)
    {
        juce::ToggleButton button (text);
        // The "switch" property selects the switch form; without it the same button paints as a
        // tick box, as the plain-toggle test shows.
        button.getProperties().set ("switch", true);

        if (danger)
            button.getProperties().set ("danger", true);

        button.setToggleState (on, juce::dontSendNotification);
        button.setEnabled (enabled);
        button.setSize (120, 30);
        // The 120 × 30 size puts the vertical centre at y 15, the cy every switch test samples.
        return paintComponent (button, Palette::window);
    }

    // Row through the middle of the 30 px switch, where track, knob and label are all sampled.
    static constexpr int cy = 15;
};
}

TEST_F (LookAndFeelRendering, SwitchShowsTrackAndKnobOfItsState)
{
    // Each case gives the expected track and knob colours and the x of the knob's centre: 29 when
    // on and 11 when off, so the knob sits to the right when switched on.
    struct Case { bool on, danger; juce::Colour track, knob; int knobX; };
    const Case cases[] {
        { true,  false, Palette::accent,                    juce::Colours::white, 29 },
        { true,  true,  Palette::danger,                    juce::Colours::white, 29 },
        { false, false, Palette::outline.brighter (0.15f),  Palette::textDim,     11 },
        // "danger" only colours the track while on.
        { false, true,  Palette::outline.brighter (0.15f),  Palette::textDim,     11 },
    };

    for (const auto& c : cases)
    {
        // Names the case in failure messages, for example "on 1 danger 0".
        SCOPED_TRACE (juce::String ("on ") + (c.on ? "1" : "0") + " danger " + (c.danger ? "1" : "0"));
        const auto image = paintSwitch (c.on, c.danger);

        // The track beside the knob, the knob's centre, and the ground right of the track.
        const auto trackX = c.on ? 8 : 32;
        // When on, the track is sampled at x 8, left of the knob at 29; when off, at x 32, right
        // of the knob at 11; either way the sample lands on track not covered by the knob.
        EXPECT_LE (colourDistance (image.getPixelAt (trackX, cy), c.track), 2);
        EXPECT_LE (colourDistance (image.getPixelAt (c.knobX, cy), c.knob), 2);
        // x 45 lies past the track's end and must show the bare window colour.
        EXPECT_LE (colourDistance (image.getPixelAt (45, cy), Palette::window), 2);
    }
}

TEST_F (LookAndFeelRendering, SwitchLabelDimsWhenDisabledAndStaysRightOfTheTrack)
{
    const auto enabled = paintSwitch (true, false, "Monitor");
    const auto disabled = paintSwitch (true, false, "Monitor", false);
    // The label is expected in columns 49 to 119, to the right of the track.
    const juce::Rectangle<int> labelArea (49, 0, 71, 30);

    // More than 20 inked pixels show that a label was drawn, and the strip x 40 to 48 must stay
    // empty, leaving a gap between track and text.
    EXPECT_GT (countPixelsOtherThan (enabled, Palette::window, labelArea), 20);
    EXPECT_EQ (countPixelsOtherThan (enabled, Palette::window, { 40, 0, 9, 30 }), 0);

    // The brightest pixel of the label is white when enabled and the dim text colour when not.
    auto brightest = [&] (const juce::Image& image)
    {
        // Starting from the window colour means only a pixel brighter than the ground can win; on
        // ties the earlier pixel is kept.
        juce::Colour best = Palette::window;

        for (int y = 0; y < 30; ++y)
            for (int x = 49; x < 120; ++x)
                if (image.getPixelAt (x, y).getBrightness() > best.getBrightness())
                    best = image.getPixelAt (x, y);

        return best;
    };

    // Tolerance 40 leaves room for anti-aliased glyph pixels that are not fully covered.
    EXPECT_LE (colourDistance (brightest (enabled), Palette::text), 40);
    EXPECT_LE (colourDistance (brightest (disabled), Palette::textDim), 40);

    // A disabled switch keeps its track colour.
    EXPECT_LE (colourDistance (disabled.getPixelAt (8, cy), Palette::accent), 2);
}

TEST_F (LookAndFeelRendering, PlainToggleKeepsTheTickBoxWhateverDangerSays)
{
    // Only "danger" is set, not "switch", so the button must still paint as a tick box.
    juce::ToggleButton button ("x");
    button.getProperties().set ("danger", true);
    button.setToggleState (true, juce::dontSendNotification);
    button.setSize (120, 30);
    const auto image = paintComponent (button, Palette::window);

    // No pill: nothing in the danger or accent colour, but a tick in accentLight.
    auto danger = 0, tick = 0;

    // Only the left 40 columns are scanned, where the tick is expected.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            danger += colourDistance (image.getPixelAt (x, y), Palette::danger) <= 10 ? 1 : 0;
            tick += colourDistance (image.getPixelAt (x, y), Palette::accentLight) <= 10 ? 1 : 0;
        }

    // With tolerance 10 no pixel may match the danger colour, and more than 3 must match
    // accentLight, so a stray match or two cannot pass as a tick.
    EXPECT_EQ (danger, 0);
    EXPECT_GT (tick, 3);
}

TEST_F (LookAndFeelRendering, JapaneseLabelDrawsRealGlyphs)
{
    // Renders each text in a 200 × 30 label at font height 16 over the window colour.
    auto render = [] (const char* text)
    {
        juce::Label label ({}, juce::String::fromUTF8 (text));
        label.setFont (juce::Font (16.0f));
        label.setSize (200, 30);
        return paintComponent (label, Palette::window);
    };

    const auto first = render ("ダッシュボード");
    const auto second = render ("エフェクトチェーン");
    const auto third = render ("詳細設定");

    // More than 60 inked pixels in the first text show that glyphs were drawn at all.
    EXPECT_GT (countPixelsOtherThan (first, Palette::window), 60);

    // Missing glyphs all draw the same box, so texts of different letters would look alike.
    auto differing = [] (const juce::Image& a, const juce::Image& b)
    {
        // Counts positions where the two images' colours differ by more than 40; all three renders
        // are 200 × 30, so the positions line up.
        int n = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > 40 ? 1 : 0;

        return n;
    };

    // Both pairs must differ in over 60 pixels, which rows of identical fallback boxes would not.
    EXPECT_GT (differing (first, second), 60);
    EXPECT_GT (differing (first, third), 60);
}

TEST_F (LookAndFeelRendering, DefaultTypefaceIsTheJapaneseFamily)
{
    // uiFamily is the family picked from the installed fonts; when it is empty, the test fails
    // with this message instead of comparing names.
    const auto family = PlatformFonts::uiFamily();
    ASSERT_TRUE (family.isNotEmpty()) << "no Japanese font installed";

    const juce::Font font (16.0f);
    // A plain Font of height 16 must resolve to a typeface carrying that family's name, showing
    // that the look-and-feel's default typeface uses it.
    EXPECT_EQ (font.getTypefacePtr()->getName(), family);
}

TEST (PlatformFonts, PicksThePreferredFamilyThenAJapaneseOne)
{
    // The preferred family wins wherever it sits in the list; otherwise a Japanese family is
    // taken; a list with neither gives an empty result.
    EXPECT_EQ (PlatformFonts::pickFamily ({ "DejaVu Sans", "Yu Gothic UI", "IPAGothic" }), "Yu Gothic UI");
    EXPECT_EQ (PlatformFonts::pickFamily ({ "DejaVu Sans", "IPAGothic" }), "IPAGothic");
    EXPECT_EQ (PlatformFonts::pickFamily ({ "DejaVu Sans", "Liberation Sans" }), "");
}

TEST_F (LookAndFeelRendering, TextButtonOutlineExceptInTheAccentColour)
{
    juce::TextButton button;
    button.setSize (80, 30);

    // Draws only the button background onto an 80 × 30 window-coloured image and returns the edge
    // pixel at (0, 15) and the fill at the centre (40, 15).
    auto edgeAndFill = [&] (juce::Colour background, bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, 80, 30, true);
        juce::Graphics g (image);
        g.fillAll (Palette::window);
        lookAndFeel.drawButtonBackground (g, button, background, highlighted, down);
        return std::make_pair (image.getPixelAt (0, 15), image.getPixelAt (40, 15));
    };

    // An accent button's edge is only its fill's anti-aliased border.
    juce::Image reference (juce::Image::ARGB, 80, 30, true);
    {
        juce::Graphics g (reference);
        g.fillAll (Palette::window);
        g.setColour (Palette::accent);
        // A fill inset by half a pixel with corner radius 6 leaves column 0 half covered, which is
        // the value an accent button without an outline must match.
        g.fillRoundedRectangle ({ 0.5f, 0.5f, 79.0f, 29.0f }, 6.0f);
    }

    EXPECT_LE (colourDistance (edgeAndFill (Palette::accent, false, false).first, reference.getPixelAt (0, 15)), 2);
    // Hover brightens the accent fill by 0.12 and pressing darkens it by 0.2; the half-covered
    // edge pixel is then the midpoint between the window colour and that fill.
    EXPECT_LE (colourDistance (edgeAndFill (Palette::accent, true, false).first,
                               Palette::window.interpolatedWith (Palette::accent.brighter (0.12f), 0.5f)), 3);
    EXPECT_LE (colourDistance (edgeAndFill (Palette::accent, true, true).first,
                               Palette::window.interpolatedWith (Palette::accent.darker (0.2f), 0.5f)), 3);

    // Non-accent colours get a stroked outline: the outline colour when idle and the accent colour
    // under hover, with tolerance 30 for the stroke's blending. The centre shows the fill darkened
    // by 0.2 when down and brightened by 0.12 when highlighted.
    EXPECT_LE (colourDistance (edgeAndFill (Palette::widget, false, false).first, Palette::outline), 30);
    EXPECT_LE (colourDistance (edgeAndFill (Palette::widget, true, false).first, Palette::accent), 30);
    EXPECT_LE (colourDistance (edgeAndFill (Palette::widget, false, true).second, Palette::widget.darker (0.2f)), 2);
    EXPECT_LE (colourDistance (edgeAndFill (Palette::widget, true, false).second, Palette::widget.brighter (0.12f)), 2);
}

TEST_F (LookAndFeelRendering, ADisabledTextButtonLooksPlainWhateverItsColour)
{
    // Enabled, each case paints its own colour, and a toggled-on button paints the accent. Once
    // disabled, every case must fall back to the widget fill and the outline colour.
    struct Case { const char* what; juce::Colour colour; bool on; };
    const Case cases[] {
        { "accent", Palette::accent, false },
        { "danger", Palette::danger, false },
        { "plain", Palette::widget, false },
        { "toggled on", Palette::widget, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::TextButton button ("OK");
        button.setColour (juce::TextButton::buttonColourId, c.colour);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setSize (120, 30);

        const auto enabled = paintComponent (button, Palette::window);
        // The point x 8 at mid-height lies inside the fill, clear of the rounded corners.
        EXPECT_LE (colourDistance (enabled.getPixelAt (8, 15), c.on ? Palette::accent : c.colour), 2);

        button.setEnabled (false);
        const auto disabled = paintComponent (button, Palette::window);
        EXPECT_LE (colourDistance (disabled.getPixelAt (8, 15), Palette::widget), 2);
        EXPECT_LE (colourDistance (disabled.getPixelAt (0, 15), Palette::outline), 30);
    }
}

TEST_F (LookAndFeelRendering, FontSizes)
{
    juce::TextButton button;
    juce::ComboBox box;

    // Expected text-button font heights fit min(0.55 × height, 15): 20 gives 11, 27 gives 14.85,
    // and 28 would give 15.4, so it is capped at 15.
    const std::pair<int, float> buttonCases[] { { 20, 11.0f }, { 27, 14.85f }, { 28, 15.0f }, { 60, 15.0f } };

    for (auto [height, expected] : buttonCases)
        EXPECT_NEAR (lookAndFeel.getTextButtonFont (button, height).getHeight(), expected, 0.001f) << height;

    // Combo-box font heights fit min(0.5 × height, 15): 20 gives 10, 29 gives 14.5, and 30 and
    // above give 15.
    const std::pair<int, float> comboCases[] { { 20, 10.0f }, { 29, 14.5f }, { 30, 15.0f }, { 44, 15.0f } };

    for (auto [height, expected] : comboCases)
    {
        // getComboBoxFont reads the box's own height, so the box is resized for each case.
        box.setSize (100, height);
        EXPECT_NEAR (lookAndFeel.getComboBoxFont (box).getHeight(), expected, 0.001f) << height;
    }

    // A label font of height 15, or one within a hair of it such as 15.005, comes back as 16;
    // other heights such as 14.5, 15.5 or 26 are kept.
    const std::pair<float, float> labelCases[] { { 15.0f, 16.0f }, { 15.005f, 16.0f }, { 14.5f, 14.5f },
                                                 { 15.5f, 15.5f }, { 26.0f, 26.0f } };

    for (auto [height, expected] : labelCases)
    {
        juce::Label label;
        label.setFont (juce::Font (height));
        EXPECT_NEAR (lookAndFeel.getLabelFont (label).getHeight(), expected, 0.001f) << height;
    }

    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 16.0f);
}

TEST_F (LookAndFeelRendering, ComboBoxTextAreaAndChevron)
{
    juce::ComboBox box;
    box.addItem ("1024", 1);
    box.setSize (200, 30);
    // Called directly, so the child label gets its bounds from the look-and-feel before it is
    // looked up.
    box.resized();

    // The text label sits at (8, 1), 34 px short of the box's width.
    juce::Label* label = nullptr;

    // The last Label among the children is taken; the box is expected to hold exactly one.
    for (auto* child : box.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;

    ASSERT_NE (label, nullptr);
    // For a 200 × 30 box this is x 8, y 1, width 200 − 8 − 26 = 166 and height 30 − 2 = 28,
    // leaving the right 26 px for the chevron.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (8, 1, 166, 28));

    auto chevronColour = [&] (bool enabled)
    {
        box.setEnabled (enabled);
        juce::Image image (juce::Image::ARGB, 200, 30, true);
        juce::Graphics g (image);
        // Only drawComboBox is called, with a zero button area, onto a transparent image; (180,
        // 17) is expected to lie on the chevron, whose colour follows the enabled state.
        lookAndFeel.drawComboBox (g, 200, 30, false, 0, 0, 0, 0, box);
        return image.getPixelAt (180, 17);
    };

    EXPECT_LE (colourDistance (chevronColour (true), Palette::text), 60);
    EXPECT_LE (colourDistance (chevronColour (false), Palette::textDim), 60);
}

TEST_F (LookAndFeelRendering, FrameworkColoursComeFromThePalette)
{
    // Pairs each framework colour ID with the Palette entry the look-and-feel must give it; the
    // label background is transparent.
    const std::tuple<int, juce::Colour> cases[] {
        { juce::ResizableWindow::backgroundColourId, Palette::window },
        { juce::TextButton::buttonColourId, Palette::widget },
        { juce::ToggleButton::tickColourId, Palette::accentLight },
        { juce::ComboBox::backgroundColourId, Palette::valueBox },
        { juce::PopupMenu::highlightedBackgroundColourId, Palette::accent },
        { juce::ScrollBar::thumbColourId, Palette::outline.brighter (0.5f) },
        { juce::TextEditor::highlightColourId, Palette::accent.withAlpha (0.5f) },
        { juce::CaretComponent::caretColourId, Palette::accentLight },
        { juce::Label::backgroundColourId, juce::Colours::transparentBlack },
    };

    // std::hex makes a failing case print its colour ID in hexadecimal.
    for (const auto& [id, colour] : cases)
        EXPECT_EQ (lookAndFeel.findColour (id), colour) << std::hex << id;
}

TEST (FallbackTypeface, BorrowsOnlyTheSymbolsThePrimaryLacks)
{
    const auto installed = juce::Font::findAllTypefaceNames();
    const auto family = PlatformFonts::pickFamily (installed);

    // With the preferred family installed there is no fallback family to test, and without the
    // general font there is no secondary to borrow from, so either case skips.
    if (family == PlatformFonts::preferredFamily || ! installed.contains ("DejaVu Sans"))
        GTEST_SKIP() << "the preferred family is installed, or no general font";

    auto primary = juce::Typeface::createSystemTypefaceFor (juce::Font (family, 16.0f, juce::Font::plain));
    auto secondary = juce::Typeface::createSystemTypefaceFor (juce::Font ("DejaVu Sans", 16.0f, juce::Font::plain));
    FallbackTypeface merged (primary, secondary);

    // Compares glyphs by the text form of their outline paths, which match only when the same
    // typeface drew them.
    auto outline = [] (juce::Typeface& t, juce::juce_wchar c)
    {
        juce::Path p;
        t.getOutlineForGlyph ((int) c, p);
        return p.toString();
    };

    // A warning sign and a hiragana letter, given as code points.
    const juce::juce_wchar warningSign = 0x26a0, hiragana = 0x3042;
    // Preconditions: the primary lacks the warning sign and the secondary has it; otherwise the
    // borrowing checks below would prove nothing.
    ASSERT_FALSE (FallbackTypeface::hasGlyph (*primary, warningSign));
    ASSERT_TRUE (FallbackTypeface::hasGlyph (*secondary, warningSign));

    // The missing sign comes from the secondary, while glyphs the primary has, Japanese or Latin,
    // stay the primary's, and the ascent follows the primary.
    EXPECT_EQ (outline (merged, warningSign), outline (*secondary, warningSign));
    EXPECT_EQ (outline (merged, hiragana), outline (*primary, hiragana));
    EXPECT_EQ (outline (merged, 'A'), outline (*primary, 'A'));
    EXPECT_FLOAT_EQ (merged.getAscent(), primary->getAscent());

    // The interface's default typeface is such a merge.
    KelvaneLookAndFeel lookAndFeel;
    // Installing the look-and-feel as the default makes Font (15.0f) resolve to its merged
    // typeface. Resetting to nullptr before the local lookAndFeel is destroyed leaves no default
    // pointing at a destroyed object.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    EXPECT_TRUE (FallbackTypeface::hasGlyph (*juce::Font (15.0f).getTypefacePtr(), warningSign));
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

namespace
{
/** The ink of a text drawn in a font, counted in pixels. */
int inkOf (const juce::Font& font, const juce::String& text)
{
    // A 400 × 40 image holds one line of text at a height of 20.
    juce::Image image (juce::Image::ARGB, 400, 40, true);
    juce::Graphics g (image);
    g.fillAll (Palette::window);
    g.setColour (Palette::text);
    g.setFont (font);
    // Drawn left-justified and vertically centred, with ellipses turned off so the whole text is
    // drawn.
    g.drawText (text, image.getBounds(), juce::Justification::centredLeft, false);
    // The ink is the pixel count that countPixelsOtherThan returns against the window colour, with
    // 60 as its last argument.
    return countPixelsOtherThan (image, Palette::window, {}, 60);
}
}

TEST_F (LookAndFeelRendering, BoldTextIsDrawnBold)
{
    // Titles and the selected navigation item: Japanese and Latin letters alike.
    for (const auto* text : { "詳細設定", "Audio Settings" })
    {
        // fromUTF8 makes the Japanese literal read as UTF-8 bytes.
        const auto s = juce::String::fromUTF8 (text);
        const auto plain = inkOf (juce::Font (20.0f), s);
        const auto bold = inkOf (juce::Font (20.0f, juce::Font::bold), s);

        EXPECT_GT (plain, 50) << text;
        // Bold must ink more than 15% beyond plain, in integer arithmetic: with plain at 200, bold
        // must exceed 230.
        EXPECT_GT (bold, plain * 115 / 100) << text << ": bold " << bold << ", plain " << plain;
    }
}

TEST (FallbackTypeface, EmboldensAFamilyWithoutABoldFace)
{
    // The test needs this particular family, which has no bold face.
    if (! juce::Font::findAllTypefaceNames().contains ("IPAPGothic"))
        GTEST_SKIP() << "no IPAPGothic, the family without a bold face";

    // Confirms the family has no bold style, so any thickening must come from FallbackTypeface
    // itself.
    ASSERT_FALSE (juce::Font::findAllTypefaceStyles ("IPAPGothic").contains ("Bold"));
    auto primary = juce::Typeface::createSystemTypefaceFor (juce::Font ("IPAPGothic", 16.0f, juce::Font::plain));
    // The same primary is wrapped twice with no secondary, once plain and once with the third
    // argument set to embolden.
    juce::Typeface::Ptr regular (new FallbackTypeface (primary, nullptr, false));
    juce::Typeface::Ptr emboldened (new FallbackTypeface (primary, nullptr, true));

    const auto text = juce::String::fromUTF8 ("設定 A");
    // withHeight sets the size on a Font built from the typeface pointer, so both versions are
    // drawn at 20 px.
    const auto plainInk = inkOf (juce::Font (regular).withHeight (20.0f), text);
    EXPECT_GT (inkOf (juce::Font (emboldened).withHeight (20.0f), text), plainInk * 115 / 100);
    // Emboldening widens the letters' advances, while a blank's width stays the same.
    EXPECT_GT (emboldened->getStringWidth (text), regular->getStringWidth (text)) << "bold letters take more room";
    EXPECT_EQ (emboldened->getStringWidth (" "), regular->getStringWidth (" ")) << "a blank has nothing to thicken";
}
