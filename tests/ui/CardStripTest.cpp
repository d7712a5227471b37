// The dashboard's row of effect cards: geometry, dragging and dropping, the arrows, reuse of
// cards, the all-off look and the card menu.

#include "ChainTestSupport.h"
#include "ScanTestSupport.h"

#include "app/OwnDisplay.h"
#include "look/Palette.h"

// The suite's fixture has the strip's own name, so the tests live in a namespace of their own.
namespace card_strip_tests
{
using namespace ui_testing;
using testing_support::pumpMessages;
using R = juce::Rectangle<int>;

std::vector<std::shared_ptr<PluginSlot>> namedSlots (const juce::StringArray& names)
{
    std::vector<std::shared_ptr<PluginSlot>> slots;

    for (const auto& name : names)
        slots.push_back (namedSlot (name, "Maker", true));

    return slots;
}

/** A strip of its own for the strip's behaviour, and the main component for its handlers. */
struct CardStrip : public ChainFixture
{
    CardStrip()
    {
        strip.setSize (900, 130);
        strip.onMove = [this] (int from, int to) { moves.push_back ({ from, to }); };
    }

    ~CardStrip() override
    {
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
    }

    /** Where the card's slide ends, or where it is when it does not slide. */
    R destinationOf (EffectCard& card)
    {
        auto& animator = juce::Desktop::getInstance().getAnimator();
        return animator.isAnimating (&card) ? animator.getComponentDestination (&card) : card.getBounds();
    }

    ::CardStrip strip;
    std::vector<std::pair<int, int>> moves;
};

/** The same where a test needs the keyboard focus. */
struct CardStripFocus : public OnOwnDisplay, public CardStrip {};

/** The number of pixels of a colour (within a small tolerance) in a region of an image. */
int countPixelsOf (const juce::Image& image, juce::Colour colour, R region)
{
    const auto all = region.getWidth() * region.getHeight();
    return all - countPixelsOtherThan (image, colour, region, 24);
}

TEST_F (CardStrip, GeometryOfCardsAndStrip)
{
    struct Case { int position, stripHeight; R bounds; };

    for (const auto& c : { Case { 0, 120, R (12, 4, 196, 112) },
                           Case { 1, 120, R (242, 4, 196, 112) },
                           Case { 2, 120, R (472, 4, 196, 112) },
                           Case { 0, 68, R (12, 4, 196, 60) },
                           Case { 3, 20, R (702, 4, 196, 60) } })
        EXPECT_EQ (::CardStrip::restingBounds (c.position, c.stripHeight), c.bounds) << c.position << " " << c.stripHeight;

    struct SizeCase { int cards, viewportWidth, viewportHeight; juce::Point<int> size; };

    for (const auto& c : { SizeCase { 0, 0, 0, { 24, 60 } },
                           SizeCase { 0, 900, 130, { 900, 120 } },
                           SizeCase { 1, 100, 130, { 220, 120 } },
                           SizeCase { 3, 600, 130, { 680, 120 } },
                           SizeCase { 3, 900, 130, { 900, 120 } },
                           SizeCase { 5, 900, 40, { 1140, 60 } } })
        EXPECT_EQ (::CardStrip::sizeFor (c.cards, c.viewportWidth, c.viewportHeight, 8), c.size) << c.cards;

    // The cards and their children in a strip of three.
    strip.rebuild (namedSlots ({ "A", "B", "C" }));
    ASSERT_EQ (strip.cards.size(), 3);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (strip.cards[i]->getBounds(), R (12 + 230 * i, 4, 196, 122)) << i;

    auto& card = *strip.cards[0];
    EXPECT_EQ (card.enableSwitch.getBounds(), R (20, 8, 44, 24));
    EXPECT_EQ (card.menuButton.getBounds(), R (164, 8, 22, 24));
    EXPECT_EQ (card.openButton.getBounds(), R (138, 8, 24, 24));
    EXPECT_EQ (card.enableSwitch.getProperties()["switch"], juce::var (true));
    EXPECT_EQ (card.enableSwitch.getTooltip(), juce::String::fromUTF8 ("オン/オフ"));
    EXPECT_EQ (card.openButton.getTooltip(), juce::String::fromUTF8 ("設定（プラグイン画面）"));
    EXPECT_EQ (card.menuButton.getTooltip(), juce::String::fromUTF8 ("メニュー"));
    EXPECT_EQ (card.openButton.kind, Glyph::gear);
    EXPECT_EQ (card.menuButton.kind, Glyph::moreDots);
    EXPECT_EQ (card.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
}

TEST_F (CardStrip, DropIndexRoundsHalvesToTheEvenSideAndClamps)
{
    struct Case { int x, cards, index; };

    for (const auto& c : { Case { 12, 3, 0 },
                           Case { 127, 3, 0 },   // exactly half a pitch: stays even
                           Case { 128, 3, 1 },
                           Case { 242, 3, 1 },
                           Case { 356, 3, 1 },
                           Case { 357, 3, 2 },   // 1.5: the even neighbour is 2
                           Case { 0, 3, 0 },
                           Case { 5000, 3, 2 },
                           Case { 600, 1, 0 },
                           Case { 600, 0, 0 } })
        EXPECT_EQ (::CardStrip::dropIndexFor (c.x, c.cards), c.index) << c.x << " of " << c.cards;
}

TEST_F (CardStrip, DragStartsOnlyPastThreePixels)
{
    struct Case { int dx, dy; bool drags; };

    for (const auto& c : { Case { 3, 0, false }, Case { 2, 2, false }, Case { 0, -3, false },
                           Case { 3, 1, true }, Case { 4, 0, true }, Case { 0, -4, true } })
    {
        strip.rebuild (namedSlots ({ "A", "B" }));
        auto& card = *strip.cards[1];
        const auto press = card.getPosition() + juce::Point<int> (60, 50);
        const auto pressF = press.toFloat();
        const juce::Point<float> to ((float) (press.x + c.dx), (float) (press.y + c.dy));

        card.mouseDrag (mouseEventOn (card, to - card.getPosition().toFloat(), pressF - card.getPosition().toFloat()));

        EXPECT_EQ (card.dragging, c.drags) << c.dx << "," << c.dy;
        EXPECT_EQ (strip.draggedCard, c.drags ? &card : nullptr);

        if (c.drags)
        {
            EXPECT_EQ (strip.dragFromIndex, 1);
            EXPECT_EQ (strip.grabOffsetX, 60);
            EXPECT_EQ (strip.getIndexOfChildComponent (&card), strip.getNumChildComponents() - 1) << "in front";
        }

        card.mouseUp (mouseEventOn (card, to - card.getPosition().toFloat(), pressF - card.getPosition().toFloat()));
        EXPECT_TRUE (moves.empty());
    }
}

TEST_F (CardStrip, DraggingTheFirstCardPastHalfAPitchMovesItAndTheOthersSlideAside)
{
    strip.rebuild (namedSlots ({ "A", "B", "C" }));
    auto& first = *strip.cards[0];
    auto& second = *strip.cards[1];

    // Pressed 20 px into the card; at x = 127 the card is exactly half a pitch along.
    dragCard (first, { 32, 50 }, { 60, 100, 147 }, false);
    EXPECT_EQ (first.getX(), 127);
    EXPECT_EQ (strip.dropIndex, 0);
    EXPECT_EQ (destinationOf (second), R (242, 4, 196, 122));

    dragCard (first, { 32, 50 }, { 148 }, false);
    EXPECT_EQ (first.getX(), 128);
    EXPECT_EQ (strip.dropIndex, 1);
    EXPECT_EQ (destinationOf (second), R (12, 4, 196, 122)) << "the second card slides left";
    EXPECT_EQ (first.getY(), 4);

    dragCard (first, { 32, 50 }, { 148 });
    ASSERT_EQ (moves.size(), 1u);
    EXPECT_EQ (moves[0], std::make_pair (0, 1));
    EXPECT_FALSE (first.dragging);
    EXPECT_EQ (strip.draggedCard, nullptr);
}

TEST_F (CardStrip, DraggingBeyondTheEndsClampsAndReleasingInPlaceGlidesBack)
{
    strip.rebuild (namedSlots ({ "A", "B", "C" }));
    auto& middle = *strip.cards[1];

    dragCard (middle, { 300, 50 }, { 200, -400 }, false);
    EXPECT_EQ (middle.getX(), 0);
    EXPECT_EQ (strip.dropIndex, 0);

    dragCard (middle, { 300, 50 }, { 5000 }, false);
    EXPECT_EQ (middle.getX(), 900 - 196);
    EXPECT_EQ (strip.dropIndex, 2);

    // Back to where it came from: no move, and it glides home.
    dragCard (middle, { 300, 50 }, { 290 });
    EXPECT_TRUE (moves.empty());
    EXPECT_EQ (destinationOf (middle), R (242, 4, 196, 122));
    // The glide takes a fixed time; a loaded machine may take longer to show its end.
    EXPECT_TRUE (pumpUntil (5000, [&] { return middle.getBounds() == R (242, 4, 196, 122); }))
        << middle.getBounds().toString();

    // A press and release without a drag does nothing.
    middle.mouseUp (mouseEventOn (middle, { 50, 50 }, { 50, 50 }));
    EXPECT_TRUE (moves.empty());
}

TEST_F (CardStrip, DraggingNearTheViewportsEdgeScrollsIt)
{
    juce::Viewport viewport;
    viewport.setBounds (0, 0, 500, 140);
    viewport.setViewedComponent (&strip, false);
    viewport.setScrollBarsShown (false, true);
    strip.rebuild (namedSlots ({ "A", "B", "C", "D" }));
    strip.setSize (::CardStrip::sizeFor (4, 500, 140, 8).x, 130);
    ASSERT_EQ (viewport.getViewPositionX(), 0);

    // The mouse 10 px from the viewport's right edge.
    dragCard (*strip.cards[0], { 40, 50 }, { 200, 490 }, false);
    EXPECT_GT (viewport.getViewPositionX(), 0);

    dragCard (*strip.cards[0], { 40, 50 }, { 490 });
    viewport.setViewedComponent (nullptr, false);
}

TEST_F (CardStripFocus, TheStripScrollsToTheCardTabReachesAndAPressOnACardLeavesTheFocusAlone)
{
    juce::Viewport viewport;
    viewport.setBounds (0, 0, 500, 140);
    viewport.setViewedComponent (&strip, false);
    viewport.setScrollBarsShown (false, true);
    strip.rebuild (namedSlots ({ "A", "B", "C", "D" }));
    strip.setSize (::CardStrip::sizeFor (4, 500, 140, 8).x, 130);
    viewport.addToDesktop (0);
    viewport.setVisible (true);
    ASSERT_TRUE (giveWindowTheFocus (viewport));

    const auto shows = [&] (int card)
    {
        return viewport.getViewArea().contains (strip.cards[card]->getBounds());
    };

    // The last card's menu button, then back to the first card's switch.
    strip.cards[3]->menuButton.grabKeyboardFocus();
    ASSERT_TRUE (strip.cards[3]->menuButton.hasKeyboardFocus (false));
    EXPECT_TRUE (shows (3)) << "the view " << viewport.getViewArea().toString();

    strip.cards[0]->enableSwitch.grabKeyboardFocus();
    EXPECT_TRUE (shows (0)) << "the view " << viewport.getViewArea().toString();

    // A card in sight stays where it is.
    const auto before = viewport.getViewPositionX();
    strip.cards[1]->openButton.grabKeyboardFocus();
    EXPECT_EQ (viewport.getViewPositionX(), before);

    // A press on a card's body, as a drag begins, leaves the focus where it was.
    const auto body = viewport.getLocalPoint (strip.cards[0], juce::Point<int> (60, 50)).toFloat();

    for (const int buttons : { (int) juce::ModifierKeys::leftButtonModifier, 0 })
        viewport.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, body, juce::ModifierKeys (buttons),
                                              juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                              juce::Time::currentTimeMillis());

    EXPECT_TRUE (strip.cards[1]->openButton.hasKeyboardFocus (false)) << describeFocus();

    viewport.setViewedComponent (nullptr, false);
}

TEST_F (CardStrip, ACardHeldStillAtTheViewportsEdgeKeepsScrollingToTheEnd)
{
    // Six cards in a viewport that shows two of them; the pointer rests 10 px inside an edge,
    // where the last drag event left it.
    constexpr int numCards = 6, viewWidth = 500;
    juce::StringArray names;

    for (int i = 0; i < numCards; ++i)
        names.add (juce::String::charToString ((juce::juce_wchar) ('A' + i)));

    juce::Viewport viewport;
    viewport.setBounds (0, 0, viewWidth, 140);
    viewport.setViewedComponent (&strip, false);
    viewport.setScrollBarsShown (false, true);
    strip.rebuild (namedSlots (names));
    strip.setSize (::CardStrip::sizeFor (numCards, viewWidth, 140, 8).x, 130);
    const auto farEnd = strip.getWidth() - viewWidth;

    // Where the card ends: as far along as the strip lets it go.
    struct Case { const char* name; int card, startView, pointerInView, endView, endPlace, endCardX; };
    const Case cases[] {
        { "the first card at the right edge", 0, 0, viewWidth - 10, farEnd, numCards - 1, strip.getWidth() - 196 },
        { "the last card at the left edge", numCards - 1, farEnd, 10, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        viewport.setViewPosition (c.startView, 0);
        auto& card = *strip.cards[c.card];
        const auto press = card.getBounds().getCentre();
        const auto pointerInStrip = c.startView + c.pointerInView;

        // Pressed in the middle of the card, moved to the edge and left there.
        dragCard (card, press, { press.x + (pointerInStrip > press.x ? 10 : -10), pointerInStrip }, false);

        EXPECT_TRUE (pumpUntil (20000, [&] { return viewport.getViewPositionX() == c.endView; }))
            << "the view stopped at " << viewport.getViewPositionX();
        EXPECT_EQ (card.getX(), c.endCardX) << "the card was carried along";
        EXPECT_EQ (strip.dropIndex, c.endPlace);

        card.mouseUp (mouseEventOn (card, { 98.0f, 50.0f }, { 98.0f, 50.0f }));
        ASSERT_FALSE (moves.empty());
        EXPECT_EQ (moves.back(), std::make_pair (c.card, c.endPlace));
        strip.rebuild (namedSlots (names));
    }

    viewport.setViewedComponent (nullptr, false);
}

TEST_F (CardStrip, RebuildReusesCardsAndTheCallbacksReadTheIndexWhenTheyFire)
{
    auto slots = namedSlots ({ "A", "B", "C" });
    strip.rebuild (slots);
    const juce::Array<EffectCard*> before (strip.cards.getRawDataPointer(), 3);

    std::vector<int> toggled, opened, menus;
    strip.onToggle = [&] (int index, bool on) { toggled.push_back (on ? index : -1 - index); };
    strip.onOpen = [&] (int index) { opened.push_back (index); };
    strip.onMenu = [&] (int index, juce::Component* anchor)
    {
        menus.push_back (index);
        EXPECT_EQ (anchor, &strip.cards[index]->menuButton);
    };

    // Two slots left, in another order, the second switched off.
    slots[0]->bypassed = true;
    strip.rebuild ({ slots[2], slots[0] });
    ASSERT_EQ (strip.cards.size(), 2);
    EXPECT_EQ (strip.cards[0], before[0]);
    EXPECT_EQ (strip.cards[1], before[1]);
    EXPECT_EQ (strip.cards[0]->slot, slots[2]);
    EXPECT_EQ (strip.cards[1]->index, 1);
    EXPECT_TRUE (strip.cards[0]->enableSwitch.getToggleState());
    EXPECT_FALSE (strip.cards[1]->enableSwitch.getToggleState());

    strip.cards[1]->enableSwitch.triggerClick();
    strip.cards[0]->openButton.triggerClick();
    strip.cards[1]->menuButton.triggerClick();
    strip.cards[1]->mouseDoubleClick (mouseEventOn (*strip.cards[1], { 90, 60 }, { 90, 60 }));
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the clicks are handled";

    EXPECT_EQ (toggled, std::vector<int> ({ 1 }));
    EXPECT_EQ (opened, std::vector<int> ({ 0, 1 })) << "a double-click acts as the editor button";
    EXPECT_EQ (menus, std::vector<int> ({ 1 }));

    // A rebuild during a drag ends the drag.
    dragCard (*strip.cards[0], { 40, 50 }, { 300 }, false);
    strip.rebuild ({ slots[2], slots[0] });
    EXPECT_EQ (strip.draggedCard, nullptr);
    EXPECT_FALSE (strip.cards[0]->dragging);
    EXPECT_EQ (strip.cards[0]->getBounds(), R (12, 4, 196, 122));

    strip.rebuild ({});
    EXPECT_EQ (strip.cards.size(), 0);
    EXPECT_EQ (strip.getNumChildComponents(), 0);
}

TEST_F (CardStrip, ArrowsJoinTheCardsAtTheirRestingPlaces)
{
    const auto arrowPixels = [this] (int gap)
    {
        const auto image = paintComponent (strip, Palette::card);
        // The gap after the card at gap − 1, around the strip's middle line.
        return countPixelsOf (image, Palette::accentLight, R (208 + 230 * (gap - 1), 55, 34, 20));
    };

    strip.rebuild (namedSlots ({ "A" }));
    EXPECT_EQ (arrowPixels (1), 0) << "one card, no arrow";

    strip.rebuild (namedSlots ({ "A", "B", "C" }));
    EXPECT_GT (arrowPixels (1), 20);
    EXPECT_GT (arrowPixels (2), 20);

    // While a card is dragged elsewhere the arrows stay put.
    dragCard (*strip.cards[0], { 40, 50 }, { 400 }, false);
    EXPECT_GT (arrowPixels (1), 20);
}

TEST_F (CardStrip, AllOffLookDimsEveryCardButKeepsItsSwitch)
{
    auto slots = namedSlots ({ "A", "B" });
    slots[1]->bypassed = true;
    strip.rebuild (slots);

    const auto brightTextIn = [] (EffectCard& card)
    {
        // The name's line.
        return countPixelsOf (paintComponent (card, Palette::card), Palette::text, R (20, 36, 166, 22));
    };
    // The top edge of the outline, away from the corners.
    const auto outlineOf = [] (EffectCard& card)
    {
        const auto image = paintComponent (card, Palette::card);
        return image.getPixelAt (100, 0).getBrightness() + image.getPixelAt (100, 1).getBrightness();
    };

    auto& on = *strip.cards[0];
    auto& off = *strip.cards[1];
    EXPECT_TRUE (on.isActive());
    EXPECT_GT (brightTextIn (on), 10);
    EXPECT_FALSE (off.isActive());
    EXPECT_EQ (brightTextIn (off), 0);
    const auto inactiveOutline = outlineOf (off);
    EXPECT_GT (outlineOf (on), inactiveOutline + 0.05f);

    for (auto* card : strip.cards)
        card->setAllOff (true);

    EXPECT_FALSE (on.isActive());
    EXPECT_EQ (brightTextIn (on), 0);
    EXPECT_FLOAT_EQ (outlineOf (on), inactiveOutline);
    EXPECT_TRUE (on.enableSwitch.getToggleState()) << "the switch keeps the slot's own state";
    EXPECT_FALSE (off.enableSwitch.getToggleState());

    // Entries whose plug-in is missing do not run: switched on or off as stored, their cards
    // look as a switched-off effect's does, and their switch cannot change what is stored.
    auto missing = std::vector<std::shared_ptr<PluginSlot>> { namedSlot ("A", "Maker", false), namedSlot ("B", "Maker", false) };
    missing[1]->bypassed = true;
    strip.rebuild (missing);

    for (auto* card : strip.cards)
    {
        card->setAllOff (false);
        SCOPED_TRACE (card->slot->description.name);
        EXPECT_FALSE (card->isActive());
        EXPECT_EQ (brightTextIn (*card), 0);
        EXPECT_FLOAT_EQ (outlineOf (*card), inactiveOutline);
        EXPECT_FALSE (card->enableSwitch.getToggleState());
        EXPECT_FALSE (card->enableSwitch.isEnabled());
    }

    EXPECT_FALSE (missing[0]->bypassed.load());
    EXPECT_TRUE (missing[1]->bypassed.load());

    // Back to loaded slots, the reused cards' switches act again.
    strip.rebuild (slots);
    EXPECT_TRUE (strip.cards[0]->enableSwitch.isEnabled());
    EXPECT_TRUE (strip.cards[0]->enableSwitch.getToggleState());

    // A card without a slot draws its body, outline and grip only.
    EffectCard empty;
    empty.setSize (196, 122);
    const auto image = paintComponent (empty, Palette::card);
    EXPECT_EQ (countPixelsOtherThan (image, Palette::widget, R (20, 36, 166, 40), 4), 0);
    EXPECT_GT (countPixelsOtherThan (image, Palette::widget, R (6, 50, 12, 20), 4), 6) << "the grip";
}
}

namespace card_strip_tests
{
TEST_F (CardStrip, TheMenusItemsFollowTheCardsPlace)
{
    setNamedChain ({ "A", "B", "C" });

    struct Case { int card; int nthEnabled; juce::StringArray chain; };

    // Enabled items: open, [previous], [next], delete.
    for (const auto& c : { Case { 0, 2, { "B", "A", "C" } },   // first card: open, next, delete
                           Case { 2, 2, { "A", "C", "B" } },   // last card: open, previous, delete
                           Case { 1, 2, { "B", "A", "C" } },   // middle: previous is the second
                           Case { 1, 3, { "A", "C", "B" } },
                           Case { 1, 4, { "A", "C" } } })
    {
        setNamedChain ({ "A", "B", "C" });
        main->showCardMenu (c.card, &main->cardStrip.cards[c.card]->menuButton);
        chooseMenuItem (c.nthEnabled);
        EXPECT_EQ (chainNames(), c.chain) << c.card << " " << c.nthEnabled;
    }

    // One card: both moves are disabled, so the second enabled item is delete.
    setNamedChain ({ "A" });
    main->showCardMenu (0, &main->cardStrip.cards[0]->menuButton);
    chooseMenuItem (2);
    EXPECT_TRUE (engine.slots.empty());
}

TEST_F (CardStrip, TheMenuActsOnTheSlotItWasOpenedForWhereverItIsNow)
{
    // The chain changes while the menu is open: the choice finds its slot again.
    setNamedChain ({ "A", "B", "C" });
    main->showCardMenu (2, &main->cardStrip.cards[2]->menuButton);
    main->removeChainSlot (0);
    chooseMenuItem (3); // delete
    EXPECT_EQ (chainNames(), juce::StringArray ({ "B" })) << "C went, not whatever is at index 2 now";

    setNamedChain ({ "A", "B", "C" });
    main->showCardMenu (1, &main->cardStrip.cards[1]->menuButton);
    main->moveChainSlot (1, 0);
    chooseMenuItem (3); // next: B moves on from where it is now
    EXPECT_EQ (chainNames(), juce::StringArray ({ "A", "B", "C" }));

    // Its slot gone meanwhile: nothing at all.
    setNamedChain ({ "A", "B", "C" });
    main->showCardMenu (2, &main->cardStrip.cards[2]->menuButton);
    main->removeChainSlot (2);
    main->settingsSaveCountdown = 0;
    main->presetCheckPending = false;
    chooseMenuItem (3); // delete, on a menu opened for the last card
    EXPECT_EQ (chainNames(), juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (main->settingsSaveCountdown, 0);
    EXPECT_FALSE (main->presetCheckPending);
}
}
