#include "ui/GainText.h"

juce::String formatGainDb (double db)
{
    if (std::abs (db) < 0.05)
        return "0.0 dB";

    return (db > 0.0 ? "+" : "") + juce::String (db, 1) + " dB";
}

namespace
{
juce::juce_wchar toAscii (juce::juce_wchar c)
{
    if (c >= 0xff10 && c <= 0xff19)    // full-width digits
        return '0' + (c - 0xff10);

    switch (c)
    {
        case 0xff0b: return '+';       // full-width plus

        // Every dash a keyboard layout or an input method gives for the minus key: in
        // hiragana mode that key types the long vowel mark, in half-width mode its
        // half-width form, and word processors' autocorrection turns "-" into the dashes.
        case 0xff0d:                   // full-width hyphen-minus
        case 0x2212:                   // minus sign
        case 0x30fc:                   // katakana-hiragana prolonged sound mark
        case 0xff70:                   // its half-width form
        case 0x2010:                   // hyphen
        case 0x2011:                   // non-breaking hyphen
        case 0x2012:                   // figure dash
        case 0x2013:                   // en dash
        case 0x2014:                   // em dash
        case 0x2015:                   // horizontal bar
        case 0xfe63: return '-';       // small hyphen-minus
        case 0xff0e: return '.';       // full-width full stop
        default:     return c;
    }
}

bool isSign (juce::juce_wchar c) { return c == '+' || c == '-'; }
}

std::optional<double> parseGainEntry (const juce::String& text)
{
    juce::String kept;
    auto seenDigit = false;
    auto gapSinceDigit = false;   // anything but digits and points since the last digit
    auto points = 0;
    auto signs = 0;

    for (auto it = text.getCharPointer(); ! it.isEmpty(); ++it)
    {
        const auto c = toAscii (*it);
        const auto digit = juce::CharacterFunctions::isDigit (c);

        if (digit)
        {
            if (seenDigit && gapSinceDigit)
                return std::nullopt;

            seenDigit = true;
        }
        else if (c == '.')
        {
            if (++points > 1)
                return std::nullopt;
        }
        else if (isSign (c) && (seenDigit || ++signs > 1))
        {
            return std::nullopt;   // "6-", "+-6", "--6": no number has two signs
        }
        else if (seenDigit)
        {
            gapSinceDigit = true;
        }

        if (digit || c == '.' || isSign (c))
            kept << juce::String::charToString (c);
    }

    if (kept.isEmpty())
        return std::nullopt;

    return juce::jlimit (-24.0, 24.0, kept.getDoubleValue());
}
