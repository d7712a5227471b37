// The application's shutdown with a scan and a scan-folder dialog still open. Run in the
// sanitized build.

#include "AppTestSupport.h"

#include "app/KelvaneApplication.h"
#include "engine/AudioEngine.h"
#include "settings/SettingsFile.h"
#include "ui/MainComponent.h"
#include "ui/ScanSettingsComponent.h"
#include "ui/ScanTestSupport.h"

#include <gtest/gtest.h>

using namespace ui_testing;

TEST (DialogShutdown, TheApplicationClosesTheDialogsBeforeItSavesAndLetsGo)
{
    KelvaneApplication app;
    app_testing::buildMainWindow (app, testing_support::zamFolder());

    // Starting a scan and then showing the scan settings leaves two dialogs open. The assertion
    // below makes sure of that before shutdown, so the later check for no open dialogs tests
    // something.
    app.mainComponent->startScan (false);
    app.mainComponent->showScanSettings();
    ASSERT_EQ (openDialogs().size(), 2);
    // The edit is made in the open dialog only. The saved scanPath must still show it, which is
    // what the expectation's message ties to shutdown closing the dialogs before its last save.
    openContent<ScanSettingsComponent>()->pathList.setPath (juce::FileSearchPath ("/edited/vst3"));

    app.shutdown();

    EXPECT_TRUE (openDialogs().isEmpty());
    EXPECT_EQ (app.engine, nullptr);
    const auto written = juce::parseXML (settingsFile());
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("scanPath"), "/edited/vst3") << "closed before the last save";

    // The predicate is never true, so this runs the message loop for the whole 300 and lets posted
    // work finish before the modal manager's singleton is deleted.
    pumpUntil (300, [] { return false; });
    juce::ModalComponentManager::deleteInstance();
}
