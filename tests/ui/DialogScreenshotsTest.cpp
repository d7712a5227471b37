// The pictures of the plug-in dialogs that "--screenshots" takes, when the scan is over at once.

#include "MainComponentRig.h"
#include "ScanTestSupport.h"

#include "ui/DialogScreenshots.h"
#include "ui/ScanComponent.h"

using namespace ui_testing;
using testing_support::fixtureFile;

namespace
{
struct DialogScreenshotsRun : public AllowWindows, public MainComponentRig {};

ScanComponent* runningScan()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
            if (auto* scan = dynamic_cast<ScanComponent*> (dialog->getContentComponent()))
                return scan;

    return nullptr;
}
}

// A folder of a plug-in or two is scanned within a few ticks of the scan's timer, which under
// wine went by before a timer of the pictures' could see the dialog: the run then wrote none of
// the four and waited a minute for them.
TEST_F (DialogScreenshotsRun, AScanOverBeforeAnyTickStillHasItsFourPicturesWithoutAWait)
{
    PluginFolder plugins ("plugins");
    plugins.copy (fixtureFile ("Orlenza Test Gain"));
    engine.scanPath = juce::FileSearchPath (plugins.folder.getFullPathName());
    main->setSize (1240, 800);

    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("shots");
    folder.createDirectory();
    int written = -1;
    DialogScreenshots::writeAll (*main, folder, [&written] (int count) { written = count; });

    // The whole scan, before the message loop runs again.
    auto* scan = runningScan();
    ASSERT_NE (scan, nullptr) << "the scan dialog shows";

    while (scan->scanner != nullptr)
        scan->timerCallback();

    const auto started = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (pumpUntil (20000, [&written] { return written >= 0; }));
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 8000u) << "no step waited for a dialog that had gone";
    EXPECT_EQ (written, DialogScreenshots::numShots);

    for (int shot = 0; shot < DialogScreenshots::numShots; ++shot)
        EXPECT_TRUE (folder.getChildFile (DialogScreenshots::fileName (shot)).existsAsFile()) << DialogScreenshots::fileName (shot);

    EXPECT_EQ (engine.getVst3Effects().size(), 1);
}
