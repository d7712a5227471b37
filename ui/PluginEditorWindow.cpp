/*
 * A window with only a close button, whose press just calls onClose when one is set.
 */
#include "ui/PluginEditorWindow.h"

#include "look/Palette.h"

PluginEditorWindow::PluginEditorWindow (const juce::String& title)
    : juce::DocumentWindow (title, Palette::window, juce::DocumentWindow::closeButton, true)
{
}

void PluginEditorWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}
