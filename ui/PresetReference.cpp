/*
 * Remembers a preset by place and name and finds it again: the remembered place wins while it
 * still carries the name, else the only preset with that name; none or several of that name give
 * -1.
 */
#include "ui/PresetReference.h"

namespace
{
juce::String nameOf (const juce::XmlElement& preset)
{
    return preset.getStringAttribute ("name");
}
}

PresetReference::PresetReference (const juce::OwnedArray<juce::XmlElement>& presets, int index)
{
    if (juce::isPositiveAndBelow (index, presets.size()))
    {
        place = index;
        name = nameOf (*presets[index]);
    }
}

int PresetReference::indexIn (const juce::OwnedArray<juce::XmlElement>& presets) const
{
    if (place < 0)
        return -1;

    if (juce::isPositiveAndBelow (place, presets.size()) && nameOf (*presets[place]) == name)
        return place;

    int found = -1;

    for (int i = 0; i < presets.size(); ++i)
    {
        if (nameOf (*presets[i]) != name)
            continue;

        if (found >= 0)
            return -1;

        found = i;
    }

    return found;
}
