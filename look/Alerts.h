#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's own message boxes: titled "Orlenza", shown without blocking, with one OK button. */
void showWarning (const juce::String& text);
void showNotice (const juce::String& text);
