#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The one way in for XML text that comes from outside the program: a preset file someone
    sent, a settings file edited by hand or cut short.

    The framework's parser trusts its input: it walks raw bytes without validating them, loops
    for ever on some shapes and reads past the end on others. So the bytes are checked before
    it sees them: they must be bounded in size, strict UTF-8 (no invalid or over-long sequence,
    no surrogate, nothing beyond U+10FFFF, no NUL) and one well-formed element with matching
    end tags, nesting no deeper than maxDepth, made of ASCII names, attributes, text with the
    five named references and numeric ones naming a character, comments and CDATA sections;
    blanks, comments and processing instructions (the declaration among them) may stand around
    it. No document type (its entities would make the parser read other files) and no
    processing instruction inside an element (the parser loops on one followed by text). What
    passes goes to the framework's parser, whose every path for such text is simple; anything
    else is refused.
*/
struct OutsideText
{
    /** The largest preset file: far more than any real chain of effect states needs. */
    static constexpr juce::int64 maxPresetBytes = 16 * 1024 * 1024;

    /** The largest settings file: it holds every preset, each up to maxPresetBytes. */
    static constexpr juce::int64 maxSettingsBytes = 256 * 1024 * 1024;

    /** The deepest nesting of elements accepted; the program's files nest five deep. */
    static constexpr int maxDepth = 32;

    enum class Refusal
    {
        none,       // read
        missing,    // no such file, or it cannot be opened
        tooLarge,   // larger than the bound given
        notText,    // not strict UTF-8
        notXml      // not one plain, well-formed element
    };

    struct Read
    {
        std::unique_ptr<juce::XmlElement> document;
        Refusal refusal = Refusal::missing;
    };

    /** Whether the bytes are strict UTF-8 without NUL. */
    static bool isStrictUtf8 (const char* data, size_t size) noexcept;

    /** Whether strict UTF-8 text is one element of the form described above. */
    static bool isPlainXml (const char* data, size_t size) noexcept;

    /** The element of the bytes, or null; a leading UTF-8 byte-order mark is skipped. */
    static Read parse (const void* data, size_t size, juce::int64 maxBytes);

    /** Reads the file when it is no larger than maxBytes (its size is looked at before
        anything is read), then parses its bytes as above.
    */
    static Read readFile (const juce::File& file, juce::int64 maxBytes);

    /** Text that has been through the checked path (for the plug-in state texts, which are
        not XML): strict UTF-8 of at most maxBytes, or nothing.
    */
    static bool readText (const void* data, size_t size, juce::int64 maxBytes, juce::String& text);
};
