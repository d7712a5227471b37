// The program's start as the user sees it: warnings found at start-up in front of the main
// window, and a screenshot run that leaves the user's files alone.

#include "AppProcess.h"

#include "app/KelvaneApplication.h"
#include "platform/PlatformAutostart.h"
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

namespace
{
// The time a started process gets to come up.
constexpr int startTimeoutMs = 20000;

/** The program's visible top-level windows, top first, as the X server stacks them. */
juce::StringArray visibleWindowsTopFirst (const AppProcess& app)
{
    // The program's windows are given as decimal numbers, while xwininfo prints hex ids, so each
    // line's first word is read as hex and compared as a number.
    const auto ours = app.mainWindows (true);
    juce::ChildProcess tree;

    // If xwininfo cannot start, the list is empty and the size check in the test fails.
    if (! tree.start (juce::StringArray { "xwininfo", "-root", "-children" }, juce::ChildProcess::wantStdOut))
        return {};

    juce::StringArray stacked;

    for (const auto& line : juce::StringArray::fromLines (tree.readAllProcessOutput()))
    {
        // Blank lines give an empty id and are skipped; header lines give ids that match none of
        // the program's windows.
        const auto id = line.trim().upToFirstOccurrenceOf (" ", false, false);

        for (const auto& window : ours)
            if (id.isNotEmpty() && id.getHexValue64() == window.getLargeIntValue())
                stacked.add (window);
    }

    return stacked;
}

// For the output "Geometry: 1280x800", the text after the colon, trimmed, is "1280x800", and
// getIntValue reads only the leading digits, so the result is 1280; the result is 0 if xdotool
// cannot start or prints no geometry.
int widthOf (const juce::String& window)
{
    juce::ChildProcess geometry;

    if (! geometry.start (juce::StringArray { "xdotool", "getwindowgeometry", window }, juce::ChildProcess::wantStdOut))
        return 0;

    // "  Geometry: 1280x800"
    const auto text = geometry.readAllProcessOutput();
    return text.fromFirstOccurrenceOf ("Geometry:", false, false).trim().getIntValue();
}
}

// One case: name names the test, and settings is the whole text written to the settings file
// before the start.
struct StartUpWarning
{
    const char* name;
    const char* settings;
};

// Makes gtest print a case by its name rather than by its raw bytes.
void PrintTo (const StartUpWarning& c, std::ostream* os) { *os << c.name; }

struct StartUpWarnings : public ::testing::TestWithParam<StartUpWarning> {};

TEST_P (StartUpWarnings, AWarningFoundAtStartUpComesInFrontOfTheMainWindow)
{
    const auto file = settingsFile();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (GetParam().settings));

    AppProcess app;
    ASSERT_TRUE (app.waitUntilUp (startTimeoutMs));
    // Exactly two visible windows are expected.
    ASSERT_TRUE (waitUntil (15000, [&] { return app.mainWindows (true).size() == 2; }))
        << "the main window and the warning";

    // The warning is raised once both show, so the stacking is read until it is on top (or the
    // time is up). A search can also come back empty when another test's window goes while
    // xdotool looks at it.
    juce::StringArray stacked;
    // The stacking is read again on each try; the top window must be narrower than 1000 pixels,
    // which is what marks the box apart from the main window.
    const auto warningOnTop = [&]
    {
        stacked = visibleWindowsTopFirst (app);
        return stacked.size() == 2 && widthOf (stacked[0]) < 1000;
    };
    // The result is ignored: the assertions below report whatever was read last.
    waitUntil (10000, warningOnTop);
    ASSERT_EQ (stacked.size(), 2) << "windows in the stacking order: " << stacked.joinIntoString (" ");
    EXPECT_LT (widthOf (stacked[0]), 1000) << "the warning box lies on top";
    EXPECT_GE (widthOf (stacked[1]), 1000) << "the main window below it";

    app.terminate();
    EXPECT_EQ (app.waitForExit (10000), 0);
}

// The name generator turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P (
    StartUp, StartUpWarnings,
    ::testing::Values (
        StartUpWarning { "AMissingPlugIn",
                         "<KELVANE stableMigrated=\"1\"><PLUGINS><SLOT state=\"\">"
                         "<PLUGIN name=\"Gone Away\" format=\"VST3\" fileOrIdentifier=\"/nowhere/Gone.vst3\"/>"
                         "</SLOT></PLUGINS></KELVANE>" },
        StartUpWarning { "AMissingMonitorDevice",
                         "<KELVANE stableMigrated=\"1\" monitorOn=\"1\" monitorDevice=\"Nowhere Headphones\"/>" }),
    [] (const auto& info) { return std::string (info.param.name); });

// The start finds a settings file and an autostart entry pointing to a moved program; a screenshot
// run must rewrite neither.
TEST (StartUp, ScreenshotsLeaveTheUsersFilesAsTheyWere)
{
    const auto file = settingsFile();
    const auto folder = file.getParentDirectory();
    folder.createDirectory();
    ASSERT_TRUE (file.replaceWithText ("<KELVANE inputGain=\"2.5\" miniOnClose=\"0\"/>"));
    ASSERT_TRUE (PlatformAutostart::write (KelvaneApplication::autostartName, { "/moved/away/Orlenza", "--autostart" }));
    const auto entry = PlatformAutostart::entryFile (KelvaneApplication::autostartName);

    const auto settingsBefore = file.loadFileAsString();
    const auto entryBefore = entry.loadFileAsString();
    const auto modified = file.getLastModificationTime();
    // The recursive count of files and folders catches any file the run leaves behind.
    const auto filesBefore = folder.findChildFiles (juce::File::findFilesAndDirectories, true).size();

    const auto pictures = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("pictures");
    AppProcess app ({ "--screenshots", pictures.getFullPathName() });
    // The screenshot run ends by itself with status 0 within 60 s and must write at least one PNG.
    ASSERT_EQ (app.waitForExit (60000), 0);
    EXPECT_GT (pictures.getNumberOfChildFiles (juce::File::findFiles, "*.png"), 0);

    EXPECT_EQ (file.loadFileAsString(), settingsBefore);
    EXPECT_EQ (file.getLastModificationTime(), modified);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), filesBefore);
    EXPECT_EQ (entry.loadFileAsString(), entryBefore) << "nor is the autostart entry repaired";
}
