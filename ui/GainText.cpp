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
        case 0xff0d:                   // full-width hyphen-minus
        case 0x2212: return '-';       // minus sign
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
        else if (isSign (c) && seenDigit)
        {
            return std::nullopt;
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
