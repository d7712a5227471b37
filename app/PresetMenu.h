#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class MainComponent;

/** The presets as a menu shows them: one item per preset (id firstId + its place), the
    current one ticked.

    A menu stays open for as long as the user likes, and the presets may be added, deleted,
    moved or renamed meanwhile; so the items remember which preset and which name they
    showed, and a choice switches to that preset wherever it is by then, or to none.
*/
class PresetMenu
{
public:
    static constexpr int firstId = 100;

    /** Takes the presets as they are now. */
    explicit PresetMenu (const MainComponent& mainComponent);

    void addItemsTo (juce::PopupMenu& menu) const;

    /** The preset of an item chosen from this menu, in the list as it is now; -1 when the id
        is not one of this menu's items or its preset is gone.
    */
    int indexNow (const MainComponent& mainComponent, int id) const;

    /** Switches to the preset of a chosen item (asking first about unsaved changes); other
        ids and vanished presets do nothing.
    */
    void choose (MainComponent& mainComponent, int id) const;

private:
    struct Item
    {
        const juce::XmlElement* preset;
        juce::String name;
        bool ticked;
    };

    std::vector<Item> items;
};
