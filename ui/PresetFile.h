#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Preset files: one "PRESET" element written as an XML document.

    A file may come from anyone, so reading takes nothing on trust: what it would hand the
    engine (gains, saved states, plug-in descriptions) is checked before the preset is
    accepted.
*/
struct PresetFile
{
    /** The extension written, and the one of the former product's files, which read alike. */
    static constexpr const char* extension = "orlzpreset";
    static constexpr const char* formerExtension = "kelvanepreset";

    /** Writes the element with the declaration, "\r\n" line breaks and attribute wrapping at
        60 characters, replacing the file only once the whole text is written and read back
        (WholeFile::replace); otherwise the file stays as it was and the result says why.
    */
    static juce::Result write (const juce::XmlElement& preset, const juce::File& file);

    /** The preset of a file as the program keeps it (KeptXml::preset: what it reads, the gains
        limited); null when the file is larger than a preset file may be, is not checked XML,
        its root is not a preset in any letter case, or the preset is not usable. tooLarge,
        when given, says whether the size alone refused it.
    */
    static std::unique_ptr<juce::XmlElement> read (const juce::File& file, bool* tooLarge = nullptr);

    /** Whether every gain is a finite number, every "SLOT" names its plug-in and every saved
        state holds as many bytes as it claims.
    */
    static bool isUsable (const juce::XmlElement& preset);
};
