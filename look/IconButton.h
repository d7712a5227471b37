#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "look/Glyphs.h"

/** A button that shows only a glyph, with its name as tooltip. Owners change the three
    fields directly and repaint.
*/
class IconButton : public juce::Button
{
public:
    IconButton (const juce::String& tooltip, Glyph glyphKind);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    Glyph kind;
    /** false: flat, only a hover tint; true: a raised body with an outline. */
    bool filled = false;
    /** Transparent stands for white at alpha 0.85. */
    juce::Colour iconColour { juce::Colours::transparentBlack };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
