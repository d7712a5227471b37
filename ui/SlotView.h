#pragma once

#include "engine/PluginSlot.h"

/** What the chain's views (cards, rows, status) show of a slot. */
namespace SlotView
{
/** The slot has a plug-in instance: an entry whose plug-in is missing has none. */
inline bool isLoaded (const PluginSlot& slot) noexcept
{
    return slot.isLoaded();
}

/** The slot's own state: off when the user switched it off or its plug-in failed. */
inline bool isSwitchedOn (const PluginSlot& slot) noexcept
{
    return slot.isSwitchedOn();
}

/** The switch's action; switching on also lets a failed plug-in try again. */
inline void switchTo (PluginSlot& slot, bool on) noexcept
{
    slot.setSwitchedOn (on);
}

/** The slot is loaded and switched on: it changes the sound unless all effects are off. This
    is what its switch shows and how it is drawn: a slot whose plug-in is missing does not run,
    so it shows off, while its own state stays stored for when the plug-in is back.
*/
inline bool isApplied (const PluginSlot& slot) noexcept
{
    return isLoaded (slot) && isSwitchedOn (slot);
}

/** The second line of a card and the note of a row for a slot whose plug-in is missing. */
inline juce::String notLoadedText()
{
    return juce::String::fromUTF8 ("プラグインが読み込まれていません");
}
}
