#pragma once

#include "engine/AudioEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The content of the "スキャン先フォルダの設定" dialog: edits the engine's scan folders.

    There is no cancel: however the dialog is closed, the folders as the list holds them then
    become the engine's scan path, and onClose is called.
*/
class ScanSettingsComponent : public juce::Component,
                              private juce::FocusChangeListener
{
public:
    ScanSettingsComponent (AudioEngine& engine, std::function<void()> onClose);
    ~ScanSettingsComponent() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    /** The list of folders inside pathList, which draws no focus of its own. */
    juce::ListBox* folderList() const;

    AudioEngine& engine;
    std::function<void()> onClose;
    juce::Label noteLabel;
    juce::FileSearchPathListComponent pathList;
    juce::TextButton resetButton, closeButton;

private:
    void globalFocusChanged (juce::Component*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScanSettingsComponent)
};
