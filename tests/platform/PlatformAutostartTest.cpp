// Autostart entries on the freedesktop systems: the desktop-entry file and its Exec line.

#include "platform/PlatformAutostart.h"
#include "platform/PlatformFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST (PlatformAutostart, ExecLinesKeepEveryArgument)
{
    // Paths with blanks, shell and quoting characters, percent signs, non-ASCII letters and a tab;
    // each must survive a round trip.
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
        // fromExecValue must undo toExecValue exactly, argument by argument.
        EXPECT_EQ (PlatformAutostart::fromExecValue (exec), arguments) << exec;
        EXPECT_FALSE (exec.containsAnyOf ("\t\n")) << "a desktop-entry string is one line";
    }

    // Arguments without special characters are written as they are, joined by a blank.
    EXPECT_EQ (PlatformAutostart::toExecValue ({ "/opt/Orlenza/Orlenza", "--autostart" }), "/opt/Orlenza/Orlenza --autostart");
    // A blank makes the argument quoted, and the dollar sign gets a quoting backslash that is
    // escaped again, so the entry holds two backslashes before it.
    EXPECT_EQ (PlatformAutostart::toExecValue ({ "/a b/$x", "--autostart" }), "\"/a b/\\\\$x\" --autostart")
        << "the quoting's backslash is escaped once more as a string";
    // A percent sign is doubled, since desktop-entry field codes start with %.
    EXPECT_EQ (PlatformAutostart::toExecValue ({ "/x/100%" }), "/x/100%%");
}

TEST (PlatformAutostart, CommandLinesSplitAndJoinInTheWindowsForm)
{
    const juce::String line ("\"/home/a b/Orlenza\" --autostart");
    // The Windows form quotes only the argument holding a blank, and joining gives back the
    // original line.
    const auto arguments = PlatformAutostart::splitCommandLine (line);
    EXPECT_EQ (arguments, (juce::StringArray { "/home/a b/Orlenza", "--autostart" }));
    EXPECT_EQ (PlatformAutostart::joinCommandLine (arguments), line);
}

TEST (PlatformAutostart, TheEntryIsADesktopFileInTheAutostartFolder)
{
    const juce::String name ("Orlenza");
    const juce::StringArray arguments { "/home/a b/Orlenza", "--autostart" };
    const auto file = PlatformAutostart::entryFile (name);
    EXPECT_EQ (file, PlatformFolders::userAppData().getChildFile ("autostart/Orlenza.desktop"));

    // Before writing, the entry is absent and read gives an empty list.
    EXPECT_FALSE (PlatformAutostart::exists (name));
    EXPECT_TRUE (PlatformAutostart::read (name).isEmpty());

    ASSERT_TRUE (PlatformAutostart::write (name, arguments));
    EXPECT_TRUE (PlatformAutostart::exists (name));
    EXPECT_TRUE (PlatformAutostart::isEnabled (name));
    EXPECT_EQ (PlatformAutostart::read (name), arguments);
    // pointsAt compares the stored command with the given arguments.
    EXPECT_TRUE (PlatformAutostart::pointsAt (name, arguments));

    juce::StringArray lines;
    file.readLines (lines);
    EXPECT_EQ (lines[0], "[Desktop Entry]");
    EXPECT_TRUE (lines.contains ("Type=Application"));
    // The Exec line holds the quoted program path followed by its argument.
    EXPECT_TRUE (lines.contains ("Exec=\"/home/a b/Orlenza\" --autostart"));

    const juce::StringArray moved { "/opt/Orlenza", "--autostart" };
    // Writing again replaces the entry in place rather than adding a second file.
    ASSERT_TRUE (PlatformAutostart::write (name, moved));
    EXPECT_EQ (PlatformAutostart::read (name), moved);
    EXPECT_FALSE (PlatformAutostart::pointsAt (name, arguments));
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);

    EXPECT_TRUE (PlatformAutostart::remove (name));
    EXPECT_FALSE (PlatformAutostart::exists (name));
}

TEST (PlatformAutostart, AnEntryOfAnotherGroupIsNotRead)
{
    const auto file = PlatformAutostart::entryFile ("Other");
    file.getParentDirectory().createDirectory();
    // A group other than [Desktop Entry] comes first with its own Exec and Hidden keys. read and
    // isEnabled must ignore it and accept blanks around the = in the right group.
    file.replaceWithText ("[Desktop Action x]\nExec=/wrong\nHidden=true\n[Desktop Entry]\nExec = \"/right one\" --autostart\n");
    EXPECT_EQ (PlatformAutostart::read ("Other"), (juce::StringArray { "/right one", "--autostart" }));
    EXPECT_TRUE (PlatformAutostart::isEnabled ("Other"));
}

TEST (PlatformAutostart, QuotesInTheProgramPathSurviveTheEntry)
{
    // Double and single quotes in a path must come back unchanged through write and read.
    const juce::StringArray arguments { "/tmp/say \"hi\"/it's/Orlenza", "--autostart" };
    ASSERT_TRUE (PlatformAutostart::write ("Orlenza", arguments));
    EXPECT_EQ (PlatformAutostart::read ("Orlenza"), arguments);
    EXPECT_TRUE (PlatformAutostart::pointsAt ("Orlenza", arguments));
}

TEST (PlatformAutostart, TheEntryFollowsXdgConfigHome)
{
    const auto config = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("elsewhere");
    // An absolute XDG_CONFIG_HOME replaces the configuration folder that holds the autostart
    // entry.
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);

    EXPECT_EQ (PlatformAutostart::entryFile ("Orlenza"), config.getChildFile ("autostart/Orlenza.desktop"));
    ASSERT_TRUE (PlatformAutostart::write ("Orlenza", { "/opt/Orlenza", "--autostart" }));
    EXPECT_TRUE (config.getChildFile ("autostart/Orlenza.desktop").existsAsFile());

    // A relative value is not a configuration folder.
    setenv ("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ (PlatformAutostart::entryFile ("Orlenza"),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/autostart/Orlenza.desktop"));
    // Unset so that later tests use the default folder again.
    unsetenv ("XDG_CONFIG_HOME");
}

TEST (PlatformAutostart, AnEntryTheDesktopSwitchedOffIsOffAndStaysOffWhenRepointed)
{
    // Hidden=true or the desktop's own enabled=false flag switches the entry off; explicit true
    // values, or no flags at all, leave it on.
    struct Case { const char* flags; bool enabled; };
    const std::vector<Case> cases {
        { "Hidden=true\n", false },
        { "X-GNOME-Autostart-enabled=false\n", false },
        { "Hidden=false\nX-GNOME-Autostart-enabled=true\n", true },
        { "", true },
    };

    const auto file = PlatformAutostart::entryFile ("Orlenza");
    file.getParentDirectory().createDirectory();

    for (const auto& c : cases)
    {
        // Each entry carries keys the program does not write, including a localised name and an
        // unknown extension key, to show that repoint and write keep them.
        const juce::String text = juce::String ("[Desktop Entry]\nType=Application\nName=Orlenza\nName[ja]=オルレンザ\n")
                                + "Exec=/old/Orlenza --autostart\n" + c.flags + "X-KDE-Extra=kept\n";
        ASSERT_TRUE (file.replaceWithText (text));
        EXPECT_EQ (PlatformAutostart::isEnabled ("Orlenza"), c.enabled) << c.flags;

        // repoint swaps only the command and leaves every other line, including any off flags,
        // exactly as it was.
        ASSERT_TRUE (PlatformAutostart::repoint ("Orlenza", { "/new/Orlenza", "--autostart" }));
        EXPECT_EQ (PlatformAutostart::read ("Orlenza"), (juce::StringArray { "/new/Orlenza", "--autostart" }));
        EXPECT_EQ (PlatformAutostart::isEnabled ("Orlenza"), c.enabled) << "the desktop's switch stays: " << c.flags;
        EXPECT_EQ (file.loadFileAsString(), text.replace ("Exec=/old/Orlenza", "Exec=/new/Orlenza"))
            << "nothing but the command changes";

        // Switching it on by hand clears the desktop's "off".
        ASSERT_TRUE (PlatformAutostart::write ("Orlenza", { "/new/Orlenza", "--autostart" }));
        EXPECT_TRUE (PlatformAutostart::isEnabled ("Orlenza")) << c.flags;
        // write also keeps keys it does not own.
        EXPECT_TRUE (file.loadFileAsString().contains ("X-KDE-Extra=kept"));
    }

    file.deleteFile();
    // With the file deleted, repoint fails and leaves no file behind.
    EXPECT_FALSE (PlatformAutostart::repoint ("Orlenza", { "/new/Orlenza" })) << "a repair never creates an entry";
    EXPECT_FALSE (file.exists());
}
