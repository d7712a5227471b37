/*
 * Builds the program's LookAndFeel_V4. The constructor maps the palette onto the base colour
 * scheme and onto the colour IDs of the framework's components, and installs the platform UI
 * typeface. The overrides draw buttons, switches, sliders, combo boxes, editors and call-out
 * boxes, and add the focus ring wherever FocusRing::shows accepts the control. Font sizes follow
 * the control's height up to a cap. Message boxes are built as AlertBox windows with the base
 * look's buttons, shortcuts and margins. boldTypeface is set only in the constructor and read by
 * getTypefaceForFont.
 */
#include "look/KelvaneLookAndFeel.h"

#include "look/AlertBox.h"
#include "look/FocusRing.h"
#include "look/HalfPixel.h"
#include "look/Palette.h"
#include "platform/PlatformFonts.h"

namespace
{
// The nine slots follow ColourScheme's order: window background, widget background, menu
// background, outline, default text, default fill, highlighted text, highlighted fill, menu text.
// Anything the constructor does not set by ID falls back to these.
juce::LookAndFeel_V4::ColourScheme paletteScheme()
{
    return { Palette::window, Palette::card, Palette::card, Palette::outline, Palette::text,
             Palette::accent, Palette::text, Palette::accent, Palette::text };
}

// A component that never set the property counts as false, so only components that set it to true
// get the variant.
bool hasProperty (const juce::Component& c, const char* name)
{
    return (bool) c.getProperties().getWithDefault (name, false);
}
}

KelvaneLookAndFeel::KelvaneLookAndFeel()
    : juce::LookAndFeel_V4 (paletteScheme())
{
    // The family name is set even when no typeface object comes back, so the default sans-serif
    // name still resolves to the UI family.
    setDefaultSansSerifTypefaceName (PlatformFonts::uiFamily());

    // Only when the platform returns a typeface is it installed and the bold one loaded. Otherwise
    // boldTypeface stays null, and getTypefaceForFont hands every font to the base.
    if (auto typeface = PlatformFonts::uiTypeface())
    {
        setDefaultSansSerifTypeface (typeface);
        boldTypeface = PlatformFonts::uiTypeface (true);
    }

    const auto clear = juce::Colours::transparentBlack;

    // These IDs are looked up through findColour, so a colour set on a component itself still
    // overrides the value set here.
    setColour (juce::ResizableWindow::backgroundColourId, Palette::window);
    setColour (juce::DocumentWindow::textColourId, Palette::text);

    setColour (juce::Label::textColourId, Palette::text);
    // Transparent label backgrounds and outlines let the parent's surface show through unless the
    // label is being edited.
    setColour (juce::Label::backgroundColourId, clear);
    setColour (juce::Label::outlineColourId, clear);
    setColour (juce::Label::textWhenEditingColourId, Palette::text);
    setColour (juce::Label::backgroundWhenEditingColourId, Palette::valueBox);
    setColour (juce::Label::outlineWhenEditingColourId, Palette::accent);

    setColour (juce::TextButton::buttonColourId, Palette::widget);
    setColour (juce::TextButton::buttonOnColourId, Palette::accent);
    setColour (juce::TextButton::textColourOffId, Palette::text);
    setColour (juce::TextButton::textColourOnId, Palette::text);

    setColour (juce::ToggleButton::textColourId, Palette::text);
    setColour (juce::ToggleButton::tickColourId, Palette::accentLight);
    setColour (juce::ToggleButton::tickDisabledColourId, Palette::textDim);

    setColour (juce::ComboBox::backgroundColourId, Palette::valueBox);
    setColour (juce::ComboBox::textColourId, Palette::text);
    setColour (juce::ComboBox::outlineColourId, Palette::outline);
    setColour (juce::ComboBox::arrowColourId, Palette::text);
    setColour (juce::ComboBox::buttonColourId, Palette::valueBox);
    setColour (juce::ComboBox::focusedOutlineColourId, Palette::accent);

    setColour (juce::PopupMenu::backgroundColourId, Palette::card);
    setColour (juce::PopupMenu::textColourId, Palette::text);
    setColour (juce::PopupMenu::headerTextColourId, Palette::textDim);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accent);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::text);

    setColour (juce::Slider::backgroundColourId, Palette::outline);
    setColour (juce::Slider::trackColourId, Palette::accent);
    setColour (juce::Slider::thumbColourId, Palette::text);
    setColour (juce::Slider::rotarySliderFillColourId, Palette::accent);
    setColour (juce::Slider::rotarySliderOutlineColourId, Palette::outline);
    setColour (juce::Slider::textBoxTextColourId, Palette::text);
    setColour (juce::Slider::textBoxBackgroundColourId, Palette::valueBox);
    setColour (juce::Slider::textBoxOutlineColourId, Palette::outline);
    // Half alpha lets selected text show through its highlight; the same holds for the text editor
    // below.
    setColour (juce::Slider::textBoxHighlightColourId, Palette::accent.withAlpha (0.5f));

    setColour (juce::TextEditor::backgroundColourId, Palette::valueBox);
    setColour (juce::TextEditor::textColourId, Palette::text);
    setColour (juce::TextEditor::outlineColourId, Palette::outline);
    setColour (juce::TextEditor::focusedOutlineColourId, Palette::accent);
    setColour (juce::TextEditor::highlightColourId, Palette::accent.withAlpha (0.5f));

    setColour (juce::ListBox::backgroundColourId, Palette::card);
    setColour (juce::ListBox::outlineColourId, Palette::outline);
    setColour (juce::ListBox::textColourId, Palette::text);

    setColour (juce::ScrollBar::thumbColourId, Palette::outline.brighter (0.5f));
    setColour (juce::ScrollBar::trackColourId, clear);

    setColour (juce::AlertWindow::backgroundColourId, Palette::card);
    setColour (juce::AlertWindow::textColourId, Palette::text);
    setColour (juce::AlertWindow::outlineColourId, Palette::outline);

    setColour (juce::GroupComponent::textColourId, Palette::text);
    setColour (juce::GroupComponent::outlineColourId, Palette::outline);

    setColour (juce::TreeView::backgroundColourId, Palette::card);
    setColour (juce::TreeView::linesColourId, Palette::outline);
    setColour (juce::TreeView::selectedItemBackgroundColourId, Palette::accent.withAlpha (0.4f));

    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, Palette::valueBox);
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, Palette::text);
    setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId, Palette::valueBox);
    setColour (juce::FileBrowserComponent::filenameBoxTextColourId, Palette::text);

    setColour (juce::DirectoryContentsDisplayComponent::textColourId, Palette::text);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, Palette::accent.withAlpha (0.4f));

    setColour (juce::CaretComponent::caretColourId, Palette::accentLight);

    setColour (juce::TooltipWindow::backgroundColourId, Palette::widget);
    setColour (juce::TooltipWindow::textColourId, Palette::text);
    setColour (juce::TooltipWindow::outlineColourId, Palette::outline);

    setColour (juce::ProgressBar::foregroundColourId, Palette::accent);
    setColour (juce::ProgressBar::backgroundColourId, Palette::outline);
}

void KelvaneLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                               const juce::Colour& background, bool highlighted, bool down)
{
    // Every branch draws on this inset, so a 1-pixel outline stays fully inside the button.
    const auto r = insideHalfPixel (button.getLocalBounds().toFloat());

    // A button that cannot be pressed is drawn as a plain one at rest, whatever its own colour:
    // a primary button kept in the accent would look as if it could be pressed. The framework
    // dims its text.
    if (! button.isEnabled())
    {
        g.setColour (Palette::widget);
        g.fillRoundedRectangle (r, 6.0f);
        g.setColour (Palette::outline);
        g.drawRoundedRectangle (r, 6.0f, 1.0f);
        return;
    }

    // Pressed darkens by 20% and hover brightens by 12%; when both hold, pressed wins.
    const auto fill = down ? background.darker (0.2f)
                           : (highlighted ? background.brighter (0.12f) : background);

    g.setColour (fill);
    g.fillRoundedRectangle (r, 6.0f);

    // A button in the accent colour is its own outline.
    if (background != Palette::accent)
    {
        // Only buttons in another colour get an outline, and hover turns it to the accent.
        g.setColour (highlighted ? Palette::accent : Palette::outline);
        g.drawRoundedRectangle (r, 6.0f, 1.0f);
    }

    // The ring uses the full bounds, not the inset, and comes after the outline so it lies on top.
    if (FocusRing::shows (button))
        FocusRing::draw (g, button.getLocalBounds().toFloat(), 6.0f);
}

juce::Font KelvaneLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // 55% of the height, capped at 15: a 24-pixel button gets 13.2, and any button 28 or more high
    // gets 15.
    return juce::Font (juce::jmin ((float) buttonHeight * 0.55f, 15.0f), juce::Font::plain);
}

void KelvaneLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                           bool highlighted, bool down)
{
    // Without the "switch" property, the base look draws its tick box and label.
    if (! hasProperty (button, "switch"))
    {
        juce::LookAndFeel_V4::drawToggleButton (g, button, highlighted, down);

        // Around the tick box, where the framework puts it.
        if (FocusRing::shows (button))
        {
            // Example: a button 24 high gives min(15, 18) × 1.1 = 16.5, a square at x 4 and y
            // 3.75.
            const auto tickWidth = juce::jmin (15.0f, (float) button.getHeight() * 0.75f) * 1.1f;
            const juce::Rectangle<float> tickBox (4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth);
            // Growing the box and its 4-pixel corner radius by the same depth keeps the ring
            // parallel to the box.
            FocusRing::draw (g, tickBox.expanded (FocusRing::depth), 4.0f + FocusRing::depth);
        }

        return;
    }

    // The switch is fixed in pixels from the left edge. The 38 by 20 track starts 1 pixel in and
    // is centred vertically. The 14-pixel knob sits 3 pixels inside the track at either end: off
    // at x + 4, on at x + 22, ending at x + 36 against the track end at x + 39.
    const auto bounds = button.getLocalBounds();
    const auto x = (float) bounds.getX();
    const auto cy = (float) bounds.getY() + (float) bounds.getHeight() / 2.0f;
    const juce::Rectangle<float> track (x + 1.0f, cy - 10.0f, 38.0f, 20.0f);
    juce::Point<float> knob;
    juce::Colour knobColour;

    if (button.getToggleState())
    {
        // In the on state, the "danger" property picks Palette::danger over the accent.
        g.setColour (hasProperty (button, "danger") ? Palette::danger : Palette::accent);
        g.fillRoundedRectangle (track, 10.0f);
        knobColour = juce::Colours::white;
        knob = { x + 22.0f, cy - 7.0f };
    }
    else
    {
        g.setColour (Palette::outline.brighter (0.15f));
        g.fillRoundedRectangle (track, 10.0f);

        // Only the off state gets a hover outline, since the on track is already coloured.
        if (highlighted)
        {
            g.setColour (Palette::accent.withAlpha (0.6f));
            g.drawRoundedRectangle (track, 10.0f, 1.0f);
        }

        knobColour = Palette::textDim;
        knob = { x + 4.0f, cy - 7.0f };
    }

    // Along the track, under the knob.
    if (FocusRing::shows (button))
        FocusRing::draw (g, track, 10.0f);

    g.setColour (knobColour);
    g.fillEllipse (knob.x, knob.y, 14.0f, 14.0f);

    // The label starts at 49, 10 pixels past the track's right end. It takes up to two lines, and
    // jmax keeps its width non-negative on a narrow button.
    if (button.getButtonText().isNotEmpty())
    {
        g.setColour (button.isEnabled() ? Palette::text : Palette::textDim);
        g.setFont (juce::Font (16.0f, juce::Font::plain));
        const auto labelX = bounds.getX() + 49;
        g.drawFittedText (button.getButtonText(),
                          labelX, 0, juce::jmax (0, bounds.getRight() - labelX), bounds.getHeight(),
                          juce::Justification::centredLeft, 2, 0.0f);
    }
}

void KelvaneLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float minSliderPos, float maxSliderPos,
                                           juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // The base look draws the track and thumb; this override only adds the ring.
    juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);

    if (! FocusRing::shows (slider))
        return;

    // Around the one thumb the keys move, where the framework draws it; a slider of another
    // kind has the ring along its edge.
    const auto oneThumb = style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical;

    if (! oneThumb)
    {
        FocusRing::draw (g, slider.getLocalBounds().toFloat(), 6.0f);
        return;
    }

    // sliderPos is the thumb's pixel position along the slider's axis; the other coordinate is the
    // middle of the given area.
    const auto centre = slider.isHorizontal() ? juce::Point<float> (sliderPos, (float) y + (float) height * 0.5f)
                                              : juce::Point<float> ((float) x + (float) width * 0.5f, sliderPos);
    const auto thumb = (float) getSliderThumbRadius (slider);
    // The square is centred on the thumb and expanded by FocusRing::depth; a corner radius of half
    // its width makes the ring a circle.
    const auto ring = juce::Rectangle<float> (thumb, thumb).withCentre (centre).expanded (FocusRing::depth);
    FocusRing::draw (g, ring, ring.getWidth() * 0.5f);
}

juce::Font KelvaneLookAndFeel::getPopupMenuFont()
{
    // Menu text is a fixed 16, whatever the item height.
    return juce::Font (16.0f, juce::Font::plain);
}

void KelvaneLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                       int, int, int, int, juce::ComboBox& box)
{
    // Half a pixel in on every side keeps the 1-pixel outline inside the box.
    const juce::Rectangle<float> r (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (r, 6.0f);

    // Passing true counts a child as well, such as the box's editable label. A disabled box never
    // shows focus, though hover still turns the outline to the accent.
    const auto focused = box.isEnabled() && box.hasKeyboardFocus (true);
    const auto active = focused || box.isMouseOverOrDragging (true);
    g.setColour (active ? Palette::accent : Palette::outline);
    g.drawRoundedRectangle (r, 6.0f, 1.0f);

    // The ring follows the full bounds, outside the inset outline.
    if (focused)
        FocusRing::draw (g, juce::Rectangle<float> ((float) width, (float) height), 6.0f);

    const auto w = (float) width;
    const auto midY = (float) height / 2.0f;
    juce::Path chevron;
    // The chevron is a V 10 wide and 5 tall. It spans from 25 to 15 pixels before the right edge,
    // inside the 26 pixels that positionComboBoxText leaves free of text.
    chevron.startNewSubPath (w - 25.0f, midY - 2.5f);
    chevron.lineTo (w - 20.0f, midY + 2.5f);
    chevron.lineTo (w - 15.0f, midY - 2.5f);

    g.setColour (box.isEnabled() ? Palette::text : Palette::textDim);
    g.strokePath (chevron, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
}

juce::Font KelvaneLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // Half the height, capped at 15: a 24-pixel box gets 12.
    return juce::Font (juce::jmin ((float) box.getHeight() * 0.5f, 15.0f), juce::Font::plain);
}

void KelvaneLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // 8 pixels in on the left, ending 26 before the right edge to clear the chevron, and 1 pixel
    // off the top and bottom so the text stays off the outline.
    label.setBounds (8, 1, box.getWidth() - 34, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::Font KelvaneLookAndFeel::getLabelFont (juce::Label& label)
{
    // This is a copy; the label's own font is not changed.
    auto font = label.getFont();

    // Only a font still at a height of 15, within 0.01 to absorb rounding, is raised to 16; any
    // other height is kept as set.
    if (std::abs (font.getHeight() - 15.0f) <= 0.01f)
        font.setHeight (16.0f);

    return font;
}

void KelvaneLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The framework marks the focus of an editable editor outside a message box only; a
    // read-only text takes the keys as well (they scroll it), and so does a message box's field.
    if (! FocusRing::shows (editor))
    {
        // Without focus, the base look draws its usual outline.
        juce::LookAndFeel_V4::drawTextEditorOutline (g, width, height, editor);
        return;
    }

    // With focus, the ring alone replaces the base outline, with square corners.
    FocusRing::draw (g, juce::Rectangle<float> ((float) width, (float) height), 0.0f);
}

void KelvaneLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g,
                                                   const juce::Path& outline, juce::Image&)
{
    // A shadow: the same outline filled black at 35%, shifted 3 pixels down; the card fill drawn
    // next covers all but its lower fringe.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillPath (outline, juce::AffineTransform::translation (0.0f, 3.0f));

    g.setColour (Palette::card);
    g.fillPath (outline);

    g.setColour (Palette::outline.brighter (0.2f));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

juce::Typeface::Ptr KelvaneLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Three conditions must all hold: a bold typeface was loaded, the font is bold, and it names
    // the default sans-serif family. Bold text in any other family goes to the base.
    if (boldTypeface != nullptr && font.isBold() && font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return boldTypeface;

    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

juce::AlertWindow* KelvaneLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                          const juce::String& button1, const juce::String& button2,
                                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                                          int numButtons, juce::Component* associatedComponent)
{
    // The base look's buttons and keys; only the window's class is the program's own.
    auto* box = new AlertBox (title, message, iconType, associatedComponent);

    if (numButtons == 1)
    {
        // A lone button answers both Escape and Return and dismisses the box.
        box->addButton (button1, AlertBox::dismissed, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
    }
    else
    {
        // Each shortcut is the lower-cased first character of the button text, with no modifiers.
        const auto firstLetter = [] (const juce::String& text)
        {
            return juce::KeyPress ((int) juce::CharacterFunctions::toLowerCase (text[0]), 0, 0);
        };

        const auto shortcut1 = firstLetter (button1);
        auto shortcut2 = firstLetter (button2);

        // When both texts start with the same letter, as with "Save" and "Skip", only button1
        // keeps it, so one key never maps to two buttons.
        if (shortcut1 == shortcut2)
            shortcut2 = juce::KeyPress();

        if (numButtons == 2)
        {
            // With two buttons, Return accepts and Escape dismisses; the letters act as second
            // shortcuts.
            box->addButton (button1, AlertBox::accepted, juce::KeyPress (juce::KeyPress::returnKey), shortcut1);
            box->addButton (button2, AlertBox::dismissed, juce::KeyPress (juce::KeyPress::escapeKey), shortcut2);
        }
        else if (numButtons == 3)
        {
            // With three buttons, Return is bound to none of them; only the third answers Escape.
            // A numButtons other than 1, 2 or 3 adds no buttons.
            box->addButton (button1, AlertBox::accepted, shortcut1);
            box->addButton (button2, AlertBox::declined, shortcut2);
            box->addButton (button3, AlertBox::dismissed, juce::KeyPress (juce::KeyPress::escapeKey));
        }
    }

    // The base look's margins around the framework's layout, and where it moves the buttons to.
    constexpr int margin = 50, buttonsDown = 40;
    // The box grows by 50 in each direction around its centre, e.g. 300 by 150 becomes 350 by 200,
    // which adds 25 on every side.
    box->setBounds (box->getBounds().withSizeKeepingCentre (box->getWidth() + margin, box->getHeight() + margin));

    // Only the TextButton children move, 25 right and 40 down; the other children keep their
    // positions.
    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->setBounds (button->getBounds() + juce::Point<int> (margin / 2, buttonsDown));

    return box;
}
