/*
 * Keeps, for each blacklisted plug-in file, its modification time and size, so a file that crashed
 * a scan stays blacklisted until it changes. prepareScan blacklists the files that crashed last
 * with their current stamps, and un-blacklists any other file whose stamp now differs from the one
 * held. It then drops stamps for files no longer blacklisted. writeTo and readFrom carry the
 * stamps as attributes on the known list's BLACKLISTED elements, keyed by their "id". Calling
 * readFrom before prepareScan supplies the stamps to compare; without them, each blacklisted file
 * is stamped as it is now.
 */
#include "engine/CrashedPlugins.h"

namespace
{
constexpr auto blacklistTag = "BLACKLISTED";
constexpr auto modifiedAttribute = "modified";
constexpr auto sizeAttribute = "size";

/** The module binaries of a bundle, one per platform: Contents/<platform>/<bundle's name>
    with the platform's extension (".so", ".vst3") or none.
*/
juce::Array<juce::File> modulesOf (const juce::File& bundle)
{
    juce::Array<juce::File> modules;
    const auto name = bundle.getFileNameWithoutExtension();

    // Searches only one level, the direct subfolders of Contents and the files directly in them; a
    // bundle without Contents yields no modules.
    for (const auto& platform : bundle.getChildFile ("Contents").findChildFiles (juce::File::findDirectories, false))
        for (const auto& file : platform.findChildFiles (juce::File::findFiles, false))
            if (file.getFileNameWithoutExtension() == name)
                modules.add (file);

    return modules;
}
}

CrashedPlugins::Stamp CrashedPlugins::stampOf (const juce::String& fileOrIdentifier)
{
    const auto file = juce::File::createFileWithoutCheckingPath (fileOrIdentifier);
    Stamp stamp;

    // Identifiers that are not absolute paths, and missing files, give a stamp with present false
    // and zeros.
    if (! juce::File::isAbsolutePath (fileOrIdentifier) || ! file.exists())
        return stamp;

    stamp.present = true;

    if (! file.isDirectory())
    {
        stamp.modified = file.getLastModificationTime().toMilliseconds();
        stamp.size = file.getSize();
        return stamp;
    }

    // A bundle's folder keeps its time when an update replaces the binary inside it.
    const auto modules = modulesOf (file);

    // The folder's own time counts only when no module was found. Otherwise modified is the latest
    // module time, and size sums every module: binaries of 10 and 20 bytes give 30, so updating
    // either one changes the stamp.
    if (modules.isEmpty())
        stamp.modified = file.getLastModificationTime().toMilliseconds();

    for (const auto& module : modules)
    {
        stamp.modified = juce::jmax (stamp.modified, module.getLastModificationTime().toMilliseconds());
        stamp.size += module.getSize();
    }

    return stamp;
}

void CrashedPlugins::prepareScan (juce::KnownPluginList& known, const juce::StringArray& crashedLast)
{
    // The marker names the file even when the blacklist saved before the crash says another
    // try was due: this one is the answer to that try.
    for (const auto& file : crashedLast)
    {
        known.addToBlacklist (file);
        stamps[file] = stampOf (file);
    }

    const auto blacklisted = known.getBlacklistedFiles();

    for (const auto& file : blacklisted)
    {
        if (crashedLast.contains (file))
            continue;

        const auto now = stampOf (file);
        const auto held = stamps.find (file);

        // An entry with no held stamp, as from older XML, takes today's stamp and stays
        // blacklisted. A file that has gone is not present, so it keeps both its stamp and its
        // entry.
        if (held == stamps.end())
            stamps[file] = now;
        else if (now.present && now != held->second)
            known.removeFromBlacklist (file);
    }

    // This also drops the stamps of files just removed above; if such a file crashes again, the
    // marker stamps it anew.
    for (auto it = stamps.begin(); it != stamps.end();)
        it = known.getBlacklistedFiles().contains (it->first) ? std::next (it) : stamps.erase (it);
}

void CrashedPlugins::writeTo (juce::XmlElement& knownXml) const
{
    for (auto* entry : knownXml.getChildWithTagNameIterator (blacklistTag))
    {
        const auto held = stamps.find (entry->getStringAttribute ("id"));

        // Blacklisted elements without a present stamp are left without attributes.
        if (held != stamps.end() && held->second.present)
        {
            entry->setAttribute (modifiedAttribute, juce::String (held->second.modified));
            entry->setAttribute (sizeAttribute, juce::String (held->second.size));
        }
    }
}

void CrashedPlugins::readFrom (const juce::XmlElement& knownXml)
{
    stamps.clear();

    for (const auto* entry : knownXml.getChildWithTagNameIterator (blacklistTag))
    {
        // Entries lacking either attribute get no stamp here, so prepareScan stamps them as they
        // are now.
        if (! entry->hasAttribute (modifiedAttribute) || ! entry->hasAttribute (sizeAttribute))
            continue;

        Stamp stamp;
        stamp.modified = entry->getStringAttribute (modifiedAttribute).getLargeIntValue();
        stamp.size = entry->getStringAttribute (sizeAttribute).getLargeIntValue();
        stamp.present = true;
        stamps[entry->getStringAttribute ("id")] = stamp;
    }
}

CrashedPlugins::Stamp CrashedPlugins::stampFor (const juce::String& fileOrIdentifier) const
{
    const auto held = stamps.find (fileOrIdentifier);
    return held != stamps.end() ? held->second : Stamp();
}
