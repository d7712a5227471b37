#pragma once

#include "app/KelvaneApplication.h"
#include "engine/AudioEngine.h"
#include "ui/MainComponent.h"
#include "support/LookTestSupport.h"

#include <juce_events/juce_events.h>

namespace app_testing
{
using ui_testing::behaveAsStandaloneApplication;

/** Gives app an engine scanning folder, and its main window with the main component in it,
    as start-up does but without settings or devices.
*/
inline void buildMainWindow (KelvaneApplication& app, const juce::File& scanFolder)
{
    behaveAsStandaloneApplication();
    app.engine = std::make_unique<AudioEngine>();
    app.engine->scanPath = juce::FileSearchPath (scanFolder.getFullPathName());
    auto content = std::make_unique<MainComponent> (*app.engine);
    app.mainComponent = content.get();
    app.mainWindow = std::make_unique<KelvaneApplication::MainWindow> ("Orlenza", true);
    app.mainWindow->setContentOwned (content.release(), true);
}
}
