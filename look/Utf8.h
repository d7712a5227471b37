#pragma once

#include <juce_core/juce_core.h>

/** A string literal written in UTF-8, as every Japanese text of the program is: the framework's
    String would read a plain char pointer as Latin-1.
*/
inline juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
