#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The text of a menu entry that shows a name the user chose (a preset's, a plug-in's).

    A menu is as wide as its widest entry, and a name may be hundreds of characters long: such
    an entry made the tray's preset submenu wider than the screen, over the menu it belongs to.
    Entries are cut with an ellipsis at a width that leaves a menu and its submenu side by side
    on the screen; the name itself stays whole wherever it is kept.
*/
struct MenuText
{
    /** The widest entry text, in logical pixels, for a screen of this width. */
    static float maxWidth (int screenWidth);

    /** text as a menu of the primary display shows it, in the menu font of the look and feel. */
    static juce::String fit (const juce::String& text);

    /** text cut with an ellipsis to at most width in font; text itself when it fits. */
    static juce::String fit (const juce::String& text, const juce::Font& font, float width);
};
