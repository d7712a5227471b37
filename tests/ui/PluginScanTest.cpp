// The scan dialog: its steps, the report, broken and missing files, pruning and the crash
// marker, with the crashing test module taken down in a process of its own.

#include "ScanTestSupport.h"
#include "UiTestSupport.h"

#include "settings/SettingsFile.h"
#include "ui/LaunchDialog.h"
#include "ui/MainComponent.h"
#include "ui/ScanReport.h"
#include "look/Utf8.h"

#include <cstdlib>

using namespace ui_testing;
using testing_support::fixtureFile;
using testing_support::zamFolder;

namespace
{
struct PluginScan : public AllowWindows, public WithLookAndFeel {};

juce::StringArray paths (int count)
{
    juce::StringArray result;

    for (int i = 1; i <= count; ++i)
        result.add ("/plugins/Broken" + juce::String (i) + ".vst3");

    return result;
}

/** Death tests start the test binary afresh; it must see this test's home, not one of its own. */
void deathTestsShareTheHome()
{
    testing::GTEST_FLAG (death_test_style) = "threadsafe";
    setenv ("ORLENZA_TEST_KEEP_HOME", "1", 1);
}

juce::PluginDescription vst3 (const juce::String& name, const juce::String& file)
{
    juce::PluginDescription d;
    d.name = name;
    d.manufacturerName = "Maker";
    d.pluginFormatName = "VST3";
    d.fileOrIdentifier = file;
    d.uniqueId = d.deprecatedUid = name.hashCode();
    return d;
}
}

TEST_F (PluginScan, TheReportCountsNamesEightFailuresAndCountsTheRest)
{
    const auto head = utf8 ("スキャンが終わりました。\n見つかったVST: ");
    const auto failures = utf8 ("\n\n読み込めなかったファイル（32bit版・壊れたもの等）:\n");
    const auto names = [] (int count)
    {
        juce::String text;

        for (int i = 1; i <= count; ++i)
            text << "Broken" << i << ".vst3\n";

        return text;
    };

    struct Case { int total, found, failed; juce::String expected; };
    const std::vector<Case> cases {
        { 0, 0, 0, head + utf8 ("0 個") },
        { 12, 0, 0, head + utf8 ("12 個") },
        { 12, 3, 0, head + utf8 ("12 個（新しく 3 個）") },
        { 5, 1, 1, head + utf8 ("5 個（新しく 1 個）") + failures + names (1) },
        { 5, 0, 8, head + utf8 ("5 個") + failures + names (8) },
        { 5, 0, 9, head + utf8 ("5 個") + failures + names (8) + utf8 ("ほか 1 個") },
        { 5, 0, 30, head + utf8 ("5 個") + failures + names (8) + utf8 ("ほか 22 個") },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ScanComponent::reportText (c.total, c.found, paths (c.failed)), c.expected)
            << c.total << " " << c.found << " " << c.failed;
}

TEST_F (PluginScan, EachFileIsNamedOneTickBeforeItIsScannedAndInstrumentsAreNotCounted)
{
    AudioEngine engine;
    PluginFolder plugins ("plugins");
    plugins.copy (fixtureFile ("Orlenza Test Gain"));
    plugins.copy (fixtureFile ("Orlenza Test Synth"));
    engine.scanPath = juce::FileSearchPath (plugins.folder.getFullPathName());

    ScanResult result;
    auto scan = makeScan (engine, result);
    EXPECT_EQ (scan->getWidth(), 480);
    EXPECT_EQ (scan->getHeight(), 150);
    EXPECT_EQ (scan->getTimerInterval(), 50) << "the first wait";

    juce::StringArray named;

    for (int file = 0; file < 2; ++file)
    {
        const auto knownBefore = engine.knownPlugins.getNumTypes();
        scan->timerCallback();
        EXPECT_EQ (scan->getTimerInterval(), 1);
        EXPECT_EQ (engine.knownPlugins.getNumTypes(), knownBefore) << "a naming tick scans nothing";
        named.add (scan->fileLabel.getText());

        scan->timerCallback();
        EXPECT_EQ (engine.knownPlugins.getNumTypes(), knownBefore + 1) << named[file];
        EXPECT_DOUBLE_EQ (scan->progress, (file + 1) / 2.0);
    }

    named.sort (false);
    EXPECT_EQ (named, juce::StringArray ({ "Orlenza Test Gain.vst3", "Orlenza Test Synth.vst3" }));
    EXPECT_FALSE (scan->isTimerRunning()) << "the last scan ends it";
    ASSERT_TRUE (pumpUntil (2000, [&] { return result.done; }));
    EXPECT_EQ (result.found, 1) << "the synth is known but not an effect";
    EXPECT_TRUE (result.failed.isEmpty());
    EXPECT_EQ (engine.getVst3Effects().size(), 1);
}

TEST_F (PluginScan, BrokenFilesAreFailuresAndMissingFoldersArePassedOver)
{
    AudioEngine engine;
    PluginFolder plugins ("plugins");
    plugins.copy (zamFolder().getChildFile ("ZamComp.vst3"));
    juce::StringArray broken { plugins.emptyBundle ("Empty").getFullPathName(),
                               plugins.textFile ("NotAPlugin").getFullPathName() };

    for (int i = 0; i < 7; ++i)
        broken.add (plugins.emptyBundle ("Hollow" + juce::String (i)).getFullPathName());

    juce::FileSearchPath path;
    path.add (juce::File ("/nonexistent/vst3"));
    path.add (plugins.folder);
    path.add (plugins.folder.getChildFile ("gone"));
    engine.scanPath = path;

    ScanResult result;
    auto scan = makeScan (engine, result);
    runScan (*scan, result);

    EXPECT_EQ (result.found, 1);
    auto failed = result.failed;
    failed.sort (false);
    broken.sort (false);
    EXPECT_EQ (failed, broken);

    const auto text = ScanComponent::reportText (engine.getVst3Effects().size(), result.found, result.failed);
    EXPECT_TRUE (text.startsWith (utf8 ("スキャンが終わりました。\n見つかったVST: 1 個（新しく 1 個）\n\n"))) << text;
    EXPECT_TRUE (text.endsWith (utf8 ("\nほか 1 個"))) << text;
}

TEST_F (PluginScan, OnlyVst3EntriesWhoseFileIsGoneArePruned)
{
    AudioEngine engine;
    PluginFolder plugins ("plugins");
    const auto kept = plugins.copy (zamFolder().getChildFile ("ZamGate.vst3"));

    engine.knownPlugins.addType (vst3 ("Gone", plugins.folder.getChildFile ("Gone.vst3").getFullPathName()));
    engine.knownPlugins.addType (vst3 ("Kept", kept.getFullPathName()));
    auto other = vst3 ("Other", "/nonexistent/Other.so");
    other.pluginFormatName = "LADSPA";
    engine.knownPlugins.addType (other);

    // Nothing to scan: only the pruning is seen.
    engine.scanPath = juce::FileSearchPath();
    ScanResult result;
    auto scan = makeScan (engine, result);

    juce::StringArray names;

    for (const auto& type : engine.knownPlugins.getTypes())
        names.add (type.name);

    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "Kept", "Other" }));
    EXPECT_EQ (scan->countBefore, 1);
}

TEST_F (PluginScan, ACancelReportsWhatWasFoundAndEscapeReportsNothing)
{
    AudioEngine engine;
    PluginFolder plugins ("plugins");

    for (auto name : { "ZamComp.vst3", "ZamGate.vst3", "ZamDelay.vst3" })
        plugins.copy (zamFolder().getChildFile (name));

    engine.scanPath = juce::FileSearchPath (plugins.folder.getFullPathName());

    for (const bool cancel : { true, false })
    {
        engine.knownPlugins.clear();
        ScanResult result;
        auto* scan = makeScan (engine, result).release();
        launchDialog (scan, utf8 ("VSTをスキャン"), false);
        ASSERT_EQ (openDialogs().size(), 1);

        // Name and scan the first file, and hold the timer there.
        scan->timerCallback();
        scan->timerCallback();
        scan->stopTimer();
        ASSERT_EQ (engine.knownPlugins.getNumTypes(), 1);

        if (cancel)
        {
            scan->cancelButton.triggerClick();
            pumpUntil (100, [] { return false; });
            scan->timerCallback(); // the next tick sees it
        }
        else
        {
            static_cast<juce::Component*> (openDialogs()[0])->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        }

        EXPECT_TRUE (pumpUntil (2000, [] { return openDialogs().isEmpty(); })) << cancel;
        pumpUntil (300, [] { return false; });

        if (cancel)
        {
            EXPECT_TRUE (result.done);
            EXPECT_EQ (result.found, 1);
        }
        else
        {
            EXPECT_FALSE (result.done) << "closed, not ended: no report";
        }

        EXPECT_EQ (engine.knownPlugins.getNumTypes(), 1) << "what was found stays known";
    }
}

//==============================================================================
// fixes: on a first start the settings folder is made before the scan, so the marker works.
TEST_F (PluginScan, AModuleThatCrashesAFirstStartScanIsMarkedSkippedNextAndReported)
{
    deathTestsShareTheHome();
    PluginFolder plugins ("plugins");
    const auto crash = plugins.copy (fixtureFile ("Orlenza Test Crash"));
    plugins.copy (zamFolder().getChildFile ("ZamComp.vst3"));
    const auto marker = ScanComponent::crashMarker();
    ASSERT_EQ (marker, settingsFile().getSiblingFile ("scan_crash.txt"));
    // A first start: no settings folder yet.
    marker.getParentDirectory().deleteRecursively();

    EXPECT_DEATH (
        {
            AudioEngine engine;
            scanFolder (engine, plugins.folder);
        },
        "");

    EXPECT_EQ (lines (marker), juce::StringArray (crash.getFullPathName()));

    AudioEngine engine;
    const auto result = scanFolder (engine, plugins.folder);
    EXPECT_EQ (result.failed, juce::StringArray (crash.getFullPathName()));
    EXPECT_EQ (result.found, 1);
    EXPECT_TRUE (ScanComponent::reportText (1, 1, result.failed).contains ("\nOrlenza Test Crash.vst3\n"));
    EXPECT_TRUE (lines (marker).isEmpty());
}

// fixes: a plug-in that crashed a scan was let through again by every other scan. It stays
// skipped, and said so, until its module changes; then it gets one more try.
TEST_F (PluginScan, ACrashedPlugInStaysSkippedUntilItsModuleChanges)
{
    PluginFolder plugins ("plugins");
    // A plug-in that loads, as one does once its update has mended it.
    const auto bundle = plugins.copy (zamFolder().getChildFile ("ZamComp.vst3"));
    const auto path = bundle.getFullPathName();
    const auto module = bundle.getChildFile ("Contents/x86_64-linux/ZamComp.so");
    ASSERT_TRUE (module.existsAsFile());
    const auto marker = ScanComponent::crashMarker();
    marker.getParentDirectory().createDirectory();
    const auto note = utf8 ("ZamComp.vst3（以前のスキャンで異常終了したため、読み込みませんでした）\n");

    AudioEngine engine;

    // It took the process down: the marker still names it.
    ASSERT_TRUE (marker.replaceWithText (path));

    for (int scan = 0; scan < 3; ++scan)
    {
        const auto result = scanFolder (engine, plugins.folder);
        EXPECT_EQ (result.failed, juce::StringArray (path)) << scan;
        EXPECT_EQ (result.found, 0) << scan;
        EXPECT_TRUE (ScanComponent::reportText (0, 0, result.failed, engine.knownPlugins.getBlacklistedFiles())
                         .endsWith (note)) << scan;
        EXPECT_TRUE (lines (marker).isEmpty()) << scan;
    }

    // The stamp goes into the settings with the blacklist, and comes back from them.
    auto known = engine.knownPlugins.createXml();
    engine.crashedPlugins.writeTo (*known);
    AudioEngine restarted;
    restarted.knownPlugins.recreateFromXml (*known);
    restarted.crashedPlugins.readFrom (*known);
    EXPECT_EQ (scanFolder (restarted, plugins.folder).failed, juce::StringArray (path)) << "after a restart";

    // An update: the module's time or size is not what it was at the crash.
    const std::function<void()> updates[] = {
        [&] { EXPECT_TRUE (module.setLastModificationTime (module.getLastModificationTime() + juce::RelativeTime::seconds (5))); },
        [&] { juce::FileOutputStream out (module); out.writeByte (0); }
    };

    for (const auto& update : updates)
    {
        AudioEngine again;
        again.knownPlugins.recreateFromXml (*known);
        again.crashedPlugins.readFrom (*known);
        update();
        const auto result = scanFolder (again, plugins.folder);
        EXPECT_TRUE (result.failed.isEmpty()) << result.failed.joinIntoString (", ");
        EXPECT_EQ (result.found, 1) << "tried again, and it loads now";
        EXPECT_TRUE (again.knownPlugins.getBlacklistedFiles().isEmpty());
        known = again.knownPlugins.createXml();
        again.crashedPlugins.writeTo (*known);
        EXPECT_EQ (known->getChildByName ("BLACKLISTED"), nullptr);

        // As the crash came back after the update: skipped again, at its new state.
        again.knownPlugins.clear();
        ASSERT_TRUE (marker.replaceWithText (path));
        EXPECT_EQ (scanFolder (again, plugins.folder).failed, juce::StringArray (path));
        EXPECT_EQ (scanFolder (again, plugins.folder).failed, juce::StringArray (path));
        known = again.knownPlugins.createXml();
        again.crashedPlugins.writeTo (*known);
    }

    // A settings file of an earlier version holds the entry without a stamp: it is taken as
    // having crashed with the file as it is now.
    const auto earlier = juce::parseXML ("<KNOWNPLUGINS><BLACKLISTED id=\"" + path + "\"/></KNOWNPLUGINS>");
    AudioEngine older;
    older.knownPlugins.recreateFromXml (*earlier);
    older.crashedPlugins.readFrom (*earlier);
    EXPECT_EQ (scanFolder (older, plugins.folder).failed, juce::StringArray (path));
    EXPECT_EQ (scanFolder (older, plugins.folder).failed, juce::StringArray (path));
}

// The marker is the answer to a try: a stamp saved before the try crashed must not let the
// plug-in through once more.
TEST_F (PluginScan, AMarkerNamingAPlugInWithAnOldStampSkipsItAtItsNewState)
{
    PluginFolder plugins ("plugins");
    const auto bundle = plugins.copy (zamFolder().getChildFile ("ZamComp.vst3"));
    const auto path = bundle.getFullPathName();
    const auto marker = ScanComponent::crashMarker();
    marker.getParentDirectory().createDirectory();

    // Saved before the update; the update was tried and crashed before the next save.
    const auto saved = juce::parseXML ("<KNOWNPLUGINS><BLACKLISTED id=\"" + path + "\" modified=\"1\" size=\"1\"/></KNOWNPLUGINS>");
    ASSERT_TRUE (marker.replaceWithText (path));

    AudioEngine engine;
    engine.knownPlugins.recreateFromXml (*saved);
    engine.crashedPlugins.readFrom (*saved);
    EXPECT_EQ (scanFolder (engine, plugins.folder).failed, juce::StringArray (path));
    EXPECT_EQ (scanFolder (engine, plugins.folder).failed, juce::StringArray (path));
    EXPECT_TRUE (engine.crashedPlugins.stampFor (path) == CrashedPlugins::stampOf (path));
}

//==============================================================================
TEST_F (PluginScan, StartScanReportsInAMessageBoxOrHandsBackToThePicker)
{
    AudioEngine engine;
    PluginFolder plugins ("plugins");
    plugins.copy (zamFolder().getChildFile ("ZamComp.vst3"));
    engine.scanPath = juce::FileSearchPath (plugins.folder.getFullPathName());

    auto main = std::make_unique<MainComponent> (engine);
    main->stopTimer();
    int saves = 0, pickerReopened = 0;
    main->onSettingsChanged = [&] { ++saves; };
    main->afterPickerScan = [&] { ++pickerReopened; };

    main->startScan (true);
    ASSERT_NE (openContent<ScanComponent>(), nullptr);
    ASSERT_TRUE (pumpUntil (10000, [&] { return pickerReopened == 1; }));
    EXPECT_EQ (saves, 1);
    EXPECT_TRUE (openAlerts().isEmpty()) << "the picker opens instead of a message box";
    EXPECT_TRUE (openDialogs().isEmpty());

    main->startScan (false);
    ASSERT_TRUE (pumpUntil (10000, [&] { return ! openAlerts().isEmpty(); }));
    EXPECT_EQ (saves, 2);
    EXPECT_EQ (pickerReopened, 1);
    EXPECT_EQ (alertMessage (*openAlerts()[0]), utf8 ("スキャンが終わりました。\n見つかったVST: 1 個"));
    EXPECT_EQ (openAlerts()[0]->getName(), "Orlenza");

    main = nullptr;
    openAlerts()[0]->exitModalState (0);
    pumpUntil (200, [] { return openAlerts().isEmpty(); });
}

TEST_F (PluginScan, TheReportNamesEachFailedFileWholeOnALineOfItsOwn)
{
    AudioEngine engine;
    PluginFolder plugins ("plugins");
    plugins.textFile ("Some Vendor Broken Plugin x64");
    const auto crashed = plugins.emptyBundle ("Orlenza Test Crash");
    // As if it had taken an earlier scan down: this one passes it over and says why.
    engine.knownPlugins.addToBlacklist (crashed.getFullPathName());
    engine.scanPath = juce::FileSearchPath (plugins.folder.getFullPathName());

    auto main = std::make_unique<MainComponent> (engine);
    main->stopTimer();
    main->startScan (false);
    ASSERT_TRUE (pumpUntil (10000, [&] { return ! openAlerts().isEmpty(); }));

    // The framework's message text breaks lines at any space, so the names are not in it:
    // each is drawn on a line of its own, wide enough for it on this screen.
    auto* report = dynamic_cast<ScanReport*> (openAlerts()[0]);
    ASSERT_NE (report, nullptr);
    auto lines = report->fileLines;
    lines.sort (false);
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], utf8 ("Orlenza Test Crash.vst3（以前のスキャンで異常終了したため、読み込みませんでした）"));
    EXPECT_EQ (lines[1], "Some Vendor Broken Plugin x64.vst3");

    const auto font = report->getLookAndFeel().getAlertWindowMessageFont();
    const auto area = report->getLinesArea();

    for (const auto& line : lines)
        EXPECT_LE (font.getStringWidthFloat (line), (float) area.getWidth()) << line;

    EXPECT_EQ (area.getHeight(), 2 * report->getLineHeight());
    EXPECT_TRUE (report->getLocalBounds().contains (area));
    EXPECT_TRUE (alertMessage (*report).contains (utf8 ("\nSome Vendor Broken Plugin x64.vst3\n"))) << "the whole report, for screen readers";

    main = nullptr;
    report->exitModalState (0);
    pumpUntil (200, [] { return openAlerts().isEmpty(); });
}
