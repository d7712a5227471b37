#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A menu of more entries than the framework's menu shows well: a popup list of menu rows that
    opens beside its place with as many whole rows as the display's work area holds there, and
    scrolls through the rest.

    The framework's menu lays a long list out against the whole display, under the taskbar
    too; opened with an entry that must show, it pulls that entry level with its box and cuts
    itself down to the rows below it; and its keys move the highlight off the rows shown
    without scrolling. This list opens with the ticked entry among its rows and highlighted;
    the wheel, the scroll bar and the keys (up, down, page up and down, home, end) reach every
    entry; Return, space or a click chooses; Escape or a click anywhere else closes it. It
    looks like the framework's menu: its rows are drawn by the look and feel's menu items.
*/
class ListMenu : public juce::Component,
                 private juce::ListBoxModel,
                 private juce::Timer
{
public:
    struct Entries
    {
        juce::StringArray texts;
        /** The entry shown ticked, and highlighted when the list opens; -1 for none. */
        int ticked = -1;
        /** A section header above the rows; none when empty. */
        juce::String title;
        /** The rows' height: the look's menu item height when 0. */
        int rowHeight = 0;
        int minimumWidth = 0;
    };

    /** Opens a list beside target, an area of the screen in the desktop's logical pixels, and
        calls onChoice with the chosen entry's index, or -1 when it closed without a choice.
        A click on owner (the control that opened it) closes it without opening it again at
        once. The list deletes itself when it closes.
    */
    static ListMenu* show (const Entries& entries, juce::Rectangle<int> target,
                           std::function<void (int)> onChoice, juce::Component* owner = nullptr);

    /** Where a list goes beside target within area: under it when all its rows fit there,
        else over it when they fit there, else as tall as the area holds (in whole rows),
        over the target. extraHeight is what the list needs besides its rows.
    */
    struct Layout
    {
        juce::Rectangle<int> bounds;
        int rows = 0;
    };

    static Layout layOut (juce::Rectangle<int> target, int width, int rowHeight, int numRows, int extraHeight,
                          juce::Rectangle<int> area);

    /** The part of the display holding a screen area that windows may use. */
    static juce::Rectangle<int> workAreaAt (juce::Rectangle<int> screenArea);

    /** The height of an entry of the framework's menu in the look lf; standardItemHeight as
        the menu's options give it (0: the look's own).
    */
    static int itemHeight (juce::LookAndFeel& lf, int standardItemHeight = 0);

    /** The height of the framework's menu of so many entries, with a section header when titled. */
    static int menuHeight (juce::LookAndFeel& lf, int numEntries, bool titled, int standardItemHeight = 0);

    /** Whether the framework's menu of this height, opened beside target, shows whole and
        within the work area, as the framework places such a menu; where it does not, a list
        shows the entries instead.
    */
    static bool menuFits (int height, juce::Rectangle<int> target);

    /** The same for a submenu, which the framework places beside its entry in the parent menu:
        wherever that entry stands on the display at screenPoint.
    */
    static bool submenuFits (int height, juce::Point<int> screenPoint);

    /** The entries whose rows show whole now. */
    juce::Range<int> shownRows() const;
    /** The highlighted entry, which Return chooses; -1 for none. */
    int highlighted() const;
    int getRowHeight() const { return rowHeight; }

    /** The list itself, for what the keys and the mouse do to it. */
    juce::ListBox& getList() { return list; }

private:
    ListMenu (const Entries& entries, juce::Component* owner);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void inputAttemptWhenModal() override;
    void handleCommandMessage (int commandId) override;
    void timerCallback() override;

    void place (juce::Rectangle<int> target);
    void choose (int row);
    void close();

    const Entries entries;
    const int rowHeight, titleHeight, border;
    juce::ListBox list;
    juce::Component::SafePointer<juce::Component> owner, focusBefore;
    bool buttonsWereUp = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListMenu)
};
