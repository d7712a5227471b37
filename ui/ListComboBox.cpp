/*
 * Opens the box's items as the framework's menu when that menu fits whole beside the box, and
 * otherwise as a ListMenu filled with the items, the ticked selection, the same row height and the
 * box's width as its least width.
 */
#include "ui/ListComboBox.h"

#include "ui/ListMenu.h"

void ListComboBox::showPopup()
{
    auto& lf = getLookAndFeel();
    const auto count = getNumItems();
    // Stays 0, the look's own item height, when the box has no label child.
    auto standardItemHeight = 0;

    // The box's menu has items as tall as its text.
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            standardItemHeight = lf.getOptionsForComboBoxPopupMenu (*this, *label).getStandardItemHeight();

    if (count == 0 || ListMenu::menuFits (ListMenu::menuHeight (lf, count, false, standardItemHeight), getScreenBounds()))
    {
        juce::ComboBox::showPopup();
        return;
    }

    ListMenu::Entries entries;

    for (int i = 0; i < count; ++i)
        entries.texts.add (getItemText (i));

    entries.ticked = getSelectedItemIndex();
    entries.rowHeight = ListMenu::itemHeight (lf, standardItemHeight);
    entries.minimumWidth = getWidth();

    // The box may be deleted while the list is open, so the callback checks it first.
    const juce::Component::SafePointer<ListComboBox> safe (this);

    ListMenu::show (entries, getScreenBounds(), [safe] (int index)
    {
        if (safe == nullptr)
            return;

        safe->hidePopup();

        // A close without a choice gives -1 and leaves the selection as it was.
        if (index >= 0)
            safe->setSelectedItemIndex (index);
    }, this);
}
