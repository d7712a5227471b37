#include "OwnDisplay.h"

#include "AppProcess.h"

#include <cstdlib>

OwnDisplay::OwnDisplay (bool withTrayHost, bool withWindowManager)
{
    if (const auto* current = std::getenv ("DISPLAY"))
    {
        hadDisplay = true;
        previousDisplay = current;
    }

    // The server picks a free display number itself and writes it once it takes clients, so
    // that tests running side by side never meet on one display.
    if (! server.start (juce::StringArray { "Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp" },
                        juce::ChildProcess::wantStdOut))
        return;

    juce::String written;
    char buffer[32] = {};

    while (! written.containsChar ('\n'))
    {
        const auto count = server.readProcessOutput (buffer, (int) sizeof (buffer) - 1);

        if (count <= 0)
            break;

        written += juce::String (buffer, (size_t) count);
    }

    const auto number = written.trim();

    if (number.isNotEmpty() && number.containsOnly ("0123456789") && server.isRunning())
    {
        ::setenv ("DISPLAY", (":" + number).toRawUTF8(), 1);
        ready = true;
    }

    if (ready && withWindowManager)
    {
        ready = windowManager.start (juce::StringArray { "openbox" }, 0)
             && waitUntil (20000, [] { return run ({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }).contains ("window id"); });
    }

    if (ready && withTrayHost)
        ready = startTrayHost();
}

bool OwnDisplay::startTrayHost()
{
    return trayHost.start (juce::StringArray { "trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                               "--width", "120", "--heighttype", "pixel", "--height", "30" }, 0)
        && waitUntil (20000, [] { return run ({ "xwininfo", "-root", "-tree" }).contains ("\"panel\""); });
}

bool OwnDisplay::stopTrayHost()
{
    trayHost.kill();
    trayHost.waitForProcessToFinish (5000);
    return waitUntil (10000, [] { return ! run ({ "xwininfo", "-root", "-tree" }).contains ("\"panel\""); });
}

OwnDisplay::~OwnDisplay()
{
    trayHost.kill();
    windowManager.kill();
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
    int panelIndent = -1;

    for (const auto& line : juce::StringArray::fromLines (run ({ "xwininfo", "-root", "-tree" })))
    {
        const auto indent = line.length() - line.trimStart().length();

        // The panel's subtree is the lines below it that stand further in.
        if (panelIndent >= 0 && indent <= panelIndent && line.trim().startsWith ("0x"))
            panelIndent = -1;

        if (line.contains ("\"panel\": (\"panel\" \"trayer\")"))
            panelIndent = indent;
        else if (panelIndent >= 0 && line.contains ("(\"Orlenza\" \"Orlenza\")"))
            docked.add (line.trim().upToFirstOccurrenceOf (" ", false, false));
    }

    return docked;
}

juce::Point<int> OwnDisplay::sizeOf (const juce::String& window)
{
    juce::Point<int> size;

    for (const auto& line : juce::StringArray::fromLines (run ({ "xwininfo", "-id", window })))
    {
        if (line.trim().startsWith ("Width:"))
            size.x = line.fromFirstOccurrenceOf (":", false, false).getIntValue();
        else if (line.trim().startsWith ("Height:"))
            size.y = line.fromFirstOccurrenceOf (":", false, false).getIntValue();
    }

    return size;
}
