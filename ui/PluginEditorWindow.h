#pragma once

#include "look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The window around one plug-in's editor. */
class PluginEditorWindow : public juce::DocumentWindow
{
public:
    explicit PluginEditorWindow (const juce::String& title)
        : juce::DocumentWindow (title, Palette::window, juce::DocumentWindow::closeButton)
    {
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditorWindow)
};
