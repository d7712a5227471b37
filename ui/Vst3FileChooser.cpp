/*
 * Builds the chooser for picking a .vst3, using the system dialog only where it can pick files and
 * folders alike.
 */
#include "ui/Vst3FileChooser.h"

#include "platform/PlatformFileChooser.h"

bool Vst3FileChooser::usesNativeDialog()
{
    return PlatformFileChooser::picksFilesAndFoldersAlike();
}

std::unique_ptr<juce::FileChooser> Vst3FileChooser::create (const juce::File& start)
{
    // File packages are not opened as folders, so a bundle is picked whole.
    return std::make_unique<juce::FileChooser> (juce::String::fromUTF8 ("VST3プラグインを選択"), start, "*.vst3",
                                                usesNativeDialog(), false, nullptr);
}
