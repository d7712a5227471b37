#include "settings/SettingsFile.h"
#include "platform/PlatformFileAccess.h"
#include "platform/PlatformFolders.h"
#include "settings/OutsideText.h"
#include "settings/WholeFile.h"

namespace
{
constexpr auto fileName = "settings.xml";
constexpr auto crashMarkerName = "scan_crash.txt";

/** Copies source to target through a temporary name beside target, renamed once it holds
    all of source; a copy that fails leaves neither the target nor the temporary file.
*/
juce::Result copyWhole (const juce::File& source, const juce::File& target)
{
    const auto partial = target.getSiblingFile (target.getFileName() + ".partial");
    partial.deleteFile();

    juce::MemoryBlock original, copied;

    if (! source.loadFileAsData (original))
        return juce::Result::fail (source.getFullPathName() + ": " + juce::String::fromUTF8 ("読み込めませんでした"));

    bool streamOk = false;

    {
        juce::FileOutputStream out (partial);
        streamOk = out.openedOk() && out.write (original.getData(), original.getSize());
        out.flush();
        streamOk = streamOk && out.getStatus().wasOk();
    }

    // The stream does not always notice what the disk did not take: read it back.
    if (! streamOk || ! partial.loadFileAsData (copied) || copied != original)
    {
        partial.deleteFile();
        return juce::Result::fail (target.getFullPathName() + ": " + juce::String::fromUTF8 ("書き込めませんでした"));
    }

    if (! partial.moveFileTo (target))
    {
        partial.deleteFile();
        return juce::Result::fail (target.getFullPathName() + ": " + juce::String::fromUTF8 ("置き換えできませんでした"));
    }

    return juce::Result::ok();
}

/** The name, without its extension, that a file which could not be used is set aside under,
    with a number after it when there are several.
*/
juce::String asideNameOf (const juce::File& file)
{
    return file.getFileNameWithoutExtension() + ".unreadable";
}

/** Whether a file set aside beside file as unusable holds exactly what source holds. */
bool isSetAsideBeside (const juce::File& file, const juce::File& source)
{
    const auto size = source.getSize();
    juce::MemoryBlock original;

    for (const auto& entry : juce::RangedDirectoryIterator (file.getParentDirectory(), false,
                                                            asideNameOf (file) + "*" + file.getFileExtension(),
                                                            juce::File::findFiles))
    {
        const auto aside = entry.getFile();
        juce::MemoryBlock kept;

        if (aside.getSize() != size || ! aside.loadFileAsData (kept))
            continue;

        if (original.isEmpty() && size > 0 && ! source.loadFileAsData (original))
            return false;

        if (kept == original)
            return true;
    }

    return false;
}
}

juce::File settingsFile()
{
    return PlatformFolders::userAppData().getChildFile ("Orlenza").getChildFile (fileName);
}

juce::File SettingsFile::formerFile()
{
    return PlatformFolders::userAppData().getChildFile ("Kelvane").getChildFile (fileName);
}

juce::Result SettingsFile::migrateFormer (const juce::File& file, const juce::File& former)
{
    if (file.existsAsFile() || ! former.existsAsFile())
        return juce::Result::ok();

    // A former file that could not be used was copied once and set aside, and the user was
    // told: until the first save leaves a file here, every start would copy it again.
    if (isSetAsideBeside (file, former))
        return juce::Result::ok();

    const auto folder = file.getParentDirectory();
    const auto created = folder.createDirectory();

    if (created.failed())
        return juce::Result::fail (folder.getFullPathName() + ": " + created.getErrorMessage());

    // The settings file comes last: while it is missing, the next start copies again.
    const auto formerMarker = former.getSiblingFile (crashMarkerName);

    if (formerMarker.existsAsFile())
    {
        const auto marker = copyWhole (formerMarker, file.getSiblingFile (crashMarkerName));

        if (marker.failed())
            return marker;
    }

    return copyWhole (former, file);
}

juce::String SettingsFile::migrationProblemText (const juce::Result& migration)
{
    if (migration.wasOk())
        return {};

    return juce::String::fromUTF8 ("以前の設定（Kelvane）をコピーできなかったため、既定の設定で起動しました。\n"
                                   "次回の起動時にもう一度コピーします。それまで設定は保存しません。\n")
         + migration.getErrorMessage();
}

juce::String SettingsFile::Loaded::problemText() const
{
    if (keptAside != juce::File())
        return juce::String::fromUTF8 ("設定ファイルを読み込めなかったため、既定の設定で起動しました。\n"
                                       "元のファイルは次の名前で残してあります:\n")
             + keptAside.getFullPathName();

    if (unusableInPlace)
        return juce::String::fromUTF8 ("設定ファイルを読み込めませんでした。ファイルを失わないよう、"
                                       "今回は設定を保存しません。");

    return {};
}

SettingsFile::Loaded SettingsFile::load (const juce::File& file, bool setAside)
{
    Loaded result;

    if (! file.exists())
        return result;

    // Checked before it is parsed: a file cut short, edited by hand or damaged is refused
    // whole rather than read in part.
    if (file.existsAsFile())
        result.document = OutsideText::readFile (file, OutsideText::maxSettingsBytes).document;

    if (result.document != nullptr)
        return result;

    if (! setAside)
    {
        result.unusableInPlace = true;
        return result;
    }

    const auto aside = file.getSiblingFile (asideNameOf (file) + file.getFileExtension()).getNonexistentSibling (true);

    if (file.moveFileTo (aside))
        result.keptAside = aside;
    else
        result.unusableInPlace = true;

    return result;
}

juce::Result SettingsFile::save (const juce::XmlElement& document, const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    const auto created = folder.createDirectory();

    if (created.failed())
        return juce::Result::fail (folder.getFullPathName() + ": " + created.getErrorMessage());

    // Replacing it would put a new file in the place of one the user made read-only, without asking.
    if (! PlatformFileAccess::mayWrite (file))
        return juce::Result::fail (file.getFullPathName() + ": "
                                   + juce::String::fromUTF8 ("読み取り専用のファイルのため、書き換えませんでした"));

    juce::MemoryOutputStream text;
    document.writeTo (text, {});

    if (const auto written = WholeFile::replace (file, text.getData(), text.getDataSize()); written.failed())
        return juce::Result::fail (file.getFullPathName() + ": " + written.getErrorMessage());

    return juce::Result::ok();
}

int SettingsFile::removeLeftovers (const juce::File& file)
{
    // The names the save's temporary file gets: "settings_temp" + up to 8 hex digits + ".xml".
    const auto prefix = file.getFileNameWithoutExtension() + "_temp";
    const auto extension = file.getFileExtension();
    int removed = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (file.getParentDirectory(), false, prefix + "*" + extension,
                                                            juce::File::findFiles))
    {
        const auto candidate = entry.getFile();
        const auto middle = candidate.getFileName().substring (prefix.length())
                                .dropLastCharacters (extension.length());

        if (middle.isEmpty() || middle.length() > 8 || ! middle.containsOnly ("0123456789abcdef"))
            continue;

        // Only a file of its own: a link is left alone, and so is what it points to.
        if (candidate.isSymbolicLink() || ! candidate.existsAsFile())
            continue;

        removed += candidate.deleteFile() ? 1 : 0;
    }

    return removed;
}
