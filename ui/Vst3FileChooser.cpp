#include "ui/Vst3FileChooser.h"

bool Vst3FileChooser::usesNativeDialog()
{
   #if JUCE_LINUX || JUCE_BSD
    // zenity and kdialog pick either files or folders, never both.
    return false;
   #else
    return true;
   #endif
}

std::unique_ptr<juce::FileChooser> Vst3FileChooser::create (const juce::File& start)
{
    return std::make_unique<juce::FileChooser> (juce::String::fromUTF8 ("VST3プラグインを選択"), start, "*.vst3",
                                                usesNativeDialog(), false, nullptr);
}
