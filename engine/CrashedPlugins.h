#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

/** The plug-in files that took the process down during a scan, with what each file was like
    when it did: its modification time and size (for a bundle, those of the module binary in
    it). The known list's blacklist names them, and a scan passes over them; one whose file
    has changed since, as after an update, is tried once more.

    The stamps travel as attributes of the blacklist's own elements in the known list's XML,
    which the framework reads past, so older files still load: an entry without a stamp is
    taken as having crashed with its file as it is now.
*/
class CrashedPlugins
{
public:
    /** What a plug-in file was like; present is false when there is no such file. */
    struct Stamp
    {
        juce::int64 modified = 0;
        juce::int64 size = 0;
        bool present = false;

        bool operator== (const Stamp& other) const
        {
            return modified == other.modified && size == other.size && present == other.present;
        }

        bool operator!= (const Stamp& other) const { return ! operator== (other); }
    };

    /** The stamp of a plug-in file or bundle as it is now. */
    static Stamp stampOf (const juce::String& fileOrIdentifier);

    /** Before a scan: the files that crashed the scan just before (crashedLast, as the crash
        marker names them) join the blacklist as they are now; every other blacklisted file
        whose file has changed since its crash leaves it, so that this scan tries it again
        under the marker. A file that has gone stays where it is.
    */
    void prepareScan (juce::KnownPluginList& known, const juce::StringArray& crashedLast);

    /** Puts the stamps on the blacklist's elements of a known list's XML. */
    void writeTo (juce::XmlElement& knownXml) const;

    /** Takes the stamps from a known list's XML, forgetting any held before. */
    void readFrom (const juce::XmlElement& knownXml);

    /** The stamp held for a blacklisted file; not present when none is. */
    Stamp stampFor (const juce::String& fileOrIdentifier) const;

private:
    std::map<juce::String, Stamp> stamps;
};
