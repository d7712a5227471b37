#include "app/PresetMenu.h"

#include "look/MenuText.h"
#include "ui/MainComponent.h"

PresetMenu::PresetMenu (const MainComponent& m)
{
    for (int i = 0; i < m.presets.size(); ++i)
        items.push_back ({ m.presets[i], m.presets[i]->getStringAttribute ("name"), i == m.currentPreset });
}

void PresetMenu::addItemsTo (juce::PopupMenu& menu) const
{
    for (size_t i = 0; i < items.size(); ++i)
        menu.addItem (firstId + (int) i, MenuText::fit (items[i].name), true, items[i].ticked);
}

int PresetMenu::indexNow (const MainComponent& m, int id) const
{
    const auto place = id - firstId;

    if (! juce::isPositiveAndBelow (place, (int) items.size()))
        return -1;

    const auto& item = items[(size_t) place];
    const auto& presets = m.presets;

    // The element shown, as long as it still carries the name shown: an address alone could
    // belong to a preset made since in the memory of a deleted one.
    const auto same = presets.indexOf (item.preset);

    if (same >= 0 && presets[same]->getStringAttribute ("name") == item.name)
        return same;

    for (int i = 0; i < presets.size(); ++i)
        if (presets[i]->getStringAttribute ("name") == item.name)
            return i;

    return -1;
}

void PresetMenu::choose (MainComponent& m, int id) const
{
    const auto index = indexNow (m, id);

    if (index >= 0)
        m.requestSwitch (index);
}
