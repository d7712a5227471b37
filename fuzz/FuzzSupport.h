#pragma once

// What the readers' fuzz targets share: a fault the sanitizers cannot see (a text the program
// wrote that it cannot read back, a round trip that changes what was kept) stops the run as a
// finding, and every target works in a folder of its own.

#include "engine/AudioEngine.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>

namespace fuzzing
{
/** Ends the run as a finding when held is false. */
inline void require (bool held, const char* what)
{
    if (! held)
    {
        std::fprintf (stderr, "finding: %s\n", what);
        std::abort();
    }
}

/** A folder of this process's own, kept for the whole run. */
inline const juce::File& folder()
{
    static const auto made = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("orlenza-fuzz-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                                    + juce::String (juce::Random::getSystemRandom().nextInt()));
        f.createDirectory();
        return f;
    }();
    return made;
}

/** Replaces the file's content with the bytes. */
inline juce::File writeFile (const char* name, const uint8_t* data, size_t size)
{
    const auto file = folder().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    out.write (data, size);
    return file;
}

/** The engine the chain readers load into; no plug-in is known to it, so every entry is kept
    without an instance. Made once and never destroyed: a run ends by exit(), after the
    framework's own shutdown lists are gone.
*/
inline AudioEngine& engine()
{
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    static auto* made = new AudioEngine();
    juce::ignoreUnused (framework);
    return *made;
}

/** The one-line text the program compares presets by. */
inline juce::String snapshot (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}
}
