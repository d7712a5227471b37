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
    app_testing::behaveAsStandaloneApplication();

    KelvaneApplication app;
    app.engine = std::make_unique<AudioEngine>();
    app.engine->scanPath = juce::FileSearchPath (testing_support::zamFolder().getFullPathName());
    auto content = std::make_unique<MainComponent> (*app.engine);
    app.mainComponent = content.get();
    app.mainWindow = std::make_unique<KelvaneApplication::MainWindow> ("Orlenza");
    app.mainWindow->setContentOwned (content.release(), true);

    app.mainComponent->startScan (false);
    app.mainComponent->showScanSettings();
    ASSERT_EQ (openDialogs().size(), 2);
    openContent<ScanSettingsComponent>()->pathList.setPath (juce::FileSearchPath ("/edited/vst3"));

    app.shutdown();

    EXPECT_TRUE (openDialogs().isEmpty());
    EXPECT_EQ (app.engine, nullptr);
    const auto written = juce::parseXML (settingsFile());
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getStringAttribute ("scanPath"), "/edited/vst3") << "closed before the last save";

    pumpUntil (300, [] { return false; });
    juce::ModalComponentManager::deleteInstance();
}
