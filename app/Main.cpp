/*
 * Hands KelvaneApplication to the framework as the program's entry point.
 */
#include "app/KelvaneApplication.h"

START_JUCE_APPLICATION (KelvaneApplication)
