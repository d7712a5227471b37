// The scan dialog: its steps, the report, broken and missing files, pruning and the crash
// marker, with the crashing test module taken down in a process of its own.

#include "ScanTestSupport.h"
#include "UiTestSupport.h"

#include "settings/SettingsFile.h"
#include "ui/LaunchDialog.h"
#include "ui/MainComponent.h"

#include <cstdlib>

using namespace ui_testing;
using testing_support::fixtureFile;
using testing_support::zamFolder;

namespace
{
struct PluginScan : public AllowWindows, public WithLookAndFeel {};

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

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

// fixes: a plug-in skipped for crashing is reported, and a scan the user starts tries it again.
TEST_F (PluginScan, ASkippedModuleIsReportedAndAUserScanTriesItOnceMoreUnderTheMarker)
{
    deathTestsShareTheHome();
    PluginFolder plugins ("plugins");
    const auto crash = plugins.copy (fixtureFile ("Orlenza Test Crash"));
    const juce::StringArray crashOnly (crash.getFullPathName());
    const auto marker = ScanComponent::crashMarker();

    // As an earlier scan that skipped it leaves the known list: marked, with the marker clear.
    const auto skippedBefore = [&] (AudioEngine& engine)
    {
        marker.deleteFile();
        engine.knownPlugins.addToBlacklist (crash.getFullPathName());
    };

    {
        AudioEngine engine;
        skippedBefore (engine);
        const auto result = scanFolder (engine, plugins.folder, false);
        EXPECT_EQ (result.failed, crashOnly) << "the automatic scan still skips it, but says so";
    }

    EXPECT_DEATH (
        {
            AudioEngine engine;
            skippedBefore (engine);
            scanFolder (engine, plugins.folder, true);
        },
        "");

    EXPECT_EQ (lines (marker), crashOnly) << "the retry was guarded";

    AudioEngine engine;
    const auto result = scanFolder (engine, plugins.folder, true);
    EXPECT_EQ (result.failed, crashOnly) << "right after a crash even a user scan skips it";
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
