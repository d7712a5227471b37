// Autostart entries on the freedesktop systems: the desktop-entry file and its Exec line.

#include "platform/PlatformAutostart.h"
#include "platform/PlatformFolders.h"

#include <gtest/gtest.h>

TEST (PlatformAutostart, ExecLinesKeepEveryArgument)
{
    const std::vector<juce::StringArray> cases {
        { "/opt/Orlenza/Orlenza", "--autostart" },
        { "/home/a b/My Apps/Orlenza", "--autostart" },
        { "/tmp/$HOME/`x`/\"q\"/back\\slash/100%/Orlenza", "--autostart" },
        { juce::String::fromUTF8 ("/home/ユーザー/オルレンザ/Orlenza"), "--autostart" },
        { "/tmp/tab\there;&|<>~*?#()'", "--autostart" },
    };

    for (const auto& arguments : cases)
    {
        const auto exec = PlatformAutostart::toExecValue (arguments);
        EXPECT_EQ (PlatformAutostart::fromExecValue (exec), arguments) << exec;
        EXPECT_FALSE (exec.containsAnyOf ("\t\n")) << "a desktop-entry string is one line";
    }

    EXPECT_EQ (PlatformAutostart::toExecValue ({ "/opt/Orlenza/Orlenza", "--autostart" }), "/opt/Orlenza/Orlenza --autostart");
    EXPECT_EQ (PlatformAutostart::toExecValue ({ "/a b/$x", "--autostart" }), "\"/a b/\\\\$x\" --autostart")
        << "the quoting's backslash is escaped once more as a string";
    EXPECT_EQ (PlatformAutostart::toExecValue ({ "/x/100%" }), "/x/100%%");
}

TEST (PlatformAutostart, CommandLinesSplitAndJoinInTheWindowsForm)
{
    const juce::String line ("\"/home/a b/Orlenza\" --autostart");
    const auto arguments = PlatformAutostart::splitCommandLine (line);
    EXPECT_EQ (arguments, (juce::StringArray { "/home/a b/Orlenza", "--autostart" }));
    EXPECT_EQ (PlatformAutostart::joinCommandLine (arguments), line);
}

TEST (PlatformAutostart, TheEntryIsADesktopFileInTheAutostartFolder)
{
    const juce::String name ("Orlenza");
    const juce::String commandLine ("\"/home/a b/Orlenza\" --autostart");
    const auto file = PlatformAutostart::entryFile (name);
    EXPECT_EQ (file, PlatformFolders::userAppData().getChildFile ("autostart/Orlenza.desktop"));

    EXPECT_FALSE (PlatformAutostart::exists (name));
    EXPECT_TRUE (PlatformAutostart::read (name).isEmpty());

    ASSERT_TRUE (PlatformAutostart::write (name, commandLine));
    EXPECT_TRUE (PlatformAutostart::exists (name));
    EXPECT_EQ (PlatformAutostart::read (name), commandLine);

    juce::StringArray lines;
    file.readLines (lines);
    EXPECT_EQ (lines[0], "[Desktop Entry]");
    EXPECT_TRUE (lines.contains ("Type=Application"));
    EXPECT_TRUE (lines.contains ("Exec=\"/home/a b/Orlenza\" --autostart"));

    ASSERT_TRUE (PlatformAutostart::write (name, "\"/opt/Orlenza\" --autostart"));
    EXPECT_EQ (PlatformAutostart::read (name), "\"/opt/Orlenza\" --autostart");
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);

    EXPECT_TRUE (PlatformAutostart::remove (name));
    EXPECT_FALSE (PlatformAutostart::exists (name));
}

TEST (PlatformAutostart, AnEntryOfAnotherGroupIsNotRead)
{
    const auto file = PlatformAutostart::entryFile ("Other");
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("[Desktop Action x]\nExec=/wrong\n[Desktop Entry]\nExec=\"/right one\" --autostart\n");
    EXPECT_EQ (PlatformAutostart::read ("Other"), "\"/right one\" --autostart");
}
