#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The text of a gain: "0.0 dB" below 0.05 in magnitude, else one decimal with a "+" before
    positive values ("+3.0 dB", "-12.0 dB").
*/
juce::String formatGainDb (double db);

/** The gain a user typed into a gain label, clamped to -24 … +24 dB; none when the entry is
    refused and the gain is to stay as it was.

    Input methods give full-width digits, signs and points, and dashes of many kinds for the
    minus key (the long vowel mark "ー" in hiragana mode, U+2212, U+2010 … U+2015, U+FE63):
    they are read as their ASCII forms. Then only "0123456789.-+" count ("12 dB" is 12, a lone
    "-" or "." is 0). An entry whose digits are split by anything but one point ("1,5", "1 5"),
    with two signs ("+-6", "--6"), or in which a sign follows a digit ("1e-3"), is refused
    rather than read as another number.
*/
std::optional<double> parseGainEntry (const juce::String& text);
