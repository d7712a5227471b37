#pragma once

#include "engine/AudioEngine.h"
#include "look/FocusListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The content of the "エフェクトを追加" dialog: the known VST3 effects with a search box.

    Every action closes the dialog first and then calls its callback through the message
    queue, so the callbacks run after the picker is gone; closing the dialog any other way
    calls none of them.
*/
class PluginPickerComponent : public juce::Component,
                              public juce::ListBoxModel
{
public:
    PluginPickerComponent (AudioEngine& engine,
                           std::function<void (juce::PluginDescription)> onPick,
                           std::function<void()> onAddFile,
                           std::function<void()> onScan);

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;

    /** Shows the effects whose name or maker contains the search text, ignoring case. */
    void applyFilter();

    /** Hands the selected effect to onPick after closing the dialog; nothing when none is. */
    void pickSelected();

    AudioEngine& engine;
    std::function<void (juce::PluginDescription)> onPick;
    std::function<void()> onAddFile;
    std::function<void()> onScan;
    juce::Array<juce::PluginDescription> allPlugins;
    juce::Array<juce::PluginDescription> shownPlugins;
    juce::TextEditor searchBox;
    FocusListBox list;
    juce::Label countLabel, emptyNote;
    juce::TextButton addButton, scanButton, addFileButton;

private:
    /** Closes the dialog and posts callback. */
    void closeAndCall (std::function<void()> callback);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPickerComponent)
};
