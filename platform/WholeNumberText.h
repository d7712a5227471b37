#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** A number rounded to a whole one and written without decimals: "440", "-18", "48000".

    The framework's String (value, 0) does not mean "no decimals": given no places it writes
    the value at full precision ("439.735").
*/
inline juce::String wholeNumberText (double value)
{
    if (! std::isfinite (value))
        return juce::String (value);

    // Through an integer, so that -0.4 is written "0" rather than "-0".
    return juce::String ((juce::int64) std::llround (juce::jlimit (-9.0e18, 9.0e18, value)));
}
