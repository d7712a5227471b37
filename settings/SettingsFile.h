#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The settings file: the user's application-data folder / "Orlenza" / "settings.xml".
    Creates nothing.
*/
juce::File settingsFile();

/** Reading, writing and the one-time move of the settings file from the former product's
    folder ("Kelvane"). The files are passed in so that the same code runs on any folder.
*/
struct SettingsFile
{
    /** The former product's settings file. */
    static juce::File formerFile();

    /** When file does not exist but former does, copies former, and the crash marker
        "scan_crash.txt" beside it when there is one, into file's folder. The former files
        stay. Each copy is made under a temporary name and renamed once it is whole, the
        settings file last, so a copy that fails leaves no file behind and the next start
        tries again; the result says what failed. A former file that was copied before and
        then set aside as unusable (see load) is not copied again.
    */
    static juce::Result migrateFormer (const juce::File& file, const juce::File& former);

    /** What to tell the user when the copy from the former folder failed. */
    static juce::String migrationProblemText (const juce::Result& migration);

    struct Loaded
    {
        /** The parsed document; null when there is no file or it cannot be used. */
        std::unique_ptr<juce::XmlElement> document;

        /** Where a file that could not be used was put aside, so that the next save does
            not destroy it (empty when nothing was).
        */
        juce::File keptAside;

        /** The file could not be used and could not be put aside either; saving over it
            would lose it.
        */
        bool unusableInPlace = false;

        /** The one message about a file that could not be used; empty when there is none. */
        juce::String problemText() const;
    };

    /** Reads and parses file. A file that exists but is not readable XML is renamed to a
        name of its own beside it (never overwriting an earlier one), unless setAside is
        false: then it is left as it is and reported as unusable in place.
    */
    static Loaded load (const juce::File& file, bool setAside = true);

    /** Writes document to file with the framework's default text format, whole or not at
        all (WholeFile::replace). A file the user made read-only is left as it is, and the
        result says so.
    */
    static juce::Result save (const juce::XmlElement& document, const juce::File& file);

    /** Removes the temporary files that saves of file left behind when the process was
        killed while writing: only regular files beside it named as the save names them,
        never a link. Returns how many went.
    */
    static int removeLeftovers (const juce::File& file);
};
