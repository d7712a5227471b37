#pragma once

#include <juce_graphics/juce_graphics.h>

/** The application icon, drawn by code at any size: a rounded blue plate with a microphone
    and a pulse line. Up to 18 px it takes a simpler form that stays legible.
*/
namespace AppIcon
{
/** A new size × size ARGB image holding the icon on a transparent ground. */
juce::Image render (int size);
}
