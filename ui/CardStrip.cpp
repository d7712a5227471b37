/*
 * Lays out a horizontal row of effect cards inside a viewport and lets one card be dragged to a
 * new place. rebuild matches the card count to the slots and gives each card its slot and index.
 * layoutCards puts the cards at their resting positions, with the dragged card inserted at
 * dropIndex and the others sliding there by animation. dragTo moves the dragged card with the
 * pointer and auto-scrolls the viewport, and a timer repeats the scrolling while the pointer rests
 * at an edge. endDrag clears the drag and stops the timer.
 */
#include "ui/CardStrip.h"

#include "look/Palette.h"
#include "ui/SlotView.h"

#include <cmath>

CardStrip::~CardStrip()
{
    // A slide still running would move a card that is about to go.
    auto& animator = juce::Desktop::getInstance().getAnimator();

    for (auto* card : cards)
        animator.cancelAnimation (card, false);
}

//==============================================================================
juce::Rectangle<int> CardStrip::restingBounds (int position, int stripHeight)
{
    // Position n starts at firstCardX + n × cardPitch; the height is the strip's less 8, but never
    // below minHeight.
    return { firstCardX + cardPitch * position, cardTop, cardWidth, juce::jmax (minHeight, stripHeight - 8) };
}

int CardStrip::dropIndexFor (int x, int numCards)
{
    // A card exactly half a pitch away stays on the even side, as the default rounding does.
    const auto nearest = (int) std::nearbyint ((double) (x - firstCardX) / cardPitch);
    // Clamped into 0..numCards-1, with 0 also for no cards, so a pointer left of the first card
    // targets 0.
    return juce::jlimit (0, juce::jmax (0, numCards - 1), nearest);
}

juce::Point<int> CardStrip::sizeFor (int numCards, int viewportWidth, int viewportHeight, int scrollBarThickness)
{
    const auto gap = cardPitch - cardWidth;
    // Margins of firstCardX on both sides, the cards, and one gap fewer than cards; never narrower
    // than the viewport, so a short row still fills it.
    const auto content = 2 * firstCardX + cardWidth * numCards + gap * juce::jmax (0, numCards - 1);
    // Leaves the scroll bar's thickness and 2 more pixels below the cards.
    return { juce::jmax (viewportWidth, content), juce::jmax (minHeight, viewportHeight - scrollBarThickness - 2) };
}

void CardStrip::scrollToShow (const EffectCard& card)
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();

    if (viewport == nullptr)
        return;

    const auto area = card.getBounds();
    const auto view = viewport->getViewArea();

    // Scrolls just far enough that the card sits firstCardX inside the visible edge it crossed.
    if (area.getX() < view.getX())
        viewport->setViewPosition (area.getX() - firstCardX, view.getY());
    else if (area.getRight() > view.getRight())
        viewport->setViewPosition (area.getRight() + firstCardX - view.getWidth(), view.getY());
}

//==============================================================================
EffectCard* CardStrip::addCard()
{
    auto* card = cards.add (new EffectCard());
    addAndMakeVisible (card);

    // A card that takes keyboard focus is scrolled into view.
    card->onFocusEntered = [this, card] { scrollToShow (*card); };

    // The callbacks read the card's index when they fire, so a reused card needs no rewiring.
    card->enableSwitch.onClick = [this, card]
    {
        if (onToggle)
            onToggle (card->index, card->enableSwitch.getToggleState());
    };

    card->openButton.onClick = [this, card]
    {
        if (onOpen)
            onOpen (card->index);
    };

    card->menuButton.onClick = [this, card]
    {
        if (onMenu)
            onMenu (card->index, &card->menuButton);
    };

    return card;
}

void CardStrip::rebuild (const std::vector<std::shared_ptr<PluginSlot>>& slots)
{
    // Ends any drag first, since the dragged card may be removed or given another slot below.
    endDrag();

    while (cards.size() > (int) slots.size())
    {
        // Each slide is stopped before its card is deleted.
        juce::Desktop::getInstance().getAnimator().cancelAnimation (cards.getLast(), false);
        cards.removeLast();
    }

    while (cards.size() < (int) slots.size())
        addCard();

    for (int i = 0; i < cards.size(); ++i)
    {
        auto* card = cards[i];
        card->dragging = false;
        card->slot = slots[(size_t) i];
        card->index = i;
        card->enableSwitch.setToggleState (card->slot != nullptr && SlotView::isApplied (*card->slot),
                                           juce::dontSendNotification);
        // On a slot whose plug-in is missing the switch would change the stored state with
        // nothing to hear: it stays off until the plug-in is back.
        card->enableSwitch.setEnabled (card->slot != nullptr && SlotView::isLoaded (*card->slot));
        card->repaint();
    }

    // Without animation, so rebuilt cards appear at their places at once.
    layoutCards (false);
    repaint();
}

void CardStrip::layoutCards (bool animate)
{
    juce::Array<EffectCard*> order;

    for (auto* card : cards)
        if (card != draggedCard)
            order.add (card);

    // The dragged card takes the gap at dropIndex among the others, clamped to the list's ends.
    if (draggedCard != nullptr)
        order.insert (juce::jlimit (0, order.size(), dropIndex), draggedCard);

    auto& animator = juce::Desktop::getInstance().getAnimator();

    for (int j = 0; j < order.size(); ++j)
    {
        auto* card = order[j];
        const auto target = restingBounds (j, getHeight());

        // The dragged card is only resized: moveDraggedCard sets its x from the pointer.
        if (card == draggedCard)
            card->setSize (target.getWidth(), target.getHeight());
        else if (animate)
            animator.animateComponent (card, target, 1.0f, 120, false, 1.0, 1.0);
        else
        {
            // Stopping a running slide keeps it from carrying the card away from the bounds just
            // set.
            animator.cancelAnimation (card, false);
            card->setBounds (target);
        }
    }
}

void CardStrip::resized()
{
    layoutCards (false);
}

//==============================================================================
void CardStrip::dragTo (juce::Point<float> screenPosition)
{
    dragPointer = screenPosition;
    moveDraggedCard();

    // While the timer runs it does the scrolling, so a moving pointer scrolls no faster.
    if (! isTimerRunning())
        scrollStep();
}

void CardStrip::endDrag()
{
    draggedCard = nullptr;
    stopTimer();
}

void CardStrip::moveDraggedCard()
{
    if (draggedCard == nullptr)
        return;

    const auto inStrip = getLocalPoint (nullptr, dragPointer).roundToInt();
    // grabOffsetX keeps the grabbed point under the pointer; x is kept within the strip, so the
    // card cannot be dragged past either end.
    const auto x = juce::jlimit (0, juce::jmax (0, getWidth() - cardWidth), inStrip.x - grabOffsetX);
    draggedCard->setTopLeftPosition (x, draggedCard->getY());

    const auto target = dropIndexFor (x, cards.size());

    // Relayout happens only when the target changes, so small moves do not restart the slides.
    if (target != dropIndex)
    {
        dropIndex = target;
        layoutCards (true);
    }
}

void CardStrip::scrollStep()
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();

    if (draggedCard == nullptr || viewport == nullptr)
    {
        stopTimer();
        return;
    }

    const auto inViewport = viewport->getLocalPoint (nullptr, dragPointer).roundToInt();

    // When autoScroll does not scroll (pointer away from the edges, or nothing to scroll) the
    // timer stops and the card stays put.
    if (! viewport->autoScroll (inViewport.x, inViewport.y, autoScrollBorder, autoScrollMaxStep))
    {
        stopTimer();
        return;
    }

    // The strip moved under the resting pointer: the card stays with the pointer.
    moveDraggedCard();

    if (! isTimerRunning())
        startTimer (autoScrollIntervalMs);
}

void CardStrip::timerCallback()
{
    scrollStep();
}

void CardStrip::paint (juce::Graphics& g)
{
    // The arrows stay where the cards rest, also while the cards slide.
    const auto cy = (float) getHeight() / 2.0f;
    g.setColour (Palette::accentLight);

    for (int i = 1; i < cards.size(); ++i)
    {
        // a is the right edge of card i-1, so each of the cards-1 arrows fills the gap from a + 6
        // to its tip at a + 28.
        const auto a = (float) (firstCardX + cardWidth + cardPitch * (i - 1));
        g.drawLine (a + 6.0f, cy, a + 27.0f, cy, 1.6f);

        juce::Path head;
        head.addTriangle (a + 28.0f, cy, a + 21.0f, cy - 4.5f, a + 21.0f, cy + 4.5f);
        g.fillPath (head);
    }
}
