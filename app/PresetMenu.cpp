/*
 * Builds a menu of the presets from a snapshot taken at construction, where each item keeps the
 * preset element's address, its name and whether it was current. addTo and show put the items into
 * a popup menu, or offer a ListMenu instead when the menu would not fit on the screen. The
 * asynchronous callbacks capture a copy of this object and a SafePointer to the main component, so
 * a late choice still works and does nothing once the component is gone. choose turns an item id
 * back into the preset's present index through indexNow before it asks for a switch.
 */
#include "app/PresetMenu.h"

#include "look/MenuText.h"
#include "look/Utf8.h"
#include "ui/ListMenu.h"
#include "ui/MainComponent.h"

PresetMenu::PresetMenu (const MainComponent& m, juce::Rectangle<int> place)
    : where (place)
{
    for (int i = 0; i < m.presets.size(); ++i)
        items.push_back ({ m.presets[i], m.presets[i]->getStringAttribute ("name"), i == m.currentPreset });
}

juce::Rectangle<int> PresetMenu::atPointer()
{
    // A 1 × 1 rectangle at the pointer, so that where has a centre for the fit test in addTo.
    return { juce::Desktop::getMousePosition(), juce::Desktop::getMousePosition() + juce::Point<int> (1, 1) };
}

void PresetMenu::addItemsTo (juce::PopupMenu& menu) const
{
    for (size_t i = 0; i < items.size(); ++i)
        menu.addItem (firstId + (int) i, MenuText::fit (items[i].name), true, items[i].ticked);
}

void PresetMenu::addTo (juce::PopupMenu& menu, const juce::String& title) const
{
    const auto height = ListMenu::menuHeight (juce::LookAndFeel::getDefaultLookAndFeel(), (int) items.size(), false);

    // Here the default look and feel is measured with no header, and the test is made around the
    // centre of where.
    if (! ListMenu::submenuFits (height, where.getCentre()))
    {
        menu.addItem (listId, title + utf8 ("…"));
        return;
    }

    juce::PopupMenu presets;
    addItemsTo (presets);
    menu.addSubMenu (title, presets);
}

void PresetMenu::show (MainComponent& m, juce::Component& target, const juce::String& title) const
{
    const auto height = ListMenu::menuHeight (target.getLookAndFeel(), (int) items.size(), title.isNotEmpty());

    if (! ListMenu::menuFits (height, target.getScreenBounds()))
    {
        showList (m, title, &target);
        return;
    }

    juce::PopupMenu menu;

    if (title.isNotEmpty())
        menu.addSectionHeader (title);

    addItemsTo (menu);

    const juce::Component::SafePointer<MainComponent> safe (&m);
    // The menu outlives this call, so the lambda holds its own copy of the items and the place.
    const auto shown = *this;

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target), [safe, shown] (int id)
    {
        if (safe != nullptr)
            shown.choose (*safe, id);
    });
}

void PresetMenu::showList (MainComponent& m, const juce::String& title, juce::Component* owner) const
{
    ListMenu::Entries entries;
    entries.title = title;

    for (size_t i = 0; i < items.size(); ++i)
    {
        entries.texts.add (MenuText::fit (items[i].name));

        if (items[i].ticked)
            entries.ticked = (int) i;
    }

    const juce::Component::SafePointer<MainComponent> safe (&m);
    const auto shown = *this;

    ListMenu::show (entries, where, [safe, shown] (int index)
    {
        // A negative index is taken as no choice; otherwise the row maps back to the same id a
        // menu item would carry.
        if (safe != nullptr && index >= 0)
            shown.choose (*safe, firstId + index);
    }, owner);
}

int PresetMenu::indexNow (const MainComponent& m, int id) const
{
    const auto place = id - firstId;

    // Ids outside the items are refused here, e.g. listId 99 gives place -1 and 0 (dismissed)
    // gives -100.
    if (! juce::isPositiveAndBelow (place, (int) items.size()))
        return -1;

    const auto& item = items[(size_t) place];
    const auto& presets = m.presets;

    // The element shown, as long as it still carries the name shown: an address alone could
    // belong to a preset made since in the memory of a deleted one.
    const auto same = presets.indexOf (item.preset);

    if (same >= 0 && presets[same]->getStringAttribute ("name") == item.name)
        return same;

    // Otherwise the first preset that now carries the shown name, wherever it stands; with
    // duplicate names, the earliest wins.
    for (int i = 0; i < presets.size(); ++i)
        if (presets[i]->getStringAttribute ("name") == item.name)
            return i;

    return -1;
}

void PresetMenu::choose (MainComponent& m, int id) const
{
    if (id == listId)
    {
        // The list chosen from a submenu item opens with no header and no owner, at where.
        showList (m, {}, nullptr);
        return;
    }

    const auto index = indexNow (m, id);

    if (index >= 0)
        m.requestSwitch (index);
}
