/*
 * Shows audio load and dropout count as a rounded pill coloured by level. update derives text,
 * level and colour from a HealthInfo snapshot and stores them; paint draws only from those stored
 * fields. A click, or Return or space while it has the keys, calls onClick.
 */
#include "ui/HealthChip.h"

#include "look/FocusRing.h"
#include "look/Palette.h"

HealthChip::HealthChip()
    : colour (Palette::running)
{
    // Tab reaches it as any button; a click leaves the keys where they were, as before.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

void HealthChip::update (const HealthInfo& info)
{
    // cpuLoad is a fraction, so 0.456 rounds to "CPU 46%"; four spaces separate the load from the
    // dropout count.
    const auto newText = "CPU " + juce::String (juce::roundToInt (info.cpuLoad * 100.0f)) + "%    "
                       + juce::String::fromUTF8 ("音切れ ") + juce::String (info.dropoutCount);

    // Level 0 is normal, 1 warning and 2 danger, with the same thresholds as
    // HealthPanel::statusColour.
    auto newLevel = 0;
    auto newColour = Palette::running;

    if (info.cpuLoad >= 0.9f)
    {
        newLevel = 2;
        newColour = Palette::danger;
    }
    else if (info.cpuLoad >= 0.7f || (info.secondsSinceDropout >= 0.0 && info.secondsSinceDropout < 60.0))
    {
        // A dropout less than 60 seconds ago raises the warning; the default of -1 (no dropout
        // yet) does not. For example, a load of 0.75, or a dropout 30 seconds ago, gives level 1.
        newLevel = 1;
        newColour = Palette::warning;
    }

    // The colour follows from the level, so comparing text and level is enough to tell whether
    // anything visible changed.
    if (newText == text && newLevel == level)
        return;

    text = newText;
    level = newLevel;
    colour = newColour;
    setTooltip (juce::String::fromUTF8 ("音の処理の重さと、音切れの回数。押すと詳しく表示します"));
    repaint();
}

void HealthChip::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto over = isMouseOver();
    // The half-pixel inset keeps the 1-pixel outline inside the bounds, and jmax keeps the size
    // non-negative on a tiny component; a radius of half the height makes both ends round.
    const juce::Rectangle<float> pill (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    const auto radius = (h - 1.0f) / 2.0f;

    g.setColour (over ? Palette::widget.brighter (0.1f) : Palette::widget);
    g.fillRoundedRectangle (pill, radius);

    // At level 0 the outline shows hovering; at other levels it always takes the level colour.
    g.setColour (level == 0 ? (over ? Palette::accent : Palette::outline) : colour.withAlpha (0.8f));
    g.drawRoundedRectangle (pill, radius, 1.0f);

    g.setColour (colour);
    g.fillEllipse (12.5f, h / 2.0f - 4.0f, 8.0f, 8.0f);

    g.setColour (level == 0 ? Palette::textDim.brighter (0.2f) : colour);
    g.setFont (juce::Font (14.5f, level == 0 ? juce::Font::plain : juce::Font::bold));
    // The text starts at 28.5, clear of the 8-pixel dot at 12.5.
    g.drawText (text, juce::Rectangle<float> (28.5f, 0.0f, juce::jmax (w - 39.0f, 0.0f), h - 1.0f),
                juce::Justification::centredLeft, false);

    if (FocusRing::shows (*this))
        FocusRing::draw (g, getLocalBounds().toFloat(), h / 2.0f);
}

void HealthChip::mouseUp (const juce::MouseEvent& e)
{
    // mouseWasClicked leaves out presses that turned into drags.
    if (e.mouseWasClicked() && onClick)
        onClick();
}

void HealthChip::mouseEnter (const juce::MouseEvent&) { repaint(); }
void HealthChip::mouseExit (const juce::MouseEvent&)  { repaint(); }

bool HealthChip::keyPressed (const juce::KeyPress& key)
{
    // Other keys return false so they travel on to the parent.
    if (key != juce::KeyPress::returnKey && key != juce::KeyPress::spaceKey)
        return false;

    if (onClick)
        onClick();

    return true;
}

void HealthChip::focusGained (FocusChangeType) { repaint(); }
void HealthChip::focusLost (FocusChangeType)   { repaint(); }
