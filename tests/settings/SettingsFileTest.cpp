// The settings file: its form, the limits and defaults of reading, writing and the move from the
// former product's folder.

#include "settings/AppSettings.h"
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Parses the text with the framework's reader and records a test failure that shows the text if it
// does not parse, so a broken fixture is reported where it was written; the null result is still
// returned.
std::unique_ptr<juce::XmlElement> element (const juce::String& text)
{
    auto xml = juce::parseXML (text);
    EXPECT_NE (xml, nullptr) << text;
    return xml;
}

// The name is pasted into the attribute as it is, with no escaping, so a name given here must not
// hold a double quote or an ampersand.
std::unique_ptr<juce::XmlElement> preset (const juce::String& name)
{
    return element ("<PRESET name=\"" + name + "\" inputGain=\"1.5\" outputGain=\"-2.0\"/>");
}

// Each field that the round-trip test checks gets a value other than its read default: gains not
// 0, fftOrder 12 rather than 11, uiScale 130 rather than 115, and miniOnClose false rather than
// true. A field that the writer drops or the reader ignores therefore shows up as a mismatch.
AppSettings fullSettings()
{
    AppSettings s;
    s.inputGainDb = 3.5f;
    s.outputGainDb = -7.25f;
    // Non-ASCII text checks that attributes are written and read back as UTF-8.
    s.monitorDevice = juce::String::fromUTF8 ("ヘッドホン (Simulated)");
    s.monitorOn = true;
    s.spectrumSource = 1;
    s.fftOrder = 12;
    s.stableMarginMs = 20;
    // The device setup is stored as a child element, and it is later compared as a structure with
    // isEquivalentTo.
    s.deviceSetup = element ("<DEVICESETUP deviceType=\"Windows Audio\" audioOutputDeviceName=\"CABLE Input\"/>");
    // The semicolon-separated folder list is one attribute, and it is expected back exactly as
    // written.
    s.scanPath = "/a/vst3;/b/vst3";
    // Descriptions as the framework writes them: the reader keeps what it reads of them.
    juce::PluginDescription gain;
    gain.name = "Gain";
    gain.pluginFormatName = "VST3";
    // The framework's own description, as one line with no header, so that it can be pasted inside
    // another element's text.
    const auto description = gain.createXml()->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    s.knownPlugins = element ("<KNOWNPLUGINS>" + description + "</KNOWNPLUGINS>");
    // The same description is nested in a SLOT, so the chain child holds what the framework
    // writes; the state string is taken as it is.
    s.plugins = element ("<PLUGINS><SLOT bypass=\"1\" state=\"4.abcd\">" + description + "</SLOT></PLUGINS>");
    s.miniOnClose = false;
    s.uiScale = 130;
    s.hideCableNotice = true;
    s.presets.push_back (preset ("A"));
    s.presets.push_back (preset (juce::String::fromUTF8 ("デフォルト")));
    // With two presets, index 1 is in range and reads back unchanged; out-of-range values are
    // clamped, as ReadingAppliesLimitsAndDefaults shows.
    s.currentPreset = 1;
    s.presetDirty = true;
    // Both coordinates are set: a window with miniX -1 counts as unplaced, and then no position is
    // written.
    s.miniX = 40;
    s.miniY = 60;
    return s;
}

/** Runs body in a child process whose files cannot grow past limitBytes, as on a disk that
    is full; the child's exit code is body's result.
*/
int withFileSizeLimit (rlim_t limitBytes, const std::function<int()>& body)
{
    // The size limit below applies only to the child, so the test process itself can still write
    // freely. Both processes see the same disk, so what the child wrote can be checked afterwards.
    const auto pid = ::fork();

    // In the child, _exit ends the process without running the static destructors and exit
    // handlers of the copied test runner, so the test framework's teardown does not run a second
    // time.
    if (pid == 0)
    {
        // Past the limit a write fails (instead of the signal ending the process).
        ::signal (SIGXFSZ, SIG_IGN);
        // The soft and hard limits are equal, so the child cannot raise them again. With 8192, any
        // write past byte 8192 of a file fails.
        const rlimit limit { limitBytes, limitBytes };
        ::setrlimit (RLIMIT_FSIZE, &limit);
        ::_exit (body());
    }

    // The parent blocks until the child ends, so the files are final before the caller looks at
    // them.
    int status = 0;
    ::waitpid (pid, &status, 0);
    // A child killed by a signal maps to 128 plus the signal number, so a crash never reads as
    // exit code 0, which callers use for the expected outcome; SIGSEGV (11) gives 139.
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}

/** Settings with many presets: a document of several tens of kilobytes. */
AppSettings largeSettings()
{
    AppSettings s;

    // Each preset is at least about 60 bytes of text, so 160 of them come to about 10 kB, more
    // than the 8192-byte limit used by the tests that fill the disk.
    for (int i = 0; i < 160; ++i)
        s.presets.push_back (preset ("preset " + juce::String (i)));

    return s;
}

// Goes through the real file: save, load, then fromXml. A failed save or load records a failure
// but carries on, and fromXml of null gives the defaults, so the field checks that follow then
// fail visibly.
AppSettings readBack (const AppSettings& s)
{
    const auto file = settingsFile();
    EXPECT_TRUE (SettingsFile::save (*s.toXml(), file).wasOk());
    const auto loaded = SettingsFile::load (file);
    EXPECT_NE (loaded.document, nullptr);
    return AppSettings::fromXml (loaded.document.get());
}
}

// The expected paths sit under ~/.config. The last check requires that computing the path creates
// no folder.
TEST (SettingsFile, LivesInTheUsersApplicationDataFolder)
{
    const auto config = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
    EXPECT_EQ (settingsFile(), config.getChildFile ("Orlenza/settings.xml"));
    EXPECT_EQ (SettingsFile::formerFile(), config.getChildFile ("Kelvane/settings.xml"));
    EXPECT_FALSE (settingsFile().getParentDirectory().exists()) << "settingsFile() creates nothing";
}

TEST (SettingsFile, EveryAttributeAndChildIsWrittenInOrderAndReadBack)
{
    const auto original = fullSettings();
    const auto back = readBack (original);

    EXPECT_FLOAT_EQ (back.inputGainDb, 3.5f);
    EXPECT_FLOAT_EQ (back.outputGainDb, -7.25f);
    EXPECT_EQ (back.monitorDevice, original.monitorDevice);
    EXPECT_TRUE (back.monitorOn);
    EXPECT_EQ (back.spectrumSource, 1);
    EXPECT_EQ (back.fftOrder, 12);
    EXPECT_EQ (back.stableMarginMs, 20);
    // The original never set stableMigrated, so the writer must set it on every save.
    EXPECT_TRUE (back.stableMigrated) << "every save marks the migration as tried";
    ASSERT_NE (back.deviceSetup, nullptr);
    // With false, the attribute order must match as well, not only the names and values.
    EXPECT_TRUE (back.deviceSetup->isEquivalentTo (original.deviceSetup.get(), false));
    // value_or turns an empty optional into a failed comparison rather than an exception.
    EXPECT_EQ (back.scanPath.value_or ("?"), "/a/vst3;/b/vst3");
    ASSERT_NE (back.knownPlugins, nullptr);
    EXPECT_TRUE (back.knownPlugins->isEquivalentTo (original.knownPlugins.get(), false));
    ASSERT_NE (back.plugins, nullptr);
    EXPECT_TRUE (back.plugins->isEquivalentTo (original.plugins.get(), false));
    EXPECT_FALSE (back.miniOnClose);
    EXPECT_EQ (back.uiScale, 130);
    EXPECT_TRUE (back.hideCableNotice);
    ASSERT_EQ (back.presets.size(), 2u);
    EXPECT_TRUE (back.presets[1]->isEquivalentTo (original.presets[1].get(), false));
    EXPECT_EQ (back.currentPreset, 1);
    EXPECT_TRUE (back.presetDirty);
    EXPECT_EQ (back.miniX, 40);
    EXPECT_EQ (back.miniY, 60);

    // The raw file is parsed again without SettingsFile, to look at exactly what was written.
    const auto document = juce::parseXML (settingsFile());
    ASSERT_NE (document, nullptr);
    // The root stays KELVANE even though the folder is Orlenza; the reader accepts any root tag,
    // as the ANYROOT and OTHER cases show.
    EXPECT_EQ (document->getTagName(), "KELVANE");

    juce::StringArray attributes, children;

    for (int i = 0; i < document->getNumAttributes(); ++i)
        attributes.add (document->getAttributeName (i));

    for (auto* child : document->getChildIterator())
        children.add (child->getTagName());

    // The order is fixed. scanPath, miniX and miniY appear only because fullSettings sets them.
    EXPECT_EQ (attributes.joinIntoString (","),
               "inputGain,outputGain,monitorDevice,monitorOn,spectrumSource,fftOrder,stableMarginMs,"
               "stableMigrated,scanPath,miniOnClose,uiScale,hideCableNotice,miniX,miniY");
    EXPECT_EQ (children.joinIntoString (","), "DEVICESETUP,KNOWNPLUGINS,PLUGINS,PRESETS");
    // The header is checked on the raw text, because a parsed element does not keep it.
    EXPECT_TRUE (settingsFile().loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

// Default settings: the optional children are missing, but PLUGINS and PRESETS are still written,
// even when empty.
TEST (SettingsFile, OptionalPartsAreLeftOutAndAnEmptyChainStillWritten)
{
    AppSettings s;
    const auto document = s.toXml();

    EXPECT_EQ (document->getChildByName ("DEVICESETUP"), nullptr);
    EXPECT_EQ (document->getChildByName ("KNOWNPLUGINS"), nullptr);
    ASSERT_NE (document->getChildByName ("PLUGINS"), nullptr);
    EXPECT_EQ (document->getChildByName ("PLUGINS")->getNumChildElements(), 0);
    EXPECT_NE (document->getChildByName ("PRESETS"), nullptr);
    EXPECT_FALSE (document->hasAttribute ("miniX")) << "an unplaced mini window stores no position";
    EXPECT_FALSE (document->hasAttribute ("scanPath"));

    // An unset optional writes no attribute, while an empty string writes an empty one. This
    // matches the reader: a missing scanPath keeps the defaults, and an empty one means no
    // folders.
    s.scanPath = juce::String();
    EXPECT_TRUE (s.toXml()->hasAttribute ("scanPath")) << "an empty folder list is kept as such";
}

// One reading case: raw attribute text and child text that are put into a root element, a check on
// the result, and a message shown on failure.
struct ReadCase
{
    const char* attributes;    // on the root element
    const char* children;      // inside it
    std::function<bool (const AppSettings&)> holds;
    const char* what;
};

TEST (SettingsFile, ReadingAppliesLimitsAndDefaults)
{
    // Worked examples: fftOrder is clamped to 10 ... 12; uiScale 120 falls back to 115, while 100
    // and 130 are kept; current 7 of three presets becomes index 2 and stays dirty; current -5
    // becomes index 0 with dirty dropped; with no presets, dirty is dropped.
    const std::vector<ReadCase> cases {
        { "", "", [] (auto& s) { return s.inputGainDb == 0.0f && s.outputGainDb == 0.0f; }, "gains default to 0 dB" },
        { "inputGain=\"30\" outputGain=\"-99\"", "", [] (auto& s) { return s.inputGainDb == 24.0f && s.outputGainDb == -24.0f; }, "gains are limited to -24 ... +24" },
        { "inputGain=\"nan\" outputGain=\"inf\"", "", [] (auto& s) { return s.inputGainDb == 0.0f && s.outputGainDb == 0.0f; }, "gains that are no number read as 0" },
        { "inputGain=\"-inf\" outputGain=\"1e999\"", "", [] (auto& s) { return s.inputGainDb == 0.0f && s.outputGainDb == 0.0f; }, "infinite gains read as 0" },
        { "inputGain=\"loud\"", "", [] (auto& s) { return s.inputGainDb == 0.0f; }, "text reads as 0" },
        { "inputGain=\"-12.5\"", "", [] (auto& s) { return s.inputGainDb == -12.5f; }, "a gain in range is kept" },
        { "", "", [] (auto& s) { return s.stableMarginMs == 5; }, "margin defaults to 5" },
        { "stableMarginMs=\"0\"", "", [] (auto& s) { return s.stableMarginMs == 1; }, "margin at least 1" },
        { "stableMarginMs=\"99\"", "", [] (auto& s) { return s.stableMarginMs == 50; }, "margin at most 50" },
        { "", "", [] (auto& s) { return s.fftOrder == 11; }, "FFT order defaults to 11" },
        { "fftOrder=\"9\"", "", [] (auto& s) { return s.fftOrder == 10; }, "FFT order 9 reads as 10" },
        { "fftOrder=\"13\"", "", [] (auto& s) { return s.fftOrder == 12; }, "FFT order 13 reads as 12" },
        { "", "", [] (auto& s) { return s.uiScale == 115; }, "scale defaults to 115" },
        { "uiScale=\"120\"", "", [] (auto& s) { return s.uiScale == 115; }, "scale 120 counts as 115" },
        { "uiScale=\"100\"", "", [] (auto& s) { return s.uiScale == 100; }, "scale 100 is kept" },
        { "uiScale=\"130\"", "", [] (auto& s) { return s.uiScale == 130; }, "scale 130 is kept" },
        { "spectrumSource=\"1\"", "", [] (auto& s) { return s.spectrumSource == 1; }, "source 1 is the output" },
        { "spectrumSource=\"2\"", "", [] (auto& s) { return s.spectrumSource == 0; }, "any other source is the input" },
        { "", "", [] (auto& s) { return s.miniOnClose && ! s.hideCableNotice && ! s.monitorOn; }, "switch defaults" },
        { "miniOnClose=\"0\" hideCableNotice=\"1\" monitorOn=\"1\"", "", [] (auto& s) { return ! s.miniOnClose && s.hideCableNotice && s.monitorOn; }, "switches are read" },
        { "monitorOn=\"abc\"", "", [] (auto& s) { return ! s.monitorOn; }, "a boolean that is no number is false" },
        { "", "", [] (auto& s) { return ! s.stableMigrated; }, "a missing migration flag means not yet tried" },
        { "", "", [] (auto& s) { return ! s.scanPath.has_value(); }, "a missing scan path keeps the defaults" },
        { "scanPath=\"\"", "", [] (auto& s) { return s.scanPath.has_value() && s.scanPath->isEmpty(); }, "an empty scan path means no folders" },
        { "", "", [] (auto& s) { return s.miniX == -1 && s.miniY == -1; }, "no mini position" },
        { "miniX=\"10\"", "", [] (auto& s) { return s.miniX == 10 && s.miniY == 0; }, "miniY defaults to 0 with miniX" },
        { "miniY=\"10\"", "", [] (auto& s) { return s.miniX == -1 && s.miniY == -1; }, "miniY alone is ignored" },
        { "", "<PRESETS current=\"7\" dirty=\"1\"><PRESET name=\"a\"/><PRESET name=\"b\"/><PRESET name=\"c\"/></PRESETS>",
          [] (auto& s) { return s.presets.size() == 3 && s.currentPreset == 2 && s.presetDirty; }, "current 7 of three is the third" },
        { "", "<PRESETS current=\"-5\" dirty=\"1\"><PRESET name=\"a\"/><PRESET name=\"b\"/></PRESETS>",
          [] (auto& s) { return s.currentPreset == 0 && ! s.presetDirty; }, "current -5 is the first, not dirty" },
        { "", "<PRESETS current=\"1\" dirty=\"0\"><PRESET name=\"a\"/><PRESET name=\"b\"/></PRESETS>",
          [] (auto& s) { return s.currentPreset == 1 && ! s.presetDirty; }, "a clean current preset" },
        { "", "<PRESETS current=\"0\" dirty=\"1\"/>", [] (auto& s) { return s.presets.empty() && ! s.presetDirty; }, "no presets, nothing dirty" },
        { "", "<PRESETS><PRESET name=\"a\"/><OTHER/><PRESET name=\"b\"/></PRESETS>",
          [] (auto& s) { return s.presets.size() == 2 && s.currentPreset == 0; }, "only PRESET children, current defaults to 0" },
    };

    for (const auto& c : cases)
    {
        // The root tag is a made-up name, to show that the tag is not checked. With empty
        // attributes the text becomes "<ANYROOT >", which is still well formed.
        const auto document = element (juce::String ("<ANYROOT ") + c.attributes + ">" + c.children + "</ANYROOT>");
        EXPECT_TRUE (c.holds (AppSettings::fromXml (document.get()))) << c.what;
    }

    // A null document gives the defaults rather than failing.
    const auto defaults = AppSettings::fromXml (nullptr);
    EXPECT_EQ (defaults.uiScale, 115);
    EXPECT_TRUE (defaults.presets.empty());
    EXPECT_EQ (defaults.deviceSetup, nullptr);
}

TEST (SettingsFile, AGainOutOfRangeIsWrittenBackLimited)
{
    const auto file = settingsFile();
    file.getParentDirectory().createDirectory();
    // The file is written directly, not through save, so that out-of-range values reach the disk.
    file.replaceWithText ("<KELVANE inputGain=\"30\" outputGain=\"nan\"/>");

    // Load, then save, then load again: 30 is clamped to 24 and nan becomes 0 on the first read,
    // and the clamped values are what get saved.
    const auto back = readBack (AppSettings::fromXml (SettingsFile::load (file).document.get()));
    EXPECT_EQ (back.inputGainDb, 24.0f);
    EXPECT_EQ (back.outputGainDb, 0.0f);
    // The raw file is read, to show that the limited value is what was stored.
    EXPECT_EQ (juce::parseXML (file)->getDoubleAttribute ("inputGain"), 24.0);
}

//==============================================================================
struct MigrationCase
{
    // The first three fields say which files exist before the copy: the former settings, its
    // scan_crash.txt marker, and a settings file in the new place. The last two are what the copy
    // should produce.
    bool formerSettings, formerMarker, newExists;
    bool expectCopied, expectMarker;
};

TEST (SettingsFile, TheFormerFolderIsCopiedOnceWhenThereIsNoFileYet)
{
    // Rows: both former files and no new file copies both; settings alone copies no marker; an
    // existing new file blocks all copying and keeps its gain of -3; a marker with no former
    // settings copies nothing.
    const std::vector<MigrationCase> cases {
        { true,  true,  false, true,  true  },
        { true,  false, false, true,  false },
        { true,  true,  true,  false, false },
        { false, true,  false, false, false },
    };

    for (const auto& c : cases)
    {
        // A unique path that does not exist yet, used as a private root so that each row starts
        // empty.
        const auto root = juce::File::createTempFile ("migration");
        const auto file = root.getChildFile ("Orlenza/settings.xml");
        const auto former = root.getChildFile ("Kelvane/settings.xml");
        former.getParentDirectory().createDirectory();

        if (c.formerSettings)
            former.replaceWithText ("<KELVANE inputGain=\"6\"/>");

        if (c.formerMarker)
            former.getSiblingFile ("scan_crash.txt").replaceWithText ("/x/Crash.vst3");

        if (c.newExists)
        {
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<KELVANE inputGain=\"-3\"/>");
        }

        // The returned result is not checked here; the files on disk decide the outcome.
        SettingsFile::migrateFormer (file, former);

        const auto gain = AppSettings::fromXml (SettingsFile::load (file).document.get()).inputGainDb;
        const auto marker = file.getSiblingFile ("scan_crash.txt");

        // For example, row three: nothing is copied but the new file exists, so -3 is expected;
        // row four copies nothing and has no file, so the default 0 is expected.
        const auto expectedGain = c.expectCopied ? 6.0f : (c.newExists ? -3.0f : 0.0f);
        EXPECT_EQ (gain, expectedGain) << "copied settings are read as the program's own; an existing file stays";

        EXPECT_EQ (marker.existsAsFile(), c.expectMarker);

        if (c.expectMarker)
        {
            EXPECT_EQ (marker.loadFileAsString(), "/x/Crash.vst3");
        }

        // The copy leaves the source in place: the former settings exist afterwards exactly when
        // they existed before.
        EXPECT_EQ (former.existsAsFile(), c.formerSettings) << "the former files stay";
        // Removed for each row, so no row sees files left by another.
        root.deleteRecursively();
    }
}

//==============================================================================
TEST (SettingsFile, AnUnreadableFileIsKeptAsideAndReportedOnce)
{
    const auto file = settingsFile();
    file.getParentDirectory().createDirectory();
    // The text stops in the middle of a start tag, so it cannot parse.
    const juce::String broken ("<KELVANE inputGain=\"3\"><PRESETS><PRESET name=\"mine\"");
    file.replaceWithText (broken);

    const auto first = SettingsFile::load (file);
    EXPECT_EQ (first.document, nullptr);
    // The original bytes are kept in the same folder under another name, and problemText gives
    // that path so the user can find it.
    ASSERT_TRUE (first.keptAside.existsAsFile());
    EXPECT_EQ (first.keptAside.loadFileAsString(), broken);
    EXPECT_EQ (first.keptAside.getParentDirectory(), file.getParentDirectory());
    EXPECT_TRUE (first.problemText().contains (first.keptAside.getFullPathName()));

    // The defaults written over it do not touch the kept copy, and the next start is quiet.
    ASSERT_TRUE (SettingsFile::save (*AppSettings().toXml(), file).wasOk());
    // Saving replaces settings.xml only; the copy set aside has its own name.
    EXPECT_EQ (first.keptAside.loadFileAsString(), broken);

    const auto second = SettingsFile::load (file);
    EXPECT_NE (second.document, nullptr);
    // Problem text appears only when something was set aside.
    EXPECT_TRUE (second.problemText().isEmpty());

    // A second broken file gets a name of its own.
    file.replaceWithText ("not xml");
    const auto third = SettingsFile::load (file);
    ASSERT_TRUE (third.keptAside.existsAsFile());
    // Each broken file gets a distinct name, so an earlier copy is never overwritten.
    EXPECT_NE (third.keptAside, first.keptAside);
    EXPECT_EQ (first.keptAside.loadFileAsString(), broken);

    // Damage that the parser reads past is damage all the same.
    for (const auto* damaged : { "<KELVANE inputGain=\"3\"", "<KELVANE a=\"&bogus;\"/>", "" })
    {
        // Cases: an unclosed start tag, an unknown entity, and an empty file. Each must be refused
        // and set aside.
        file.replaceWithText (damaged);
        const auto loaded = SettingsFile::load (file);
        EXPECT_EQ (loaded.document, nullptr) << damaged;
        EXPECT_TRUE (loaded.keptAside.existsAsFile()) << damaged;
    }
}

// A missing file is not damage: there is no document, nothing is set aside, and there is no text
// for the user.
TEST (SettingsFile, NoFileIsNoProblem)
{
    const auto loaded = SettingsFile::load (settingsFile());
    EXPECT_EQ (loaded.document, nullptr);
    EXPECT_TRUE (loaded.problemText().isEmpty());
}

// If the save wrote into the existing file, both names would show 2. A rename puts a new file
// under the name, so the hard link keeps 1.
TEST (SettingsFile, WritingReplacesTheFileByRenaming)
{
    const auto file = settingsFile();
    ASSERT_TRUE (SettingsFile::save (*element ("<KELVANE inputGain=\"1\"/>"), file).wasOk());

    // A second name for the old file: written in place, it would change too.
    const auto oldName = file.getSiblingFile ("old-link.xml");
    // link() returns 0 on success; both names share one file until the save.
    ASSERT_EQ (::link (file.getFullPathName().toRawUTF8(), oldName.getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE (SettingsFile::save (*element ("<KELVANE inputGain=\"2\"/>"), file).wasOk());
    EXPECT_EQ (juce::parseXML (file)->getIntAttribute ("inputGain"), 2);
    EXPECT_EQ (juce::parseXML (oldName)->getIntAttribute ("inputGain"), 1);

    oldName.deleteFile();
    // Once the link is removed, any other file left would be a save's temporary.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1)
        << "no temporary file is left behind";
}

TEST (SettingsFile, AFailedWriteIsReported)
{
    // The settings file's place is taken by a folder that cannot be replaced.
    const auto file = settingsFile();
    // create() makes the parent folders, so settings.xml becomes a folder holding keep.txt, and
    // renaming a file over a non-empty folder fails.
    file.getChildFile ("keep.txt").create();

    const auto result = SettingsFile::save (*AppSettings().toXml(), file);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
    EXPECT_TRUE (file.getChildFile ("keep.txt").existsAsFile());

    // And a folder that cannot be made.
    const auto blocked = juce::File::createTempFile ("blocker");
    // A plain file stands where the Orlenza folder's parent would be, so the folder cannot be
    // created.
    blocked.create();
    EXPECT_TRUE (SettingsFile::save (*AppSettings().toXml(), blocked.getChildFile ("Orlenza/settings.xml")).failed());
    blocked.deleteFile();
}

// fixes: a read-only file was replaced by the save's rename, which needs only the folder. The
// superuser may write any file, so the file's own bits decide, as they would for its owner.
TEST (SettingsFile, AFileTheUserMadeReadOnlyIsLeftAsItIs)
{
    // Only the owner's write bit differs: 0444 and 0400 lack it and must be refused, while 0644
    // and 0600 have it and must save.
    const struct { int mode; bool saves; } cases[] = { { 0444, false }, { 0400, false }, { 0644, true }, { 0600, true } };
    const auto file = settingsFile();

    for (const auto& c : cases)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText ("<KELVANE inputGain=\"1\"/>"));
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), (mode_t) c.mode), 0);

        const auto result = SettingsFile::save (*element ("<KELVANE inputGain=\"2\"/>"), file);
        EXPECT_EQ (result.wasOk(), c.saves) << std::oct << c.mode;
        // A refused save must leave the old content, 1.
        EXPECT_EQ (juce::parseXML (file)->getIntAttribute ("inputGain"), c.saves ? 2 : 1) << std::oct << c.mode;

        if (! c.saves)
        {
            // The message begins with the file's path, so the user can see which file was meant.
            EXPECT_TRUE (result.getErrorMessage().startsWith (file.getFullPathName())) << result.getErrorMessage();
            struct stat info {};
            ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
            // Masking with 0777 compares only the permission bits, not the file type bits.
            EXPECT_EQ (info.st_mode & 0777, (mode_t) c.mode) << "the user's own file, untouched";
        }

        // Whether or not the save worked, no temporary file may remain.
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << std::oct << c.mode;
        ::chmod (file.getFullPathName().toRawUTF8(), 0644);
        file.deleteFile();
    }
}

// fixes: the temporary file of a save that was killed while it wrote stayed for good.
TEST (SettingsFile, TheLeftoversOfAKilledSaveAreRemovedAndNothingElse)
{
    // removeLeftovers must delete only plain files named like a save's temporary file; the names,
    // folder and link below must all survive.
    const auto file = settingsFile();
    const auto folder = file.getParentDirectory();
    folder.createDirectory();
    ASSERT_TRUE (file.replaceWithText ("<KELVANE/>"));

    // The name a save's temporary file gets, as a kill leaves it: half written.
    const auto killed = juce::TemporaryFile (file).getFile();
    ASSERT_TRUE (killed.getFileName().startsWith ("settings_temp")) << killed.getFileName();
    // Cut off part way, as a killed write would leave it.
    ASSERT_TRUE (killed.replaceWithText ("<KELVANE inputGa"));
    // The shortest hex suffix still counts as a leftover.
    ASSERT_TRUE (folder.getChildFile ("settings_temp0.xml").replaceWithText ("x"));

    // Not its own: other names, a folder, and a link whose target lies elsewhere.
    const juce::StringArray others { "settings_tempnothex.xml", "settings_temp123456789.xml", "settings_temp12.txt",
                                     "other_temp12.xml", "settings.xml.bak", "scan_crash.txt" };

    for (const auto& name : others)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("keep"));

    folder.getChildFile ("settings_tempab.xml").createDirectory();
    const auto elsewhere = folder.getParentDirectory().getChildFile ("elsewhere.xml");
    ASSERT_TRUE (elsewhere.replaceWithText ("keep"));
    // settings_tempcd.xml is a link to a file outside the folder, and removing must not follow it
    // to the target.
    ASSERT_TRUE (elsewhere.createSymbolicLink (folder.getChildFile ("settings_tempcd.xml"), true));

    // Two: the killed save's file and settings_temp0.xml.
    EXPECT_EQ (SettingsFile::removeLeftovers (file), 2);
    EXPECT_FALSE (killed.exists());
    EXPECT_FALSE (folder.getChildFile ("settings_temp0.xml").exists());

    for (const auto& name : others)
        EXPECT_TRUE (folder.getChildFile (name).existsAsFile()) << name;

    EXPECT_TRUE (folder.getChildFile ("settings_tempab.xml").isDirectory());
    EXPECT_TRUE (folder.getChildFile ("settings_tempcd.xml").isSymbolicLink());
    EXPECT_EQ (elsewhere.loadFileAsString(), "keep");
    EXPECT_EQ (file.loadFileAsString(), "<KELVANE/>");
    elsewhere.deleteFile();
}

TEST (SettingsFile, AShortWriteOnAFullDiskLeavesTheOldFileWhole)
{
    const auto file = settingsFile();
    ASSERT_TRUE (SettingsFile::save (*fullSettings().toXml(), file).wasOk());
    const auto before = file.loadFileAsString();
    // The old file is below 8192 bytes, so only the larger new document can hit the limit.
    ASSERT_LT (before.getNumBytesAsUTF8(), (size_t) 8192);

    const auto large = largeSettings().toXml();
    const auto reported = withFileSizeLimit (8192, [&]
    {
        // The child reports 0 when save says it failed, and 1 otherwise.
        return SettingsFile::save (*large, file).failed() ? 0 : 1;
    });

    EXPECT_EQ (reported, 0) << "the write that did not fit is reported as failed";
    EXPECT_EQ (file.loadFileAsString(), before) << "and the good file stays";
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1)
        << "no temporary file is left behind";

    // The parent has no limit, so the same document now fits.
    ASSERT_TRUE (SettingsFile::save (*large, file).wasOk()) << "with room on the disk the same write works";
    EXPECT_EQ (AppSettings::fromXml (SettingsFile::load (file).document.get()).presets.size(), (size_t) 160);
}

TEST (SettingsFile, EveryWellFormedDocumentIsAccepted)
{
    const auto file = settingsFile();
    file.getParentDirectory().createDirectory();

    struct Case { const char* text; bool accepted; };
    // The root tag is not checked, and comments, instructions and blanks after the root are
    // accepted. A comment cut off, or a root left open, is refused.
    const std::vector<Case> cases {
        { "<KELVANE inputGain=\"3\"/>\n<!-- written by hand -->\n", true },
        { "<KELVANE inputGain=\"3\"></KELVANE><?editor keep?>", true },
        { "<?xml version=\"1.0\"?>\n<KELVANE inputGain=\"3\"><PRESETS/></KELVANE>\n<!-- a -->\n<?b c?>\n<!-- d -->  \n", true },
        { "<!-- before --><OTHER inputGain=\"3\"/>", true },
        { "<KELVANE inputGain=\"3\"><PRESETS/></KELVANE><!-- cut sho", false },
        { "<KELVANE inputGain=\"3\"><PRESETS/><!-- a -->", false },
        { "<KELVANE inputGain=\"3\"><PRESETS/>", false },
    };

    for (const auto& c : cases)
    {
        file.getParentDirectory().deleteRecursively();
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (c.text));

        const auto loaded = SettingsFile::load (file);
        EXPECT_EQ (loaded.document != nullptr, c.accepted) << c.text;
        EXPECT_EQ (loaded.keptAside.existsAsFile(), ! c.accepted) << c.text;

        // The guard keeps a case that was wrongly refused from dereferencing null.
        if (c.accepted && loaded.document != nullptr)
        {
            EXPECT_EQ (AppSettings::fromXml (loaded.document.get()).inputGainDb, 3.0f) << c.text;
        }
    }
}

TEST (SettingsFile, AFormerFolderCopyThatStopsHalfWayIsTriedAgain)
{
    const auto file = settingsFile();
    const auto former = SettingsFile::formerFile();
    former.getParentDirectory().createDirectory();
    // The text comes to about 10 kB, so copying it exceeds the child's 8192-byte limit.
    const auto text = largeSettings().toXml()->toString();
    ASSERT_TRUE (former.replaceWithText (text));
    ASSERT_TRUE (former.getSiblingFile ("scan_crash.txt").replaceWithText ("crashed"));

    // The disk fills up during the copy.
    const auto failed = withFileSizeLimit (8192, [&]
    {
        const auto result = SettingsFile::migrateFormer (file, former);
        // The child reports 0 only when the copy fails and there is a text for the user to read.
        return result.failed() && SettingsFile::migrationProblemText (result).isNotEmpty() ? 0 : 1;
    });

    EXPECT_EQ (failed, 0) << "the failed copy is reported, with a text for the user";
    EXPECT_FALSE (file.exists()) << "no half file takes the settings file's place";
    // Nothing is left under the .partial name either.
    EXPECT_FALSE (file.getSiblingFile ("settings.xml.partial").exists());

    // The next start copies again, and this time it works.
    const auto again = SettingsFile::migrateFormer (file, former);
    EXPECT_TRUE (again.wasOk()) << again.getErrorMessage();
    EXPECT_TRUE (SettingsFile::migrationProblemText (again).isEmpty());
    EXPECT_EQ (file.loadFileAsString(), text);
    EXPECT_EQ (file.getSiblingFile ("scan_crash.txt").loadFileAsString(), "crashed");
    EXPECT_TRUE (former.existsAsFile()) << "the former files stay";
    // Two files: settings.xml and the copied scan_crash.txt.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 2);
}
