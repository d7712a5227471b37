// A plug-in that takes the program down during a scan, met again and again: each start of
// the program is a process of its own that reads the settings the one before it left, and
// starts a scan from one of the places a user starts one.

#include "RunningApp.h"

#include "engine/AudioEngine.h"
#include "settings/SettingsFile.h"
#include "ui/MainComponent.h"
#include "ui/ScanComponent.h"
#include "ui/ScanTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

using namespace ui_testing;

namespace
{
enum class Place { advancedPage, chainPage, pickersFirstScan };
enum class Change { none, moduleTime, moduleSize };

/** What a start came to: the process died, or it lived through the scan and its report said
    the plug-in was skipped for crashing (anything else is a number of its own).
*/
constexpr int reportedSkipped = 0;
constexpr int lived = 1;

juce::File scanFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("plugins");
}

juce::File bundle() { return scanFolder().getChildFile ("Orlenza Test Crash.vst3"); }
juce::File module() { return bundle().getChildFile ("Contents/x86_64-linux/Orlenza Test Crash.so"); }

/** The plug-in folder and the first settings, made once: every start runs this test's steps
    again up to its own, and must find the files as the previous start left them.
*/
void prepareOnce()
{
    if (bundle().exists())
        return;

    scanFolder().createDirectory();
    ASSERT_TRUE (testing_support::fixtureFile ("Orlenza Test Crash").copyDirectoryTo (bundle()));
    const auto file = settingsFile();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText ("<KELVANE stableMigrated=\"1\" scanPath=\"" + scanFolder().getFullPathName() + "\"/>"));
}

/** One start of the program: the module changed first if asked, one scan from place, then
    the program quits.
*/
int startAndScan (Place place, Change change)
{
    if (change == Change::moduleTime)
        module().setLastModificationTime (module().getLastModificationTime() + juce::RelativeTime::seconds (10));

    if (change == Change::moduleSize)
    {
        juce::FileOutputStream out (module());
        out.writeByte (0);
    }

    app_testing::RunningApp app;
    auto& main = app.main();
    auto& button = place == Place::advancedPage ? main.advancedScanButton
                 : place == Place::chainPage    ? main.chainScanButton
                                                : main.addEffectButton;
    button.triggerClick();

    const auto picker = [] { return ! openDialogs().isEmpty() && openDialogs()[0]->getName() == juce::String::fromUTF8 ("エフェクトを追加"); };
    pumpUntil (60000, [&] { return ! openAlerts().isEmpty() || picker(); });

    const auto skipped = app.engine().knownPlugins.getBlacklistedFiles() == juce::StringArray (bundle().getFullPathName());
    bool said = false;

    if (place == Place::pickersFirstScan)
        said = picker();
    else if (! openAlerts().isEmpty())
        said = alertMessage (*openAlerts()[0]).contains (juce::String::fromUTF8 ("Orlenza Test Crash.vst3（以前のスキャンで異常終了したため、読み込みませんでした）\n"));

    for (auto* alert : openAlerts())
        alert->exitModalState (0);

    pumpUntil (200, [] { return openAlerts().isEmpty(); });
    return skipped && said ? reportedSkipped : lived;
}

struct Start
{
    Place place;
    Change change;
    bool dies;
};
}

// fixes: every other scan loaded the plug-in that had crashed the one before, and died again.
TEST (ScanCrash, APlugInThatCrashedIsSkippedByEveryLaterStartUntilItsModuleChanges)
{
    testing::GTEST_FLAG (death_test_style) = "threadsafe";
    setenv ("ORLENZA_TEST_KEEP_HOME", "1", 1);
    prepareOnce();
    ASSERT_TRUE (module().existsAsFile());

    const Start starts[] = {
        { Place::advancedPage,     Change::none,       true },
        { Place::chainPage,        Change::none,       false },
        { Place::pickersFirstScan, Change::none,       false },
        { Place::advancedPage,     Change::none,       false },
        { Place::chainPage,        Change::none,       false },
        // An update of the plug-in: one more try.
        { Place::pickersFirstScan, Change::moduleTime, true },
        { Place::advancedPage,     Change::none,       false },
        { Place::chainPage,        Change::moduleSize, true },
        { Place::pickersFirstScan, Change::none,       false },
    };

    int index = 0;

    for (const auto& start : starts)
    {
        juce::String outcome;
        const auto record = [&outcome] (int status)
        {
            outcome = WIFSIGNALED (status) ? "died" : WEXITSTATUS (status) == reportedSkipped ? "skipped and said so"
                                                                                              : "lived, said nothing";
            return true;
        };

        EXPECT_EXIT (std::_Exit (startAndScan (start.place, start.change)), record, "");
        EXPECT_EQ (outcome, start.dies ? "died" : "skipped and said so") << "start " << index;
        ++index;
    }

    // What the settings keep: the module as it was at the last crash.
    const auto written = juce::parseXML (settingsFile());
    ASSERT_NE (written, nullptr);
    const auto* known = written->getChildByName ("KNOWNPLUGINS");
    ASSERT_NE (known, nullptr);
    const auto* entry = known->getChildByName ("BLACKLISTED");
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getStringAttribute ("id"), bundle().getFullPathName());
    EXPECT_EQ (entry->getStringAttribute ("size").getLargeIntValue(), module().getSize());
    EXPECT_EQ (entry->getStringAttribute ("modified").getLargeIntValue(), module().getLastModificationTime().toMilliseconds());
}
