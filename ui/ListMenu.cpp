#include "ui/ListMenu.h"

#include "platform/PlatformUserArea.h"

namespace
{
/** Posted by a click on the owner: the list closes once that click is over. */
constexpr int closeCommandId = 0x4c4d454e;

/** How often a press outside the program's windows is looked for. */
constexpr int pollMs = 50;

/** The framework's menu keeps this far from the display's bottom and right edges, and opens
    under its target unless it has more room over it and lacks this much to spare under it.
*/
constexpr int frameworkEdge = 6, frameworkSpare = 30;

/** A section header's height, as the framework's menu gives it. */
int headerHeight (juce::LookAndFeel& lf)
{
    const auto height = ListMenu::itemHeight (lf, -1);
    return height + height / 2;
}

/** Owns the list while it is open: the framework calls it back when the list closes, and
    deletes it then, or at the end when the list is still open.
*/
struct Closed : public juce::ModalComponentManager::Callback
{
    Closed (ListMenu* m, std::function<void (int)> f) : menu (m), onChoice (std::move (f)) {}

    void modalStateFinished (int result) override
    {
        if (onChoice != nullptr)
            onChoice (result - 1);
    }

    std::unique_ptr<ListMenu> menu;
    std::function<void (int)> onChoice;
};

juce::Rectangle<int> wholeArea (const juce::Displays::Display& display)
{
    return display.safeAreaInsets.subtractedFrom (display.totalArea);
}
}

//==============================================================================
ListMenu* ListMenu::show (const Entries& entries, juce::Rectangle<int> target,
                          std::function<void (int)> onChoice, juce::Component* owner)
{
    auto* menu = new ListMenu (entries, owner);
    menu->place (target);

    // As the framework's menus do: no frame, above every other window, and the keys of the
    // window that has them come here through the modal state.
    menu->setAlwaysOnTop (true);
    menu->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    menu->setVisible (true);
    menu->enterModalState (false, new Closed (menu, std::move (onChoice)), false);

    // Opened where no window of the program has the keys (from the tray icon): it takes them.
    if (juce::Component::getCurrentlyFocusedComponent() == nullptr)
        if (auto* peer = menu->getPeer())
            peer->grabFocus();

    return menu;
}

ListMenu::ListMenu (const Entries& e, juce::Component* o)
    : entries (e),
      rowHeight (e.rowHeight > 0 ? e.rowHeight : itemHeight (getLookAndFeel(), 0)),
      titleHeight (e.title.isEmpty() ? 0 : headerHeight (getLookAndFeel())),
      border (getLookAndFeel().getPopupMenuBorderSizeWithOptions (juce::PopupMenu::Options())),
      owner (o)
{
    setOpaque (findColour (juce::PopupMenu::backgroundColourId).isOpaque() || ! juce::Desktop::canUseSemiTransparentWindows());
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    // The keys reach the list through this window, so nothing in it takes them itself.
    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setMouseMoveSelectsRows (true);
    list.setWantsKeyboardFocus (false);
    list.setMouseClickGrabsKeyboardFocus (false);
    list.getVerticalScrollBar().setWantsKeyboardFocus (false);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);
    list.updateContent();

    if (juce::isPositiveAndBelow (entries.ticked, entries.texts.size()))
        list.selectRow (entries.ticked, true, true);

    startTimer (pollMs);
}

//==============================================================================
ListMenu::Layout ListMenu::layOut (juce::Rectangle<int> target, int width, int rowHeight, int numRows, int extraHeight,
                                   juce::Rectangle<int> area)
{
    // A target outside the area (a click on the taskbar) opens the list at the area's edge.
    const auto near = target.constrainedWithin (area);
    width = juce::jmin (width, area.getWidth());
    const auto x = juce::jlimit (area.getX(), area.getRight() - width, near.getX());
    const auto fullHeight = numRows * rowHeight + extraHeight;

    if (near.getBottom() + fullHeight <= area.getBottom())
        return { { x, near.getBottom(), width, fullHeight }, numRows };

    if (near.getY() - fullHeight >= area.getY())
        return { { x, near.getY() - fullHeight, width, fullHeight }, numRows };

    const auto rows = juce::jlimit (juce::jmin (1, numRows), numRows, (area.getHeight() - extraHeight) / juce::jmax (1, rowHeight));
    const auto height = rows * rowHeight + extraHeight;
    const auto y = juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - height), near.getCentreY() - height / 2);
    return { { x, y, width, height }, rows };
}

juce::Rectangle<int> ListMenu::workAreaAt (juce::Rectangle<int> screenArea)
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (screenArea))
        return PlatformUserArea::of (*display);

    return screenArea;
}

int ListMenu::itemHeight (juce::LookAndFeel& lf, int standardItemHeight)
{
    int width = 0, height = 0;
    lf.getIdealPopupMenuItemSizeWithOptions ({}, false, standardItemHeight, width, height, juce::PopupMenu::Options());
    return height;
}

int ListMenu::menuHeight (juce::LookAndFeel& lf, int numEntries, bool titled, int standardItemHeight)
{
    return numEntries * itemHeight (lf, standardItemHeight)
         + 2 * lf.getPopupMenuBorderSizeWithOptions (juce::PopupMenu::Options())
         + (titled ? headerHeight (lf) : 0);
}

bool ListMenu::menuFits (int height, juce::Rectangle<int> target)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (target);

    if (display == nullptr)
        return false;

    // The framework measures the room from the whole display, the taskbar's part too.
    const auto whole = wholeArea (*display);
    const auto work = PlatformUserArea::of (*display);
    const auto under = whole.getBottom() - target.getBottom(), over = target.getY() - whole.getY();

    if (height < under - frameworkSpare || under >= over)
        return target.getBottom() >= work.getY() && target.getBottom() + height + frameworkEdge <= work.getBottom();

    return target.getY() - height >= work.getY() && target.getY() <= work.getBottom();
}

bool ListMenu::submenuFits (int height, juce::Point<int> screenPoint)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (screenPoint);

    if (display == nullptr)
        return false;

    // The framework lines a submenu up with its entry's bottom in the display's lower half and
    // with its top in the upper half: from the middle, it must fit either way.
    const auto middle = wholeArea (*display).getCentreY();
    const auto work = PlatformUserArea::of (*display);
    return height + frameworkEdge <= juce::jmin (middle - work.getY(), work.getBottom() - middle);
}

//==============================================================================
void ListMenu::place (juce::Rectangle<int> target)
{
    const auto area = workAreaAt (target);
    const auto font = getLookAndFeel().getPopupMenuFont();
    auto widest = 0;

    for (const auto& text : entries.texts)
        widest = juce::jmax (widest, font.getStringWidth (text));

    if (entries.title.isNotEmpty())
        widest = juce::jmax (widest, font.boldened().getStringWidth (entries.title));

    // As wide as the framework makes a menu item, with room for the scroll bar when it shows.
    const auto extraHeight = titleHeight + 2 * border;
    auto width = juce::jmax (entries.minimumWidth, widest + 2 * rowHeight + 2 * border);
    auto layout = layOut (target, width, rowHeight, entries.texts.size(), extraHeight, area);

    if (layout.rows < entries.texts.size())
        layout = layOut (target, width + getLookAndFeel().getDefaultScrollbarWidth(), rowHeight,
                         entries.texts.size(), extraHeight, area);

    setBounds (layout.bounds);

    // The ticked entry in the middle of whole rows.
    const auto first = juce::jlimit (0, juce::jmax (0, entries.texts.size() - layout.rows), entries.ticked - layout.rows / 2);
    list.getViewport()->setViewPosition (0, first * rowHeight);
}

juce::Range<int> ListMenu::shownRows() const
{
    const auto* viewport = list.getViewport();
    const auto top = viewport->getViewPositionY();
    const auto first = (top + rowHeight - 1) / rowHeight;
    const auto end = juce::jmin (entries.texts.size(), (top + viewport->getViewHeight()) / rowHeight);
    return { first, juce::jmax (first, end) };
}

int ListMenu::highlighted() const
{
    return list.getSelectedRow();
}

//==============================================================================
int ListMenu::getNumRows()
{
    return entries.texts.size();
}

void ListMenu::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    getLookAndFeel().drawPopupMenuItem (g, { width, height }, false, true, rowIsSelected, row == entries.ticked,
                                        false, entries.texts[row], {}, nullptr, nullptr);
}

void ListMenu::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    choose (row);
}

void ListMenu::returnKeyPressed (int row)
{
    choose (row);
}

void ListMenu::paint (juce::Graphics& g)
{
    auto& lf = getLookAndFeel();
    lf.drawPopupMenuBackground (g, getWidth(), getHeight());

    if (titleHeight > 0)
        lf.drawPopupMenuSectionHeader (g, { border, border, getWidth() - 2 * border, titleHeight }, entries.title);
}

void ListMenu::resized()
{
    list.setBounds (getLocalBounds().reduced (border).withTrimmedTop (titleHeight));
}

bool ListMenu::keyPressed (const juce::KeyPress& key)
{
    using K = juce::KeyPress;

    for (const auto code : { K::upKey, K::downKey, K::pageUpKey, K::pageDownKey, K::homeKey, K::endKey })
        if (key.isKeyCode (code))
            return list.keyPressed (key);

    if (key.isKeyCode (K::returnKey) || key.isKeyCode (K::spaceKey))
        choose (highlighted());
    else if (key.isKeyCode (K::escapeKey))
        close();
    else
        return false;

    return true;
}

void ListMenu::inputAttemptWhenModal()
{
    // A click on the control that opened the list closes it, and must not open it again.
    if (owner != nullptr && owner->isShowing()
        && owner->getScreenBounds().contains (juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt()))
        postCommandMessage (closeCommandId);
    else
        close();
}

void ListMenu::handleCommandMessage (int commandId)
{
    if (commandId == closeCommandId)
        close();
}

void ListMenu::timerCallback()
{
    if (! juce::ComponentPeer::getCurrentModifiersRealtime().isAnyMouseButtonDown())
    {
        buttonsWereUp = true;
        return;
    }

    // A press on a window of the program comes here as an input attempt; a press anywhere
    // else, once the one that may have opened the list is over, closes it here.
    if (buttonsWereUp && juce::Desktop::getInstance().findComponentAt (juce::Desktop::getMousePosition()) == nullptr)
        close();
}

void ListMenu::choose (int row)
{
    // The result first: hiding a modal window ends its modal state as a dismissal.
    if (juce::isPositiveAndBelow (row, entries.texts.size()) && isCurrentlyModal())
    {
        exitModalState (row + 1);
        setVisible (false);
    }
}

void ListMenu::close()
{
    if (isCurrentlyModal())
    {
        exitModalState (0);
        setVisible (false);
    }
}
