#pragma once

#include <juce_core/juce_core.h>

/** One preset of the list as a dialog named it to the user: its place and its name when the
    dialog opened.

    A dialog waits for as long as the user likes. Meanwhile the preset in use may be saved,
    which gives it a new element, or another one switched to from the tray; the list keeps its
    order and its names, since the main window takes nothing else while a dialog is open. So no
    element is held, and the answer finds the preset at its place while that still carries its
    name, else as the one preset of that name; where several carry it, none is guessed.
*/
class PresetReference
{
public:
    /** Names no preset. */
    PresetReference() = default;

    /** Names the preset at index of presets; none when index is not one of its places. */
    PresetReference (const juce::OwnedArray<juce::XmlElement>& presets, int index);

    /** Where the named preset is in presets now; -1 when it is gone, was renamed, or cannot be
        told from another of its name.
    */
    int indexIn (const juce::OwnedArray<juce::XmlElement>& presets) const;

    /** The name the preset had when it was named. */
    const juce::String& getName() const noexcept { return name; }

private:
    int place = -1;
    juce::String name;
};
