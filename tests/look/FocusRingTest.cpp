// Which control has the keyboard focus shows on every kind of control, in the palette's
// colours and at every interface scale.

#include "support/LookTestSupport.h"

#include "app/OwnDisplay.h"

#include "look/FocusListBox.h"
#include "look/IconButton.h"
#include "look/NavButton.h"
#include "look/Palette.h"

using namespace ui_testing;

namespace
{
/** Before anything reaches the display: the windows of these tests need the framework's X
    error handlers.
*/
struct StandaloneFirst
{
    StandaloneFirst() { behaveAsStandaloneApplication(); }
};

// Base classes are constructed in the order listed, so OnOwnDisplay comes up first, then
// StandaloneFirst switches to standalone behaviour, then WithLookAndFeel. All three are in place
// before a test body makes any window.
struct FocusRing : public OnOwnDisplay, public StandaloneFirst, public WithLookAndFeel {};

/** A control in a window of its own on the display, where it can get the keyboard focus. */
struct FocusHost
{
    // The window takes the control's current size, so callers must size the control before hosting
    // it. The control stays owned by the caller; the window only parents it.
    explicit FocusHost (juce::Component& c) : control (c)
    {
        window.setSize (control.getWidth(), control.getHeight());
        window.addAndMakeVisible (control);
        // Flags 0 give the window a native peer with no title bar or other style. A window needs
        // one before the window system can give it the keyboard focus.
        window.addToDesktop (0);
        window.setVisible (true);
    }

    // Detaches the control before the window member is destroyed. The caller's unique_ptr,
    // declared before the host, still owns the control and outlives it.
    ~FocusHost()
    {
        window.removeChildComponent (&control);
    }

    // Fails early when the window system won't focus the window. Otherwise it asks for focus and
    // passes the false flag to hasKeyboardFocus, so the check counts only the control itself, not
    // a child of it.
    bool focus()
    {
        if (! giveWindowTheFocus (window))
            return false;

        control.grabKeyboardFocus();
        return control.hasKeyboardFocus (false);
    }

    juce::Component& control;
    juce::Component window;
};

/** The control painted at an interface scale on the window colour. */
juce::Image paintAt (juce::Component& c, float scale)
{
    // Size is rounded per side, e.g. a 120 by 30 button at scale 1.3 gives a 156 by 39 image,
    // cleared to transparent before the fill.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.fillAll (Palette::window);
    // The fill above ignores the transform. Only the control's own painting is scaled, so scale 2
    // doubles every drawn pixel of it.
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, true);
    return image;
}

int pixelsNear (const juce::Image& image, juce::Colour colour)
{
    // Counts pixels within a tolerance of 24 of the colour, as all pixels minus those farther off.
    // The 156 by 39 image has 6084 in all.
    return image.getWidth() * image.getHeight() - countPixelsOtherThan (image, colour, {}, 24);
}

struct Kind
{
    const char* what;
    // Builds a new control each time, so every kind starts unfocused and unhosted.
    std::function<std::unique_ptr<juce::Component>()> make;
};

template <typename Control>
std::unique_ptr<juce::Component> sized (std::unique_ptr<Control> c, int w, int h)
{
    c->setSize (w, h);
    return c;
}

std::unique_ptr<juce::Component> textButton (juce::Colour colour, bool on)
{
    auto b = std::make_unique<juce::TextButton> ("OK");
    b->setColour (juce::TextButton::buttonColourId, colour);
    // Only the toggled case lets a click flip the state; the initial state is set without
    // notifying listeners.
    b->setClickingTogglesState (on);
    b->setToggleState (on, juce::dontSendNotification);
    return sized (std::move (b), 120, 30);
}

std::unique_ptr<juce::Component> toggle (bool isSwitch, bool on, bool danger, int w, int h)
{
    auto b = std::make_unique<juce::ToggleButton> ("Monitor");
    // The switch and danger forms are picked by flags stored in the component's properties, not by
    // a different class.
    b->getProperties().set ("switch", isSwitch);
    b->getProperties().set ("danger", danger);
    b->setToggleState (on, juce::dontSendNotification);
    return sized (std::move (b), w, h);
}

std::unique_ptr<juce::Component> iconButton (bool filled)
{
    auto b = std::make_unique<IconButton> ("Plus", Glyph::plus);
    b->filled = filled;
    return sized (std::move (b), 30, 30);
}

std::unique_ptr<juce::Component> navButton (bool selected)
{
    auto b = std::make_unique<NavButton> (juce::String::fromUTF8 ("プリセット"), Glyph::stackedPages);
    b->setToggleState (selected, juce::dontSendNotification);
    return sized (std::move (b), 220, 46);
}

std::unique_ptr<juce::Component> textEditor (bool readOnly)
{
    auto e = std::make_unique<juce::TextEditor>();
    e->setText ("Talk");
    e->setReadOnly (readOnly);
    return sized (std::move (e), 200, 30);
}
}

TEST_F (FocusRing, EveryKindOfControlShowsTheFocusInThePalettesColourAtEveryScale)
{
    const std::vector<Kind> kinds {
        { "a text button", [] { return textButton (Palette::widget, false); } },
        { "a button in the accent colour", [] { return textButton (Palette::accent, false); } },
        { "a toggle button that is on", [] { return textButton (Palette::widget, true); } },
        { "a switch that is off", [] { return toggle (true, false, false, 60, 30); } },
        { "a switch that is on", [] { return toggle (true, true, false, 60, 30); } },
        { "a danger switch that is on", [] { return toggle (true, true, true, 60, 30); } },
        // The effect cards' switch has no room around its track.
        { "a card's switch", [] { return toggle (true, true, false, 44, 24); } },
        { "a plain toggle button", [] { return toggle (false, true, false, 120, 30); } },
        { "a combo box", []
          {
              auto box = std::make_unique<juce::ComboBox>();
              box->addItem ("480", 1);
              box->setSelectedId (1);
              return sized (std::move (box), 200, 30);
          } },
        { "a slider", []
          {
              auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
              slider->setRange (-24.0, 24.0);
              // Set so that grabKeyboardFocus in FocusHost can land on the slider.
              slider->setWantsKeyboardFocus (true);
              return sized (std::move (slider), 200, 26);
          } },
        { "a text editor", [] { return textEditor (false); } },
        { "a read-only text", [] { return textEditor (true); } },
        { "a flat icon button", [] { return iconButton (false); } },
        { "a filled icon button", [] { return iconButton (true); } },
        { "a navigation button", [] { return navButton (false); } },
        { "the navigation button of the page shown", [] { return navButton (true); } },
        { "a list", [] { return sized (std::make_unique<FocusListBox>(), 200, 100); } },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.what);
        auto control = kind.make();
        FocusHost host (*control);
        const std::vector<float> scales { 0.8f, 1.0f, 1.3f, 2.0f };
        std::vector<juce::Image> unfocused;

        // The unfocused images are the baseline for each scale. Some controls already use the
        // focus colour unfocused, such as the navigation button of the page shown.
        for (auto scale : scales)
            unfocused.push_back (paintAt (*control, scale));

        // An ASSERT here ends the whole test, not just this kind, since a control that can't be
        // focused shows no ring.
        ASSERT_TRUE (host.focus()) << "the window system gives the window the focus";

        for (size_t i = 0; i < scales.size(); ++i)
        {
            SCOPED_TRACE (scales[i]);
            const auto focused = paintAt (*control, scales[i]);
            // Only pixels the focus added are counted. Required counts truncate to int: 40 at
            // scale 0.8, 50 at 1.0, 65 at 1.3 and 100 at 2.0.
            const auto ring = pixelsNear (focused, Palette::accentLight) - pixelsNear (unfocused[i], Palette::accentLight);

            // At least a ring two pixels wide around a small control: the slider's thumb.
            EXPECT_GE (ring, (int) (50.0f * scales[i]))
                << "pixels of the focus colour: " << pixelsNear (focused, Palette::accentLight);
        }

        // The result is compared with unfocused[1], the image at scale 1.0, so it must be painted
        // at 1.0 too.
        control->giveAwayKeyboardFocus();
        const auto after = paintAt (*control, 1.0f);
        EXPECT_EQ (pixelsNear (after, Palette::accentLight), pixelsNear (unfocused[1], Palette::accentLight))
            << "the ring goes with the focus";
    }
}

TEST_F (FocusRing, TheRingStandsApartAndLeavesTheControlsOwnMarks)
{
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<juce::Component>()> make;
        juce::Point<int> at;
        juce::Colour expected;
    };

    // Each case probes one pixel in control coordinates. Painting at scale 1 maps them straight to
    // image pixels.
    const std::vector<Case> cases {
        // A light blue edge on the blue face alone would hardly show: a dark line parts them.
        { "the ring at a blue button's edge", [] { return textButton (Palette::accent, false); }, { 0, 15 }, Palette::accentLight },
        { "the line inside it", [] { return textButton (Palette::accent, false); }, { 2, 15 }, Palette::window },
        { "the face", [] { return textButton (Palette::accent, false); }, { 6, 15 }, Palette::accent },
        { "the knob of a switch that is on", [] { return toggle (true, true, false, 60, 30); }, { 29, 15 }, juce::Colours::white },
        { "the knob of a switch that is off", [] { return toggle (true, false, false, 60, 30); }, { 11, 15 }, Palette::textDim },
        { "the side bar of the page shown", [] { return navButton (true); }, { 12, 23 }, Palette::accentLight },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto control = c.make();
        FocusHost host (*control);
        ASSERT_TRUE (host.focus());
        // A colour distance of up to 24 allows for antialiasing at the probed pixel while still
        // telling the palette's colours apart.
        EXPECT_LE (colourDistance (paintAt (*control, 1.0f).getPixelAt (c.at.x, c.at.y), c.expected), 24);
    }
}
