#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "look/Glyphs.h"

/** One entry of the main window's sidebar: a glyph and the page title. Its toggle state marks
    the page being shown; the owner sets it.
*/
class NavButton : public juce::Button
{
public:
    NavButton (const juce::String& title, Glyph glyphKind);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    Glyph kind;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavButton)
};
