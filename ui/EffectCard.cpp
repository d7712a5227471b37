/*
 * Draws one effect card and turns presses on its body into drags that the enclosing CardStrip
 * carries out. paint reads the slot and the allOff flag, which are set from outside, while resized
 * lays the switch, editor button and menu button along a top row. A drag starts only once the
 * pointer has moved past dragThreshold; it then writes the strip's drag fields, and mouseUp either
 * reports the move through onMove or lays the cards out again.
 */
#include "ui/EffectCard.h"

#include "look/Palette.h"
#include "ui/CardStrip.h"
#include "ui/SlotView.h"

namespace
{
/** The second line of a card: the maker, else the category, else the format. */
juce::String secondLine (const PluginSlot& slot)
{
    // An unloaded slot shows the not-loaded text instead of a maker or category that may not be
    // real.
    if (! SlotView::isLoaded (slot))
        return SlotView::notLoadedText();

    const auto& d = slot.description;

    if (d.manufacturerName.isNotEmpty())
        return d.manufacturerName;

    // Category levels are joined by "|", so "Fx|Reverb" reads as "Fx / Reverb".
    if (d.category.isNotEmpty())
        return d.category.replace ("|", " / ");

    return "VST3";
}
}

EffectCard::EffectCard()
{
    enableSwitch.getProperties().set ("switch", true);
    enableSwitch.setTooltip (juce::String::fromUTF8 ("オン/オフ"));

    for (auto* child : std::initializer_list<juce::Component*> { &enableSwitch, &openButton, &menuButton })
    {
        addAndMakeVisible (child);
        child->addMouseListener (&hoverRepainter, false);
    }

    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // A press on the card's body starts a drag: the focus stays where it was rather than going
    // to the card's switch (and the strip scrolling to the card under the pointer).
    setMouseClickGrabsKeyboardFocus (false);
}

bool EffectCard::isActive() const
{
    // A card without a slot is never active, and the engine's all-off state dims even switched-on
    // cards.
    return slot != nullptr && SlotView::isApplied (*slot) && ! allOff;
}

void EffectCard::setAllOff (bool shouldBeAllOff)
{
    if (allOff != shouldBeAllOff)
    {
        allOff = shouldBeAllOff;
        repaint();
    }
}

void EffectCard::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    // Inset one pixel on each side; the clamp gives a card under 2 pixels wide or high an empty
    // rectangle rather than a negative one.
    const juce::Rectangle<float> r (1.0f, 1.0f, (float) juce::jmax (0, w - 2), (float) juce::jmax (0, h - 2));
    const auto active = isActive();

    g.setColour (dragging ? Palette::widget.brighter (0.1f) : Palette::widget);
    g.fillRoundedRectangle (r, 9.0f);

    // Passing true counts the pointer over a child button as over the card too.
    const auto highlighted = dragging || isMouseOver (true);
    g.setColour (highlighted ? Palette::accent : (active ? Palette::outline.brighter (0.25f) : Palette::outline));
    g.drawRoundedRectangle (r, 9.0f, dragging ? 1.6f : 1.0f);

    // The grip: two columns of three dots.
    g.setColour (Palette::textDim.withAlpha (0.7f));

    // The dots sit at x 8 and 13, at -7, -1 and 5 pixels from the card's vertical middle.
    for (const auto left : { 8.0f, 13.0f })
        for (const auto dy : { -7.0f, -1.0f, 5.0f })
            g.fillEllipse (left, r.getY() + r.getHeight() / 2.0f + dy, 2.6f, 2.6f);

    if (slot == nullptr)
        return;

    // For a card 100 high, below is 56, the name gets 22 pixels and the second line min(18, 34) =
    // 18; at 44 high or less, neither line gets any height.
    const auto textWidth = juce::jmax (0, w - 30);
    const auto below = juce::jmax (0, h - 44);
    const auto nameHeight = juce::jmin (22, below);

    g.setColour (active ? Palette::text : Palette::textDim);
    g.setFont (juce::Font (16.5f, juce::Font::bold));
    g.drawFittedText (slot->description.name, 20, 36, textWidth, nameHeight,
                      juce::Justification::centredLeft, 1, 0.8f);

    g.setColour (Palette::textDim);
    g.setFont (juce::Font (14.5f, juce::Font::plain));
    g.drawFittedText (secondLine (*slot), 20, 36 + nameHeight, textWidth, juce::jmin (18, below - nameHeight),
                      juce::Justification::centredLeft, 1, 0.8f);
}

void EffectCard::resized()
{
    // For a card 150 wide, the 130-pixel row loses a 10-pixel gap, 44 to the switch, 22 to the
    // menu, a 2-pixel gap and 24 to the editor button, leaving 28; each jmin keeps a narrow card
    // from taking more than is left.
    auto row = juce::Rectangle<int> (0, 8, getWidth(), juce::jmin (24, juce::jmax (0, getHeight() - 16)))
                   .reduced (10, 0);
    row.removeFromLeft (juce::jmin (10, row.getWidth()));
    enableSwitch.setBounds (row.removeFromLeft (juce::jmin (44, row.getWidth())));
    menuButton.setBounds (row.removeFromRight (juce::jmin (22, row.getWidth())));
    row.removeFromRight (juce::jmin (2, row.getWidth()));
    openButton.setBounds (row.removeFromRight (juce::jmin (24, row.getWidth())));
}

void EffectCard::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void EffectCard::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void EffectCard::mouseDrag (const juce::MouseEvent& e)
{
    auto* strip = findParentComponentOfClass<CardStrip>();

    // Small moves before a drag are ignored so clicks and double-clicks still reach the card; once
    // dragging, every move is followed.
    if (strip == nullptr || (! dragging && e.position.getDistanceFrom (e.mouseDownPosition) <= dragThreshold))
        return;

    if (! dragging)
    {
        strip->draggedCard = this;
        // Both indexes start at the card's own place, so a release without passing another card
        // counts as no move.
        strip->dragFromIndex = strip->dropIndex = strip->cards.indexOf (this);
        strip->grabOffsetX = juce::roundToInt (e.mouseDownPosition.x);
        dragging = true;
        toFront (false);
    }

    if (strip->draggedCard == this)
        strip->dragTo (localPointToGlobal (e.position));
}

void EffectCard::mouseUp (const juce::MouseEvent&)
{
    auto* strip = findParentComponentOfClass<CardStrip>();

    if (! dragging || strip == nullptr || strip->draggedCard != this)
        return;

    dragging = false;
    strip->endDrag();
    repaint();

    // The move rebuilds the strip, so it is the last thing done here.
    if (strip->dragFromIndex != strip->dropIndex && strip->onMove)
        strip->onMove (strip->dragFromIndex, strip->dropIndex);
    else
        strip->layoutCards (true);
}

void EffectCard::mouseDoubleClick (const juce::MouseEvent&)
{
    // A double-click on the body acts as the editor button.
    openButton.triggerClick();
}

void EffectCard::focusOfChildComponentChanged (FocusChangeType)
{
    if (hasKeyboardFocus (true) && onFocusEntered != nullptr)
        onFocusEntered();
}
