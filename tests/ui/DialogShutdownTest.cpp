// Dialogs still open when the main window's content goes: they go first, so that nothing they
// do as they close reaches a component or an engine that is gone. Run in the sanitized build.

#include "ScanTestSupport.h"
#include "UiTestSupport.h"

#include "ui/MainComponent.h"
#include "ui/ScanSettingsComponent.h"

using namespace ui_testing;

namespace
{
struct DialogShutdown : public AllowWindows, public WithLookAndFeel {};
}

TEST_F (DialogShutdown, TheMainComponentClosesTheDialogsBeforeItAndTheEngineGo)
{
    auto engine = std::make_unique<AudioEngine>();
    engine->scanPath = juce::FileSearchPath (testing_support::zamFolder().getFullPathName());
    auto main = std::make_unique<MainComponent> (*engine);

    main->startScan (false);
    main->showScanSettings();
    ASSERT_EQ (openDialogs().size(), 2);
    openContent<ScanSettingsComponent>()->pathList.setPath (juce::FileSearchPath ("/edited/vst3"));

    // As the application's shutdown does: the content, then the engine.
    main = nullptr;
    EXPECT_TRUE (openDialogs().isEmpty());
    EXPECT_EQ (engine->scanPath.toString(), "/edited/vst3") << "the folders were handed over on the way";
    engine = nullptr;

    // Whatever is still queued or timed runs now, and the framework's modal stack is torn down
    // as at the end of the program.
    pumpUntil (300, [] { return false; });
    juce::ModalComponentManager::deleteInstance();
}
