#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The chooser for adding a plug-in from a ".vst3" by hand.

    A ".vst3" is a single file or a bundle folder (always a folder on Linux), so both must be
    choosable. Where the system's own dialog cannot offer files and folders at once, the
    framework's own file browser is used instead.
*/
struct Vst3FileChooser
{
    /** A chooser titled "VST3プラグインを選択" for "*.vst3", starting at start. */
    static std::unique_ptr<juce::FileChooser> create (const juce::File& start);

    /** Whether the system's own dialog is used here. */
    static bool usesNativeDialog();

    /** The flags to launch it with: open one file or folder. */
    static constexpr int flags = juce::FileBrowserComponent::openMode
                               | juce::FileBrowserComponent::canSelectFiles
                               | juce::FileBrowserComponent::canSelectDirectories;
};
