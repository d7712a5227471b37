#include "settings/OutsideText.h"

#include <cstring>
#include <vector>

namespace
{
bool isBlank (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/** The characters the framework's parser takes for a name, in ASCII; names of other letters
    are refused, as the program writes none.
*/
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '-' || c == ':' || c == '.';
}

/** A cursor over checked text that never moves past its end. */
struct Scanner
{
    const char* p;
    const char* end;

    bool atEnd() const noexcept                       { return p >= end; }
    char peek (size_t ahead = 0) const noexcept       { return (size_t) (end - p) > ahead ? p[ahead] : '\0'; }

    bool startsWith (const char* literal) const noexcept
    {
        for (size_t i = 0; literal[i] != 0; ++i)
            if (peek (i) != literal[i])
                return false;

        return true;
    }

    void skipBlanks() noexcept
    {
        while (! atEnd() && isBlank (*p))
            ++p;
    }

    /** Moves past the next occurrence of literal; false when there is none. */
    bool skipPast (const char* literal) noexcept
    {
        const auto length = std::strlen (literal);

        for (; (size_t) (end - p) >= length; ++p)
        {
            if (std::memcmp (p, literal, length) == 0)
            {
                p += length;
                return true;
            }
        }

        p = end;
        return false;
    }

    /** A name; empty when there is none here. */
    std::pair<const char*, size_t> name() noexcept
    {
        const auto* start = p;

        while (! atEnd() && isNameChar (*p))
            ++p;

        return { start, (size_t) (p - start) };
    }

    /** A reference after its "&": one of the five named ones, or a numeric one naming a
        character other than NUL and the surrogates.
    */
    bool reference() noexcept
    {
        for (auto* named : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (named))
            {
                p += std::strlen (named);
                return true;
            }
        }

        if (peek() != '#')
            return false;

        ++p;
        const bool hex = peek() == 'x';

        if (hex)
            ++p;

        juce::uint32 code = 0;
        int digits = 0;

        for (; ! atEnd() && *p != ';'; ++p, ++digits)
        {
            const auto value = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8) *p);

            if (value < 0 || (! hex && value > 9) || digits >= (hex ? 6 : 7))
                return false;

            code = code * (hex ? 16u : 10u) + (juce::uint32) value;
        }

        if (atEnd() || digits == 0)
            return false;

        ++p; // the ';'
        return code != 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
    }

    /** Text up to the next '<' (or, inside an attribute, up to its quote). */
    bool text (char quote) noexcept
    {
        while (! atEnd() && *p != quote && *p != '<')
        {
            if (*p == '&')
            {
                ++p;

                if (! reference())
                    return false;
            }
            else
            {
                ++p;
            }
        }

        // An attribute must end with its quote and may hold no '<'.
        return quote == '<' || (! atEnd() && *p == quote);
    }

    /** A start tag after its "<": its name, its attributes, then ">" or "/>". */
    bool startTag (std::pair<const char*, size_t>& tagName, bool& empty) noexcept
    {
        tagName = name();

        if (tagName.second == 0)
            return false;

        for (;;)
        {
            const auto* beforeBlanks = p;
            skipBlanks();

            if (startsWith ("/>"))
            {
                p += 2;
                empty = true;
                return true;
            }

            if (peek() == '>')
            {
                ++p;
                empty = false;
                return true;
            }

            if (p == beforeBlanks || name().second == 0)
                return false;

            skipBlanks();

            if (peek() != '=')
                return false;

            ++p;
            skipBlanks();
            const auto quote = peek();

            if (quote != '"' && quote != '\'')
                return false;

            ++p;

            if (! text (quote))
                return false;

            ++p; // the closing quote
        }
    }

    /** Blanks, comments and processing instructions, as may stand around the root element
        (inside it the framework's parser loops on an instruction followed by text).
    */
    bool misc() noexcept
    {
        for (;;)
        {
            skipBlanks();

            if (startsWith ("<!--"))
            {
                p += 4;

                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                p += 2;

                if (name().second == 0 || ! skipPast ("?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    /** The root element and everything inside it, without recursion. */
    bool element() noexcept
    {
        std::vector<std::pair<const char*, size_t>> open;

        if (peek() != '<')
            return false;

        ++p;
        std::pair<const char*, size_t> tagName;
        bool empty = false;

        if (! startTag (tagName, empty))
            return false;

        if (empty)
            return true;

        open.push_back (tagName);

        while (! open.empty())
        {
            if (! text ('<') || atEnd())
                return false;

            ++p; // the '<'

            if (peek() == '/')
            {
                ++p;
                const auto closing = name();

                if (closing.second != open.back().second
                    || std::memcmp (closing.first, open.back().first, closing.second) != 0)
                    return false;

                skipBlanks();

                if (peek() != '>')
                    return false;

                ++p;
                open.pop_back();
            }
            else if (startsWith ("!--"))
            {
                p += 3;

                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("![CDATA["))
            {
                p += 8;

                if (! skipPast ("]]>"))
                    return false;
            }
            else
            {
                if (! startTag (tagName, empty))
                    return false;

                if (! empty)
                {
                    if ((int) open.size() >= OutsideText::maxDepth)
                        return false;

                    open.push_back (tagName);
                }
            }
        }

        return true;
    }
};
}

bool OutsideText::isStrictUtf8 (const char* data, size_t size) noexcept
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (data);
    size_t i = 0;

    while (i < size)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            if (lead == 0)
                return false;

            ++i;
            continue;
        }

        // The length of the sequence, and the least code point it may carry (so that no
        // character is spelt with more bytes than it needs).
        size_t length;
        juce::uint32 code, least;

        if ((lead & 0xe0) == 0xc0)       { length = 2; code = lead & 0x1fu; least = 0x80; }
        else if ((lead & 0xf0) == 0xe0)  { length = 3; code = lead & 0x0fu; least = 0x800; }
        else if ((lead & 0xf8) == 0xf0)  { length = 4; code = lead & 0x07u; least = 0x10000; }
        else                             return false;

        if (size - i < length)
            return false;

        for (size_t k = 1; k < length; ++k)
        {
            const auto next = bytes[i + k];

            if ((next & 0xc0) != 0x80)
                return false;

            code = (code << 6) | (next & 0x3fu);
        }

        if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        i += length;
    }

    return true;
}

bool OutsideText::isPlainXml (const char* data, size_t size) noexcept
{
    Scanner s { data, data + size };

    // The declaration is read as one of the instructions before the root.
    if (! s.misc() || ! s.element() || ! s.misc())
        return false;

    return s.atEnd();
}

OutsideText::Read OutsideText::parse (const void* data, size_t size, juce::int64 maxBytes)
{
    Read result;

    if ((juce::int64) size > maxBytes)
    {
        result.refusal = Refusal::tooLarge;
        return result;
    }

    const auto* text = static_cast<const char*> (data);

    if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        size -= 3;
    }

    if (! isStrictUtf8 (text, size))
    {
        result.refusal = Refusal::notText;
        return result;
    }

    result.refusal = Refusal::notXml;

    if (! isPlainXml (text, size))
        return result;

    juce::XmlDocument parser (juce::String::fromUTF8 (text, (int) size));
    auto document = parser.getDocumentElement();

    if (document == nullptr || parser.getLastParseError().isNotEmpty())
        return result;

    result.document = std::move (document);
    result.refusal = Refusal::none;
    return result;
}

OutsideText::Read OutsideText::readFile (const juce::File& file, juce::int64 maxBytes)
{
    Read result;

    if (! file.existsAsFile())
        return result;

    if (file.getSize() > maxBytes)
    {
        result.refusal = Refusal::tooLarge;
        return result;
    }

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return result;

    // Read no more than the bound allows, even when the file grew since its size was taken.
    juce::MemoryBlock bytes;
    const auto got = in.readIntoMemoryBlock (bytes, maxBytes + 1);

    if ((juce::int64) got > maxBytes)
    {
        result.refusal = Refusal::tooLarge;
        return result;
    }

    return parse (bytes.getData(), bytes.getSize(), maxBytes);
}

bool OutsideText::readText (const void* data, size_t size, juce::int64 maxBytes, juce::String& text)
{
    text.clear();

    if ((juce::int64) size > maxBytes || ! isStrictUtf8 (static_cast<const char*> (data), size))
        return false;

    text = juce::String::fromUTF8 (static_cast<const char*> (data), (int) size);
    return true;
}
