#include "platform/PlatformLocale.h"

#include <juce_core/juce_core.h>

#include <clocale>

void PlatformLocale::enableUnicodeCaseMapping()
{
   #if ! JUCE_WINDOWS
    // Only the character classes: number formatting and collation stay as they are.
    if (std::setlocale (LC_CTYPE, "C.UTF-8") == nullptr)
        std::setlocale (LC_CTYPE, "en_US.UTF-8");
   #endif
}
