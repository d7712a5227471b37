// Preset files: export through the file chooser, the written form byte for byte, import of
// both extensions, and files from outside that must leave the presets as they were.

#include "PresetTestSupport.h"

#include "settings/OutsideText.h"
#include "settings/SettingsFile.h"
#include "support/FileSizeLimit.h"
#include "support/ReaderRegressions.h"
#include "ui/GainText.h"
#include "ui/PresetFile.h"

#include <cerrno>
#include <cstring>

using namespace ui_testing;

namespace
{
struct PresetFiles : public PresetRig
{
    PresetFiles()
    {
        // getNonexistentChildFile picks a name that is not yet taken, so each test starts in an
        // empty folder of its own. The tests that count the files left in the folder rely on that.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("presets", {}, false);
        folder.createDirectory();
    }

    ~PresetFiles() override
    {
        // Removes the folder together with every file the test wrote, including any file from an
        // export that failed.
        folder.deleteRecursively();
    }

    /** Everything the presets hold, for "exactly as they were". */
    juce::String presetState() const
    {
        // Builds a snapshot that the tests compare before and after an action, so a single string
        // equality covers every preset at once.
        juce::String text;

        // Each preset goes in as its serialized form on a line of its own. A change to any
        // attribute or child, or to the presets' order or count, therefore changes the text.
        for (auto* preset : main->presets)
            text << MainComponent::presetToString (*preset) << "\n";

        // The index of the preset in use and the unsaved mark are appended. For example, clean
        // presets with the first one in use end in "0 clean". An import that moved the selection
        // or set the mark would also break the comparison.
        return text + juce::String (main->currentPreset) + (main->presetDirty ? " dirty" : " clean");
    }

    juce::File write (const juce::String& name, const juce::String& content)
    {
        const auto file = folder.getChildFile (name);
        // replaceWithText overwrites an existing file of that name. That lets every rejected case
        // below reuse the same "bad.orlzpreset".
        file.replaceWithText (content);
        return file;
    }

    juce::File folder;
};

juce::String bytesOf (const juce::File& file)
{
    // The raw bytes are compared rather than parsed XML, so the header, the line endings and the
    // escapes are checked exactly as they were written.
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data.toString();
}
}

//==============================================================================
TEST_F (PresetFiles, ExportAndImportRoundTripByteForByte)
{
    // Builds a preset worth exporting: one plug-in, an input gain of -3.5 dB, and a name holding a
    // colon and a slash. It is then stored into preset 0, so that preset is clean.
    addZam ("ZamComp");
    setInputGain (-3.5);
    main->renamePreset (0);
    answer (AlertBox::accepted, "Voice: a/b");
    main->overwriteCurrentPreset();

    main->exportPreset (0);
    // The chooser is the front modal component but not an AlertWindow, so dialog() cannot be used
    // to find it.
    auto* chooser = dynamic_cast<juce::FileChooserDialogBox*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (chooser, nullptr);
    EXPECT_EQ (chooser->getName(), utf8 ("プリセットを書き出す"));
    // createLegalFileName drops both ':' and '/', so "Voice: a/b" becomes "Voice ab", and then the
    // extension is added.
    EXPECT_EQ (fileBrowserOf (*chooser)->getSelectedFile (0).getFileName(), "Voice ab.orlzpreset")
        << "the proposal is the name made legal as a file name";

    const auto file = folder.getChildFile ("voice.orlzpreset");
    // chooseFile points the browser at the folder, types the name and confirms with result 1, as a
    // user would.
    chooseFile (file);
    EXPECT_EQ (dialog(), nullptr) << "a clean preset is exported without a word";

    const auto text = bytesOf (file);
    // After the header comes one blank line, and then the root element with its attributes in the
    // order they were set.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PRESET name=\"Voice: a/b\" inputGain=\"-3.5\""))
        << text;
    // If removing every CR LF pair still leaves a '\n', some line ended in a bare LF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends with CR LF";
    EXPECT_TRUE (text.contains ("\r\n  <SLOT bypass=\"0\" state=\""));
    EXPECT_TRUE (text.endsWith ("</PRESET>\r\n"));

    const auto before = main->presets.size();
    // The imported name collides with preset 0's name, so it gets " (2)". The new row is appended
    // at index `before`, the old count, and only that row is selected.
    main->importPreset();
    chooseFile (file);
    ASSERT_EQ (main->presets.size(), before + 1);
    auto* imported = main->presets.getLast();
    EXPECT_EQ (imported->getStringAttribute ("name"), "Voice: a/b (2)");
    EXPECT_EQ (main->currentPreset, 0) << "an import is not applied";
    EXPECT_EQ (main->presetList.getSelectedRow(), before);

    // Under its first name again, the imported preset writes the very same bytes.
    juce::XmlElement renamed (*imported);
    // With the original name restored, any byte difference can only come from the trip through
    // reading and writing again.
    renamed.setAttribute ("name", "Voice: a/b");
    const auto again = folder.getChildFile ("again.orlzpreset");
    // The target has never existed, so the write goes through without any question about replacing
    // a file.
    main->writePresetFile (renamed, again, false);
    EXPECT_EQ (bytesOf (again), text);

    // Applied, it is the chain that was exported.
    main->requestSwitch (before);
    ASSERT_EQ (engine.slots.size(), 1u);
    EXPECT_EQ (engine.slots[0]->description.name, "ZamComp");
    EXPECT_EQ (engine.inputGainDb.load(), -3.5f);
    EXPECT_FALSE (marked());
}

TEST_F (PresetFiles, TheFormOfASmallPresetIsFixed)
{
    juce::XmlElement preset ("PRESET");
    // The name mixes characters beyond ASCII with an ampersand and quotes, so the expected bytes
    // check character references and the escaping of & and " together.
    preset.setAttribute ("name", utf8 ("声 & \"配信\""));
    preset.setAttribute ("inputGain", -3.5);
    preset.setAttribute ("outputGain", 2.0);
    const auto file = folder.getChildFile ("small.orlzpreset");
    // Gains of -3.5 and 2.0 are written as "-3.5" and "2.0", always with a decimal point.
    main->writePresetFile (preset, file, false);

    // The framework's default form: characters beyond ASCII as references, attributes wrapped
    // past 60 columns.
    EXPECT_EQ (bytesOf (file), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                               "<PRESET name=\"&#22768; &amp; &quot;&#37197;&#20449;&quot;\" inputGain=\"-3.5\"\r\n"
                               "        outputGain=\"2.0\"/>\r\n");

    // isEquivalentTo with false also compares the attributes' order. Reading the file back must
    // therefore give the name, the gains and their order exactly as they were written.
    auto back = PresetFile::read (file);
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->isEquivalentTo (&preset, false));
}

TEST_F (PresetFiles, ImportNamesTheFormerExtensionAndRepeats)
{
    // The four files cover: the former extension with an XML header and no name; a name with
    // spaces around it plus an unknown attribute and child; an empty name; and a lower-case root
    // tag.
    const auto nameless = write ("Old voice.kelvanepreset", "<?xml version=\"1.0\"?><PRESET inputGain=\"2\"/>");
    const auto named = write ("x.orlzpreset", utf8 ("<PRESET name=\"  配信  \" extra=\"kept\"><NOTE/></PRESET>"));
    const auto emptyName = write ("y.orlzpreset", "<PRESET name=\"\"/>");
    const auto lowerCase = write ("z.orlzpreset", "<preset name=\"small letters\"/>");

    // The nameless file is imported twice. Its name comes from the file name without the
    // extension, so the second copy becomes "Old voice (2)".
    for (const auto& file : { nameless, nameless, named, emptyName, lowerCase })
        main->importPresetFile (file);

    EXPECT_EQ (dialog(), nullptr);
    // The name is trimmed of its spaces, and the empty name falls back to a fixed preset name
    // rather than to the file's name.
    EXPECT_EQ (presetNames(), strings ({ utf8 ("デフォルト"), "Old voice", "Old voice (2)", utf8 ("配信"),
                                         utf8 ("プリセット"), "small letters" }));
    EXPECT_EQ (main->presets[1]->getDoubleAttribute ("inputGain"), 2.0);
    EXPECT_FALSE (main->presets[3]->hasAttribute ("extra")) << "what the program does not read is not kept";
    EXPECT_EQ (main->presets[3]->getChildByName ("NOTE"), nullptr);
    EXPECT_EQ (main->presets[5]->getTagName(), "PRESET") << "stored in the one spelling";

    // Kept so through the settings file.
    restart();
    EXPECT_EQ (main->presets.size(), 6);
    EXPECT_EQ (main->presets[5]->getTagName(), "PRESET");
}

TEST_F (PresetFiles, EveryRejectedFileLeavesThePresetsAsTheyWere)
{
    addZam ("ZamComp");
    // A second preset with a plug-in is saved, and then the gain is changed so the presets are
    // marked unsaved. Every rejection is checked against a state that has something to lose.
    main->saveAsNewPreset();
    answer (AlertBox::accepted, "B");
    setInputGain (2.0);
    tick (10);
    ASSERT_TRUE (marked());

    // A well-formed plug-in description, so that the SLOT cases fail only because of their state
    // value or a missing PLUGIN.
    const juce::String plugin = "<PLUGIN name=\"ZamComp\" format=\"VST3\" uid=\"1\" file=\"/usr/lib/vst3/ZamComp.vst3\"/>";

    struct Case
    {
        const char* what;
        juce::String content;
    };

    // The last case has one good slot and one bad one, and it must be refused as a whole. A reader
    // that added the slots one by one would leave a partial preset behind.
    const std::vector<Case> cases {
        { "an empty file", "" },
        { "not XML", "just some words" },
        { "binary", juce::String::charToString (1) + "\x7f" + "PK" },
        { "another root", "<KELVANE><PRESET name=\"inside\"/></KELVANE>" },
        { "an unfinished attribute", "<PRESET name=\"cut" },
        { "an input gain that is not a number", "<PRESET name=\"n\" inputGain=\"nan\"/>" },
        { "an infinite output gain", "<PRESET name=\"n\" outputGain=\"inf\"/>" },
        { "a negative infinite gain", "<PRESET name=\"n\" inputGain=\"-inf\"/>" },
        { "a gain too large for a double", "<PRESET name=\"n\" outputGain=\"1e999\"/>" },
        { "a state that claims more bytes than it holds", "<PRESET name=\"s\"><SLOT state=\"999999.abc\">" + plugin + "</SLOT></PRESET>" },
        { "a state with a negative count", "<PRESET name=\"s\"><SLOT state=\"-4.abcdef\">" + plugin + "</SLOT></PRESET>" },
        { "a state without a count", "<PRESET name=\"s\"><SLOT state=\"abcdef\">" + plugin + "</SLOT></PRESET>" },
        { "a SLOT without PLUGIN", "<PRESET name=\"s\"><SLOT bypass=\"0\" state=\"0.\"/></PRESET>" },
        { "one good SLOT and one without PLUGIN",
          "<PRESET name=\"s\"><SLOT state=\"0.\">" + plugin + "</SLOT><SLOT state=\"0.\"/></PRESET>" },
    };

    const auto before = presetState();
    // The countdown starts at zero, so any import that scheduled a settings save, even one that
    // was refused, would show up as nonzero.
    main->settingsSaveCountdown = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        main->importPresetFile (write ("bad.orlzpreset", c.content));

        auto* box = dialog();
        ASSERT_NE (box, nullptr) << "the user is told";
        EXPECT_EQ (box->getName(), "Orlenza");
        EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (box->getDescription(), utf8 ("Orlenza のプリセットファイルではありません"));
        // The warning is dismissed before the next case; otherwise dialog() would return this
        // stale box for the next file.
        answer (AlertBox::dismissed);

        EXPECT_EQ (presetState(), before);
        EXPECT_EQ (main->settingsSaveCountdown, 0) << "nothing to save";
    }

    // A missing file is no file either.
    main->importPresetFile (folder.getChildFile ("missing.orlzpreset"));
    ASSERT_NE (dialog(), nullptr);
    answer (AlertBox::dismissed);
    EXPECT_EQ (presetState(), before);
}

TEST_F (PresetFiles, ExportAsksBeforeReplacingAFileItsExtensionLandsOn)
{
    const auto existing = write ("voice.orlzpreset", "keep");

    main->exportPreset (0);
    // The typed ".xml" is replaced by the preset extension rather than added to it. The name
    // therefore lands on the existing "voice.orlzpreset", and the user is asked before it is
    // replaced.
    chooseFile (folder.getChildFile ("voice.xml"));
    auto* question = dialog();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getDescription(), utf8 ("「voice.orlzpreset」は既にあります。置き換えますか？"));
    EXPECT_EQ (buttonTexts (*question), strings ({ utf8 ("置き換える"), utf8 ("キャンセル") }));
    // Cancelling leaves the old bytes in place and writes nothing under either name.
    answer (AlertBox::dismissed);
    EXPECT_EQ (bytesOf (existing), "keep");
    EXPECT_FALSE (folder.getChildFile ("voice.xml").exists());

    main->exportPreset (0);
    chooseFile (folder.getChildFile ("voice.xml"));
    // Accepting replaces the file with preset 0, whose stored name is the default preset's.
    answer (AlertBox::accepted);
    const auto replaced = juce::parseXML (existing);
    ASSERT_NE (replaced, nullptr);
    EXPECT_EQ (replaced->getStringAttribute ("name"), utf8 ("デフォルト"));
    EXPECT_FALSE (folder.getChildFile ("voice.xml").exists());

    // A name whose new extension lands on nothing is written at once, also without one.
    for (const auto* typed : { "fresh.txt", "plain", "upper.ORLZPRESET" })
    {
        main->exportPreset (0);
        chooseFile (folder.getChildFile (typed));
        EXPECT_EQ (dialog(), nullptr) << typed;
    }

    EXPECT_TRUE (folder.getChildFile ("fresh.orlzpreset").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("plain.orlzpreset").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("upper.ORLZPRESET").existsAsFile()) << "the extension is compared ignoring case";
}

TEST_F (PresetFiles, ExportingThePresetInUseWithUnsavedChangesSaysTheyAreNotInTheFile)
{
    // "Other" is saved as a second preset, and then preset 0 is made current again before its gain
    // is changed.
    main->saveAsNewPreset();
    answer (AlertBox::accepted, "Other");
    main->requestSwitch (0);
    setInputGain (6.0); // no tick: the export looks itself

    const auto file = folder.getChildFile ("current.orlzpreset");
    main->exportPreset (0);
    chooseFile (file);
    auto* note = dialog();
    ASSERT_NE (note, nullptr);
    // An info icon rather than a warning, because the export itself succeeded.
    EXPECT_EQ (note->getAlertType(), juce::MessageBoxIconType::InfoIcon);
    EXPECT_TRUE (note->getDescription().contains (utf8 ("保存していない変更はファイルに入っていません"))) << note->getDescription();
    answer (AlertBox::dismissed);

    const auto written = juce::parseXML (file);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getDoubleAttribute ("inputGain"), 0.0) << "the stored preset, not the live gain";

    // Another preset, or the one in use once saved, is exported without the note.
    main->exportPreset (1);
    chooseFile (folder.getChildFile ("other.orlzpreset"));
    EXPECT_EQ (dialog(), nullptr);

    // Once overwritten, preset 0 holds 6 dB. The same export then replaces the file with no note
    // and no question.
    main->overwriteCurrentPreset();
    main->exportPreset (0);
    chooseFile (file);
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (juce::parseXML (file)->getDoubleAttribute ("inputGain"), 6.0);
}

TEST_F (PresetFiles, TheProposedPlaceOfAnExportCanBeWritten)
{
    // A fresh home has no documents folder until a desktop makes one.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The proposal is preset 0's name made legal, followed by the extension.
    const auto name = juce::File::createLegalFileName (main->presets[0]->getStringAttribute ("name")) + ".orlzpreset";

    struct Case { const char* what; bool documentsExist; juce::File folder; };

    // The order of the cases matters. The first case removes the documents folder, where
    // deleteFile only succeeds on an empty folder, and expects the home folder as the proposal.
    // The second case creates the documents folder and expects the proposal there.
    for (const auto& c : { Case { "no documents folder", false, home }, Case { "a documents folder", true, documents } })
    {
        SCOPED_TRACE (c.what);

        if (c.documentsExist)
            ASSERT_TRUE (documents.createDirectory().wasOk());
        else
            ASSERT_TRUE (! documents.exists() || documents.deleteFile()) << "an empty folder only";

        main->exportPreset (0);
        auto* chooser = dynamic_cast<juce::FileChooserDialogBox*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        ASSERT_NE (chooser, nullptr);
        const auto proposed = fileBrowserOf (*chooser)->getSelectedFile (0);
        EXPECT_EQ (proposed, c.folder.getChildFile (name));

        // Save as proposed.
        closeAndSettle (*chooser, 1);
        EXPECT_EQ (dialog(), nullptr) << (dialog() != nullptr ? dialog()->getDescription() : juce::String());
        EXPECT_TRUE (proposed.existsAsFile());
        // The written file and any leftover dialog are removed, so the second case starts as the
        // first one did.
        proposed.deleteFile();
        closeDialogs();
    }
}

TEST_F (PresetFiles, AFailedWriteIsToldWithItsReasonAndChangesNothing)
{
    // A regular file used as a folder makes the write fail with ENOTDIR, while a folder that does
    // not exist gives ENOENT.
    const auto aFile = write ("a file", "not a folder");
    struct Case { juce::File target; int error; };

    for (const auto& c : { Case { folder.getChildFile ("no such folder").getChildFile ("x.orlzpreset"), ENOENT },
                           Case { aFile.getChildFile ("x.orlzpreset"), ENOTDIR } })
    {
        SCOPED_TRACE (c.target.getFullPathName());
        const auto before = presetState();
        main->writePresetFile (*main->presets[0], c.target, false);

        auto* box = dialog();
        ASSERT_NE (box, nullptr);
        // The message is the heading, then the full path, then strerror's text for the expected
        // error number, each on a line of its own.
        EXPECT_EQ (box->getDescription(), utf8 ("書き出せませんでした:\n") + c.target.getFullPathName() + "\n"
                                              + juce::String (std::strerror (c.error)));
        answer (AlertBox::dismissed);
        EXPECT_EQ (presetState(), before);
    }
}

TEST_F (PresetFiles, AnExportThatDoesNotFitOnTheDiskLeavesTheOldFileAndSaysWhy)
{
    // A good file of an earlier export, and a preset whose file is larger than the room left on
    // the disk, yet smaller than the stream's buffer: written in one go, so that the short
    // write is the stream's last and sets no error.
    juce::XmlElement small ("PRESET");
    small.setAttribute ("name", "voice");
    const auto existing = folder.getChildFile ("voice.orlzpreset");
    // A good earlier export. Its bytes are kept so the test can check that a failed replacement
    // leaves them whole.
    main->writePresetFile (small, existing, false);
    const auto good = bytesOf (existing);
    ASSERT_NE (PresetFile::read (existing), nullptr);

    juce::XmlElement large ("PRESET");
    // "voice " repeated 300 times makes a name of 1800 characters, more than the 1024 bytes of
    // room below.
    large.setAttribute ("name", juce::String::repeatedString ("voice ", 300));
    constexpr juce::int64 room = 1024;
    const auto before = presetState();

    // ".xml" lands on the existing "voice.orlzpreset", so the replace question comes first. The
    // limit is set only while the answer is given, so the earlier write and the later checks are
    // not affected by it.
    main->writePresetFile (large, folder.getChildFile ("voice.xml"), false);
    ASSERT_NE (dialog(), nullptr) << "the question to replace the file";
    {
        const testing_support::FileSizeLimit fullDisk (room);
        answer (AlertBox::accepted);
    }

    auto* box = dialog();
    ASSERT_NE (box, nullptr) << "the failure is told";
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    // The message names the file the extension landed on, not the "voice.xml" that was passed in.
    EXPECT_EQ (box->getDescription(), utf8 ("書き出せませんでした:\n") + existing.getFullPathName() + "\n"
                                          + utf8 ("ディスクに書き切れませんでした"));
    answer (AlertBox::dismissed);

    EXPECT_EQ (bytesOf (existing), good) << "the old file stays whole";
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left behind";
    EXPECT_EQ (presetState(), before);

    // With room on the disk the same export replaces it, and import reads it.
    main->writePresetFile (large, folder.getChildFile ("voice.xml"), false);
    answer (AlertBox::accepted);
    EXPECT_EQ (dialog(), nullptr);
    const auto back = PresetFile::read (existing);
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->getStringAttribute ("name"), large.getStringAttribute ("name"));
}

TEST_F (PresetFiles, CancelledChoosersDoNothing)
{
    const auto before = presetState();

    // Both choosers are opened in turn and closed with result 0, as Cancel would close them.
    for (auto open : { std::function<void()> ([this] { main->exportPreset (0); }),
                       std::function<void()> ([this] { main->importPreset(); }) })
    {
        open();
        ASSERT_NE (juce::ModalComponentManager::getInstance()->getModalComponent (0), nullptr);
        closeAndSettle (*juce::ModalComponentManager::getInstance()->getModalComponent (0), 0);
        EXPECT_EQ (dialog(), nullptr);
    }

    EXPECT_EQ (presetState(), before);
    // Neither cancelled chooser wrote anything into the folder.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (PresetFiles, FilesThatOnceFoundAFaultAreToldOrKeptSafely)
{
    const auto cases = testing_support::regressions ("preset");
    ASSERT_GE (cases.size(), 6u);
    // Zeroed so that a refused file which still scheduled a save would show up as nonzero.
    main->settingsSaveCountdown = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        const auto before = presetState();
        {
            // The import runs inside the watchdog's scope, which is given the file's path and five
            // seconds.
            const testing_support::Watchdog watchdog (c.file.getFullPathName().toStdString(), std::chrono::seconds (5));
            main->importPresetFile (c.file);
        }

        if (! c.accepted)
        {
            auto* box = dialog();
            ASSERT_NE (box, nullptr);
            EXPECT_EQ (box->getDescription(), utf8 ("Orlenza のプリセットファイルではありません"));
            answer (AlertBox::dismissed);
            EXPECT_EQ (presetState(), before);
            EXPECT_EQ (main->settingsSaveCountdown, 0);
            continue;
        }

        // Accepted: switched to (the snapshot is taken), kept in the settings file and read at
        // the next start.
        EXPECT_EQ (dialog(), nullptr);
        // Switching to the accepted preset tests that what was read can be applied, not only
        // stored.
        main->requestSwitch (main->presets.size() - 1);
        closeDialogs();
        EXPECT_EQ (main->currentPreset, main->presets.size() - 1);
        EXPECT_TRUE (MainComponent::presetToString (*main->presets.getLast()).isNotEmpty());

        const auto file = settingsFile();
        // The document is saved with the settings writer and read back with the loader before the
        // restart builds from it.
        ASSERT_TRUE (SettingsFile::save (*settingsDocument(), file).wasOk());
        EXPECT_NE (SettingsFile::load (file, false).document, nullptr) << "the next start reads it";
        restart();
        closeDialogs();
        // The countdown is reset after the restart, so the next refused case again starts from
        // zero.
        main->settingsSaveCountdown = 0;
    }
}

TEST_F (PresetFiles, ImportKeepsOnlyWhatItReadsWithinTheLimits)
{
    // The gains lie outside their range, and the file adds an unknown attribute, a NOTE, text, a
    // non-numeric bypass, an extra slot attribute and a child inside PLUGIN.
    const auto file = write ("big gains.orlzpreset",
                             "<PRESET name=\"loud\" inputGain=\"1e9\" outputGain=\"-30\" colour=\"red\">"
                             "<NOTE/>text<SLOT bypass=\"yes\" state=\"0.\" size=\"3\"><PLUGIN name=\"Gone\" extra=\"1\">x</PLUGIN><MORE/></SLOT>"
                             "</PRESET>");
    main->importPresetFile (file);
    ASSERT_EQ (dialog(), nullptr);

    juce::PluginDescription gone;
    gone.name = gone.descriptiveName = "Gone";
    // The gains are clamped: 1e9 becomes 24.0 and -30 becomes -24.0. "yes" is read as bypass 1,
    // and the plug-in is kept only as a description built from its name, so everything else is
    // dropped.
    const auto expected = "<PRESET name=\"loud\" inputGain=\"24.0\" outputGain=\"-24.0\"><SLOT bypass=\"1\" state=\"0.\">"
                        + gone.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                        + "</SLOT></PRESET>";
    EXPECT_EQ (MainComponent::presetToString (*main->presets.getLast()), expected);
    // The clamped value is shown with a sign and one decimal.
    EXPECT_EQ (formatGainDb (main->presets.getLast()->getDoubleAttribute ("inputGain")), utf8 ("+24.0 dB"));
}

TEST_F (PresetFiles, AFileLargerThanAPresetMayBeIsRefusedBeforeItIsRead)
{
    const auto before = presetState();
    const auto file = folder.getChildFile ("huge.orlzpreset");
    {
        // The note attribute alone holds maxPresetBytes bytes, so the tags push the file past the
        // limit. The stream is closed at the end of this scope, before the import opens the file.
        juce::FileOutputStream out (file);
        out << "<PRESET name=\"huge\" note=\"";
        out.writeRepeatedByte ('x', (size_t) OutsideText::maxPresetBytes);
        out << "\"/>";
    }

    main->settingsSaveCountdown = 0;
    // The content would be a well-formed preset, so only its size can explain the refusal.
    main->importPresetFile (file);

    auto* box = dialog();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->getDescription().startsWith (utf8 ("Orlenza のプリセットファイルではありません"))) << box->getDescription();
    EXPECT_TRUE (box->getDescription().contains ("16 MB")) << "and says why";
    answer (AlertBox::dismissed);
    EXPECT_EQ (presetState(), before);
    EXPECT_EQ (main->settingsSaveCountdown, 0);
}
