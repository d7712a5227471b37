#pragma once

#include "ui/EffectCard.h"

#include <functional>
#include <vector>

/** The row of effect cards inside the dashboard's viewport, one card per slot of the chain in
    processing order, joined by arrows. Cards can be dragged to another place; while one is
    dragged the others slide aside to show where it would land.

    The strip only reports what the user did through its four callbacks; the owner changes the
    chain and calls rebuild.
*/
class CardStrip : public juce::Component,
                  private juce::Timer
{
public:
    CardStrip() = default;
    ~CardStrip() override;

    /** Makes the cards match the chain, reusing the cards there are. */
    void rebuild (const std::vector<std::shared_ptr<PluginSlot>>& slots);

    /** Puts every card in its place; with animate the cards slide there. */
    void layoutCards (bool animate);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Moves the dragged card to follow the pointer, at a point of the screen, and scrolls the
        enclosing viewport while the pointer is near its edge. The framework sends no drag
        events while the pointer rests, so the scrolling goes on from a timer of its own, which
        runs only while the pointer sits at an edge that can still scroll.
    */
    void dragTo (juce::Point<float> screenPosition);

    /** Ends the drag's bookkeeping: no card is dragged any more and the scrolling stops. */
    void endDrag();

    //==============================================================================
    static constexpr int cardWidth = 196;
    static constexpr int cardPitch = 230;
    static constexpr int firstCardX = 12;
    static constexpr int cardTop = 4;
    static constexpr int minHeight = 60;

    /** How near the viewport's edge a dragged card's pointer scrolls it, and how far one step goes. */
    static constexpr int autoScrollBorder = 30;
    static constexpr int autoScrollMaxStep = 12;
    /** How often the scrolling steps while the pointer rests at the edge. */
    static constexpr int autoScrollIntervalMs = 20;

    /** Where the card at a position rests in a strip of the given height. */
    static juce::Rectangle<int> restingBounds (int position, int stripHeight);

    /** The position a dragged card whose left edge is at x would land at. */
    static int dropIndexFor (int x, int numCards);

    /** The strip's size for a number of cards in a viewport of the given size. */
    static juce::Point<int> sizeFor (int numCards, int viewportWidth, int viewportHeight, int scrollBarThickness);

    //==============================================================================
    std::function<void (int from, int to)> onMove;
    std::function<void (int index, bool on)> onToggle;
    std::function<void (int index)> onOpen;
    std::function<void (int index, juce::Component* anchor)> onMenu;

    juce::OwnedArray<EffectCard> cards;
    EffectCard* draggedCard = nullptr;
    int dragFromIndex = -1;
    int dropIndex = -1;
    int grabOffsetX = 0;

private:
    EffectCard* addCard();
    /** Scrolls the viewport the strip is shown in until the whole card shows: Tab reaches the
        cards' controls one after the other, out of sight as well.
    */
    void scrollToShow (const EffectCard& card);
    void moveDraggedCard();
    void scrollStep();
    void timerCallback() override;

    juce::Point<float> dragPointer;   // on the screen, where the last drag event had it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CardStrip)
};
