#include "settings/SettingsFile.h"
#include "platform/PlatformFolders.h"

namespace
{
constexpr auto fileName = "settings.xml";
constexpr auto crashMarkerName = "scan_crash.txt";

/** The parser returns what it has got from a file cut short (inside the root's tag, say)
    without noting any damage; a whole document ends by closing its root element.
*/
bool endsWithItsRoot (const juce::String& text, const juce::XmlElement* root)
{
    if (root == nullptr)
        return false;

    const auto end = text.trimEnd();
    const auto lastTag = end.substring (end.lastIndexOfChar ('<'));

    if (! lastTag.endsWithChar ('>'))
        return false;

    if (lastTag.startsWith ("</"))
        return lastTag.substring (2).dropLastCharacters (1).trim() == root->getTagName();

    // An empty root: the last tag is the root's own.
    return lastTag.endsWith ("/>") && root->getNumChildElements() == 0
        && lastTag.substring (1).initialSectionNotContaining (" \t\r\n/>") == root->getTagName();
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

void SettingsFile::migrateFormer (const juce::File& file, const juce::File& former)
{
    if (file.existsAsFile() || ! former.existsAsFile())
        return;

    file.getParentDirectory().createDirectory();
    former.copyFileTo (file);

    const auto formerMarker = former.getSiblingFile (crashMarkerName);

    if (formerMarker.existsAsFile())
        formerMarker.copyFileTo (file.getSiblingFile (crashMarkerName));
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

SettingsFile::Loaded SettingsFile::load (const juce::File& file)
{
    Loaded result;

    if (! file.exists())
        return result;

    if (file.existsAsFile())
    {
        const auto text = file.loadFileAsString();
        juce::XmlDocument parser (text);
        result.document = parser.getDocumentElement();

        if (parser.getLastParseError().isNotEmpty() || ! endsWithItsRoot (text, result.document.get()))
            result.document = nullptr;
    }

    if (result.document != nullptr)
        return result;

    const auto aside = file.getSiblingFile (file.getFileNameWithoutExtension() + ".unreadable"
                                            + file.getFileExtension())
                           .getNonexistentSibling (true);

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

    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return juce::Result::fail (temporary.getFile().getFullPathName() + ": "
                                       + out.getStatus().getErrorMessage());

        document.writeTo (out, {});
        out.flush(); // forces the data to disk on posix before the rename makes it the file

        if (out.getStatus().failed())
            return juce::Result::fail (temporary.getFile().getFullPathName() + ": "
                                       + out.getStatus().getErrorMessage());
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail (file.getFullPathName() + ": "
                                   + juce::String::fromUTF8 ("置き換えできませんでした"));

    return juce::Result::ok();
}
