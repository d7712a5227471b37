#include "OwnDisplay.h"

#include "AppProcess.h"

#include <cstdlib>
#include <unistd.h>

OwnDisplay::OwnDisplay (bool withTrayHost)
{
    if (const auto* current = std::getenv ("DISPLAY"))
    {
        hadDisplay = true;
        previousDisplay = current;
    }

    // A number from this process, moved on while another server has it.
    for (int attempt = 0; attempt < 20 && ! ready; ++attempt)
    {
        const auto number = 300 + (int) ((::getpid() * 7 + attempt * 13) % 600);
        const juce::File socket ("/tmp/.X11-unix/X" + juce::String (number));

        if (socket.exists())
            continue;

        if (! server.start (juce::StringArray { "Xvfb", ":" + juce::String (number), "-screen", "0", "1280x800x24",
                                                "-nolisten", "tcp" }, 0))
            return;

        if (waitUntil (10000, [&] { return socket.exists() || ! server.isRunning(); }) && server.isRunning())
        {
            ::setenv ("DISPLAY", (":" + juce::String (number)).toRawUTF8(), 1);
            ready = true;
        }
    }

    if (ready && withTrayHost)
    {
        ready = trayHost.start (juce::StringArray { "trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                                    "--width", "120", "--heighttype", "pixel", "--height", "30" }, 0)
             && waitUntil (10000, [] { return run ({ "xwininfo", "-root", "-tree" }).contains ("\"panel\""); });
    }
}

OwnDisplay::~OwnDisplay()
{
    trayHost.kill();
    server.kill();

    if (hadDisplay)
        ::setenv ("DISPLAY", previousDisplay.toRawUTF8(), 1);
    else
        ::unsetenv ("DISPLAY");
}

juce::String OwnDisplay::run (const juce::StringArray& command)
{
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return {};

    return process.readAllProcessOutput();
}

juce::StringArray OwnDisplay::dockedProgramWindows()
{
    juce::StringArray docked;

    for (const auto& line : juce::StringArray::fromLines (run ({ "xwininfo", "-root", "-tree" })))
    {
        // Top-level windows stand five blanks in; a docked icon sits three levels deeper.
        const auto indent = line.length() - line.trimStart().length();

        if (indent > 5 && line.contains ("(\"Orlenza\" \"Orlenza\")"))
            docked.add (line.trim().upToFirstOccurrenceOf (" ", false, false));
    }

    return docked;
}
