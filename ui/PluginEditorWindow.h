#pragma once

#include "look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The window around one plug-in's editor. Its close button only reports to the owner, which
    decides when the window and its editor go.
*/
class PluginEditorWindow : public juce::DocumentWindow
{
public:
    explicit PluginEditorWindow (const juce::String& title);

    void closeButtonPressed() override;

    std::function<void()> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditorWindow)
};
