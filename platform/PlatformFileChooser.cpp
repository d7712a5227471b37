/*
 * Decided at compile time: false on Linux and BSD, true elsewhere.
 */
#include "platform/PlatformFileChooser.h"

#include <juce_core/juce_core.h>

bool PlatformFileChooser::picksFilesAndFoldersAlike()
{
   #if JUCE_LINUX || JUCE_BSD
    return false;
   #else
    return true;
   #endif
}
