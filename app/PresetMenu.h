#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class MainComponent;

/** The presets as a menu shows them: one item per preset (id firstId + its place), the
    current one ticked.

    A menu stays open for as long as the user likes, and the presets may be added, deleted,
    moved or renamed meanwhile; so the items remember which preset and which name they
    showed, and a choice switches to that preset wherever it is by then, or to none.

    More presets than a menu shows whole on the screen open as a ListMenu instead, beside the
    place the menu opened at: as many rows as the screen holds, the current one among them.
*/
class PresetMenu
{
public:
    static constexpr int firstId = 100;
    /** The item that opens the presets as a list, in place of a submenu too long for the screen. */
    static constexpr int listId = 99;

    /** Takes the presets as they are now; place is the area of the screen where the menu
        opens (the pointer, or the button that opens it).
    */
    explicit PresetMenu (const MainComponent& mainComponent, juce::Rectangle<int> place = {});

    /** The pointer's place on the screen. */
    static juce::Rectangle<int> atPointer();

    void addItemsTo (juce::PopupMenu& menu) const;

    /** Adds the presets to menu under title: as a submenu of their items while it fits on the
        screen, else as one item (listId) that opens them as a list.
    */
    void addTo (juce::PopupMenu& menu, const juce::String& title) const;

    /** Shows the presets below a section header title, as a menu beside target while they fit,
        else as a list; the choice switches presets.
    */
    void show (MainComponent& mainComponent, juce::Component& target, const juce::String& title) const;

    /** The preset of an item chosen from this menu, in the list as it is now; -1 when the id
        is not one of this menu's items or its preset is gone.
    */
    int indexNow (const MainComponent& mainComponent, int id) const;

    /** Switches to the preset of a chosen item (asking first about unsaved changes), or opens
        the list for listId; other ids and vanished presets do nothing.
    */
    void choose (MainComponent& mainComponent, int id) const;

private:
    /** Opens the presets as a list where the menu opens, with a header when title is given. */
    void showList (MainComponent& mainComponent, const juce::String& title, juce::Component* owner) const;

    struct Item
    {
        const juce::XmlElement* preset;
        juce::String name;
        bool ticked;
    };

    std::vector<Item> items;
    juce::Rectangle<int> where;
};
