// The program as the user starts it: one instance per user, a second start that only brings
// the first one forward, starting hidden at logon, and quitting when the session ends.

#include "AppProcess.h"
#include "OwnDisplay.h"

#include "settings/SettingsFile.h"
#include "engine/StableDeviceManager.h"
#include "platform/SimulatedAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace
{
constexpr int startTimeoutMs = 20000;

bool hasVisibleWindow (AppProcess& app)
{
    return ! app.mainWindows (true).isEmpty();
}

/** Quits the way the session does and expects a clean end. */
void endBySignal (AppProcess& app, int signal = SIGTERM)
{
    app.terminate (signal);
    EXPECT_EQ (app.waitForExit (10000), 0) << "the signal ends the program through its normal shutdown";
}

/** Waits for what a hidden start shows last: the mini window (also when its option is off, as
    this display has no tray). A main window that the start showed came up before it.
*/
bool waitForTheEndOfAHiddenStart (AppProcess& app)
{
    return waitUntil (startTimeoutMs, [&] { return app.windows (true).size() > app.mainWindows (true).size(); });
}

/** Brings the program's main window up by a second start, and returns the windows titled
    "Orlenza" that are on screen then. The hand-over is taken only after the start is over, so
    any message box the start showed came before the main window.
*/
juce::StringArray titledWindowsOnceTheMainWindowShows (AppProcess& app)
{
    AppProcess second;
    EXPECT_EQ (second.waitForExit (startTimeoutMs), 0) << "the second start hands over";
    juce::StringArray shown;

    EXPECT_TRUE (waitUntil (15000, [&]
    {
        shown = app.mainWindows (true);
        return std::any_of (shown.begin(), shown.end(), [] (const juce::String& w) { return OwnDisplay::sizeOf (w).x >= 1000; });
    })) << "the main window shows";

    return shown;
}
}

TEST (SingleInstance, ASecondStartBringsTheFirstWindowForwardAndWritesNothing)
{
    const auto file = settingsFile();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText ("<KELVANE inputGain=\"2.5\" miniOnClose=\"0\"/>"));

    AppProcess first ({ "--autostart" });
    ASSERT_TRUE (first.waitUntilUp (startTimeoutMs));
    ASSERT_TRUE (waitForTheEndOfAHiddenStart (first));
    ASSERT_FALSE (hasVisibleWindow (first)) << "started hidden, as at logon";

    const auto before = file.loadFileAsString();
    const auto modified = file.getLastModificationTime();
    const auto folderBefore = file.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, true).size();

    AppProcess second;
    EXPECT_EQ (second.waitForExit (startTimeoutMs), 0) << "the second start ends by itself";
    EXPECT_TRUE (waitUntil (15000, [&] { return hasVisibleWindow (first); }))
        << "the running instance shows its main window";
    EXPECT_TRUE (second.mainWindows (false).isEmpty());

    EXPECT_EQ (file.loadFileAsString(), before) << "the second start leaves the settings file alone";
    EXPECT_EQ (file.getLastModificationTime(), modified);
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, true).size(), folderBefore);
    EXPECT_TRUE (first.isRunning());

    endBySignal (first);
}

TEST (SingleInstance, OnlyTheExactAutostartOptionStartsHidden)
{
    struct Case { juce::StringArray arguments; bool visible; };
    const std::vector<Case> cases {
        { { "--autostart" }, false },
        { { "--other", "--autostart" }, false },
        { { "--AUTOSTART" }, true },
        { {}, true },
    };

    for (const auto& c : cases)
    {
        AppProcess app (c.arguments);
        ASSERT_TRUE (app.waitUntilUp (startTimeoutMs)) << c.arguments.joinIntoString (" ");

        if (c.visible)
        {
            EXPECT_TRUE (waitUntil (15000, [&] { return hasVisibleWindow (app); })) << c.arguments.joinIntoString (" ");
        }
        else
        {
            EXPECT_TRUE (waitForTheEndOfAHiddenStart (app)) << c.arguments.joinIntoString (" ");
            EXPECT_FALSE (hasVisibleWindow (app)) << c.arguments.joinIntoString (" ");
        }

        endBySignal (app);
    }
}

TEST (SingleInstance, AFreshHomeQuitsOnSigtermWithAStableModeSettingsFile)
{
    const auto file = settingsFile();

    // The session's end, and Ctrl+C in a terminal.
    for (const auto signal : { SIGTERM, SIGINT })
    {
        file.getParentDirectory().deleteRecursively();

        AppProcess app;
        ASSERT_TRUE (app.waitUntilUp (startTimeoutMs));
        ASSERT_TRUE (waitUntil (15000, [&] { return hasVisibleWindow (app); }));
        endBySignal (app, signal);

        const auto document = juce::parseXML (file);
        ASSERT_NE (document, nullptr) << "a readable settings file is left";
        const auto* devices = document->getChildByName ("DEVICESETUP");
        ASSERT_NE (devices, nullptr);
        EXPECT_EQ (devices->getStringAttribute ("deviceType"), stableTypeName)
            << "a first start runs the plain stable mode";
        EXPECT_EQ (devices->getStringAttribute ("audioOutputDeviceName"), SimulatedAudio::cableInputName)
            << "on the first output that is a cable";
        EXPECT_EQ (document->getIntAttribute ("stableMigrated"), 1);
    }
}

TEST (SettingsFile, AnUnreadableFileIsToldOnceAndKeptBesideTheNewOne)
{
    const auto file = settingsFile();
    file.getParentDirectory().createDirectory();
    const juce::String broken ("<KELVANE inputGain=\"3\"><PRESETS><PRESET name=\"mine\"");
    ASSERT_TRUE (file.replaceWithText (broken));

    // Started hidden, so that the only window that can show is the message.
    {
        AppProcess app ({ "--autostart" });
        ASSERT_TRUE (app.waitUntilUp (startTimeoutMs));
        EXPECT_TRUE (waitUntil (15000, [&] { return app.mainWindows (true).size() == 1; }))
            << "the user is told that the file could not be read";
        endBySignal (app);
    }

    EXPECT_NE (juce::parseXML (file), nullptr) << "the next save writes a good file";
    EXPECT_EQ (file.getSiblingFile ("settings.unreadable.xml").loadFileAsString(), broken)
        << "the unreadable file is kept beside it";

    AppProcess again ({ "--autostart" });
    ASSERT_TRUE (again.waitUntilUp (startTimeoutMs));
    EXPECT_EQ (titledWindowsOnceTheMainWindowShows (again).size(), 1) << "the main window alone: told only once";
    endBySignal (again);
}

TEST (SettingsFile, AnUnreadableFormerFileIsCopiedAndToldOnceThoughNothingWasSaved)
{
    // The former product's file, cut short; each start is killed before it saves anything.
    const auto former = SettingsFile::formerFile();
    former.getParentDirectory().createDirectory();
    const juce::String broken ("<KELVANE inputGain=\"3\"><PRESETS><PRESET name=\"mine\"");
    ASSERT_TRUE (former.replaceWithText (broken));
    const auto folder = settingsFile().getParentDirectory();
    const auto setAside = [&] { return folder.findChildFiles (juce::File::findFiles, false, "settings.unreadable*.xml"); };

    {
        AppProcess app ({ "--autostart" });
        ASSERT_TRUE (app.waitUntilUp (startTimeoutMs));
        EXPECT_TRUE (waitUntil (15000, [&] { return app.mainWindows (true).size() == 1; }))
            << "the user is told that the copied file could not be read";
        app.terminate (SIGKILL);
        app.waitForExit (10000);
    }

    ASSERT_FALSE (settingsFile().exists()) << "nothing was saved";
    ASSERT_EQ (setAside().size(), 1);

    for (int start = 2; start <= 3; ++start)
    {
        SCOPED_TRACE ("start " + std::to_string (start));
        AppProcess app ({ "--autostart" });
        ASSERT_TRUE (app.waitUntilUp (startTimeoutMs));
        EXPECT_EQ (titledWindowsOnceTheMainWindowShows (app).size(), 1) << "the main window alone: nothing is told";
        app.terminate (SIGKILL);
        app.waitForExit (10000);

        EXPECT_EQ (setAside().size(), 1) << "no further copy is set aside";
    }

    EXPECT_EQ (setAside()[0].loadFileAsString(), broken);
    EXPECT_EQ (former.loadFileAsString(), broken) << "the former file stays";
}
