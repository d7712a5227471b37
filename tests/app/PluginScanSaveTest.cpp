// A real scan of the third-party effects through the dialog, as the running program does it:
// every effect known afterwards, the settings file written before the report is shown.

#include "AppTestSupport.h"

#include "app/KelvaneApplication.h"
#include "engine/AudioEngine.h"
#include "settings/SettingsFile.h"
#include "ui/MainComponent.h"
#include "ui/ScanTestSupport.h"

#include <gtest/gtest.h>

using namespace ui_testing;

// Runs a real scan through the dialog and checks that the engine knows the same effects as a
// direct framework scan, and that the settings file already held them before the report box
// appeared.
TEST (PluginScan, TheZamEffectsThroughTheDialogAreSavedBeforeTheReport)
{
    app_testing::behaveAsStandaloneApplication();

    // What the framework itself finds there, file by file.
    juce::StringArray expected;
    {
        // A separate engine, destroyed when the block ends, builds the reference list, so the
        // application's own engine has learned nothing from it.
        AudioEngine reference;

        // The listing is not recursive and takes directories too, so bundle folders named *.vst3
        // are tried with every registered format; the results fill reference.knownPlugins, so the
        // local array is thrown away.
        for (const auto& entry : juce::RangedDirectoryIterator (testing_support::zamFolder(), false, "*.vst3",
                                                                juce::File::findFilesAndDirectories))
            for (auto* format : reference.formatManager.getFormats())
            {
                juce::OwnedArray<juce::PluginDescription> found;
                reference.knownPlugins.scanAndAddFile (entry.getFile().getFullPathName(), false, found, *format);
            }

        for (const auto& d : reference.getVst3Effects())
            expected.add (d.name);
    }
    // Fewer than ten effects means the package is not installed, and the comparison below would
    // prove little.
    ASSERT_GE (expected.size(), 10) << "zam-plugins is installed";

    KelvaneApplication app;
    app_testing::buildMainWindow (app, testing_support::zamFolder());

    // -1 means the hook never ran, so a scan that never saved fails both checks instead of passing
    // by chance.
    int alertsAtSave = -1, knownAtSave = -1;
    // The hook counts the open alerts at the moment of the save, saves, then reads the file back
    // and counts its known-plugin entries.
    app.mainComponent->onSettingsChanged = [&]
    {
        alertsAtSave = openAlerts().size();
        app.saveSettings();

        if (auto written = juce::parseXML (settingsFile()))
            if (auto* known = written->getChildByName ("KNOWNPLUGINS"))
                knownAtSave = known->getNumChildElements();
    };

    // Exactly one dialog must open, and the wait of up to 120 s ends when the first alert, the
    // report, appears.
    app.mainComponent->startScan (false);
    ASSERT_EQ (openDialogs().size(), 1);
    EXPECT_EQ (openDialogs()[0]->getName(), juce::String::fromUTF8 ("VSTをスキャン"));
    ASSERT_TRUE (pumpUntil (120000, [] { return ! openAlerts().isEmpty(); }));

    juce::StringArray known;

    for (const auto& d : app.engine->getVst3Effects())
        known.add (d.name);

    // StringArray equality compares item by item, so the order must match as well as the names.
    EXPECT_EQ (known, expected);
    EXPECT_TRUE (openDialogs().isEmpty());
    EXPECT_EQ (alertsAtSave, 0) << "saved before the report was shown";
    EXPECT_EQ (knownAtSave, app.engine->knownPlugins.getNumTypes());

    // The test expects both counts in the report to equal the reference count.
    const auto n = juce::String (expected.size());
    EXPECT_EQ (alertMessage (*openAlerts()[0]),
               juce::String::fromUTF8 ("スキャンが終わりました。\n見つかったVST: ") + n
                   + juce::String::fromUTF8 (" 個（新しく ") + n + juce::String::fromUTF8 (" 個）"));

    // Closing the report and releasing the component and then the window comes before the short
    // pump, which lets the alert finish closing before the application goes.
    openAlerts()[0]->exitModalState (0);
    app.mainComponent = nullptr;
    app.mainWindow = nullptr;
    pumpUntil (200, [] { return openAlerts().isEmpty(); });
}
