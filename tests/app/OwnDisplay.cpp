/*
 * Runs a private virtual X server for a test, optionally with a window manager and then a tray
 * host, points `DISPLAY` at it, and restores the previous `DISPLAY` when destroyed. The
 * constructor picks a free display number, starts the server and waits for it to report that
 * number. It then starts the other programs in turn, leaving `ready` false if any step fails. The
 * helpers run X utilities and read their text output to find the free area, the windows docked in
 * the panel and a window's size.
 */
#include "OwnDisplay.h"

#include "AppProcess.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

OwnDisplay::OwnDisplay (bool withTrayHost, bool withWindowManager)
    : OwnDisplay (withTrayHost, withWindowManager, { 1280, 800 })
{
}

OwnDisplay::OwnDisplay (bool withTrayHost, bool withWindowManager, juce::Point<int> screenSize, int panelHeight)
    : panel (panelHeight), height (screenSize.y)
{
    if (const auto* current = std::getenv ("DISPLAY"))
    {
        hadDisplay = true;
        previousDisplay = current;
    }

    // A number from this process, moved on while another server has it. The server writes
    // the number once it takes clients and ends at once when the number is taken, so tests
    // running side by side never meet on one display.
    for (int attempt = 0; attempt < 200 && ! ready; ++attempt)
    {
        // The candidate lies between 300 and 899 and moves by 13 on each attempt. For example,
        // process id 1000 gives 7000 % 600 = 400, that is :700, then :713 on the next attempt.
        const auto candidate = juce::String (300 + (int) ((::getpid() * 7 + attempt * 13) % 600));

        // A socket or lock file for the number means another server holds it, so the number is
        // skipped without starting anything.
        if (juce::File ("/tmp/.X11-unix/X" + candidate).exists() || juce::File ("/tmp/.X" + candidate + "-lock").exists())
            continue;

        // `-displayfd 1` makes the server write its display number to standard output once it
        // accepts clients. A failure to start ends the constructor with `ready` false.
        if (! server.start (juce::StringArray { "Xvfb", ":" + candidate, "-displayfd", "1", "-screen", "0",
                                                juce::String (screenSize.x) + "x" + juce::String (screenSize.y) + "x24",
                                                "-nolisten", "tcp" },
                            juce::ChildProcess::wantStdOut))
            return;

        juce::String written;
        char buffer[32] = {};

        // The output is read until a full line has arrived. A count of zero or less means the
        // server has ended, usually because the number was taken, and the loop moves on to the
        // next candidate.
        while (! written.containsChar ('\n'))
        {
            const auto count = server.readProcessOutput (buffer, (int) sizeof (buffer) - 1);

            if (count <= 0)
                break;

            written += juce::String (buffer, (size_t) count);
        }

        // The number is accepted only when the server reports the number asked for and is still
        // running.
        if (written.trim() == candidate && server.isRunning())
        {
            number = candidate;
            ::setenv ("DISPLAY", (":" + number).toRawUTF8(), 1);
            ready = true;
        }
    }

    // The window manager is started before the tray host, because the host's readiness check reads
    // the free area that the window manager reports.
    if (ready && withWindowManager)
        ready = startWindowManager();

    if (ready && withTrayHost)
        ready = startTrayHost();

    if (! ready)
        std::cerr << "OwnDisplay: " << (number.isEmpty() ? "no server" : ":" + number) << ", window manager "
                  << (int) windowManager.isRunning() << ", tray host " << (int) trayHost.isRunning() << std::endl;
}

bool OwnDisplay::startWindowManager()
{
    // The window manager counts as up once the root window carries `_NET_SUPPORTING_WM_CHECK`, for
    // which `xprop` prints a window id.
    return windowManager.start (juce::StringArray { "openbox" }, 0)
        && waitUntil (20000, [] { return run ({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }).contains ("window id"); });
}

bool OwnDisplay::startTrayHost()
{
    // A panel is there once a window manager leaves it out of the free area. Now and then
    // trayer ends at once on a display that has only just come up, or makes its panel's window
    // and goes no further: it is started again then, as a user would.
    const auto shown = [this]
    {
        // The panel counts as shown once a window named "panel" exists and its space is reserved.
        // With a panel height of 30 on an 800-high screen, the free area must be 770 high. When
        // there is no panel height or no window manager, only the window is checked.
        return run ({ "xwininfo", "-root", "-tree" }).contains ("\"panel\"")
            && (panel == 0 || ! windowManager.isRunning() || freeArea().getHeight() == height - panel);
    };

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // With a panel height, the panel is a full-width bar on the bottom edge that reserves its
        // height. Otherwise it is a 120 by 30 box at the top right that reserves nothing.
        const auto command = panel > 0
            ? juce::StringArray { "trayer", "--edge", "bottom", "--align", "center", "--widthtype", "percent",
                                  "--width", "100", "--heighttype", "pixel", "--height", juce::String (panel),
                                  "--SetDockType", "true", "--SetPartialStrut", "true" }
            : juce::StringArray { "trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                  "--width", "120", "--heighttype", "pixel", "--height", "30" };

        if (! trayHost.start (command, 0))
            return false;

        // The wait also ends if the host exits, and success needs the host still running once the
        // panel is up.
        if (waitUntil (20000, [&] { return ! trayHost.isRunning() || shown(); }) && trayHost.isRunning())
            return true;

        trayHost.kill();
        trayHost.waitForProcessToFinish (5000);
    }

    return false;
}

juce::Rectangle<int> OwnDisplay::freeArea()
{
    // `_NET_WORKAREA` is read as the comma-separated numbers after "=", taken as x, y, width and
    // height. Fewer than four numbers give an empty rectangle.
    const auto values = juce::StringArray::fromTokens (run ({ "xprop", "-root", "_NET_WORKAREA" }).fromFirstOccurrenceOf ("=", false, false), ",", {});

    if (values.size() < 4)
        return {};

    return { values[0].trim().getIntValue(), values[1].trim().getIntValue(), values[2].trim().getIntValue(), values[3].trim().getIntValue() };
}

bool OwnDisplay::stopTrayHost()
{
    trayHost.kill();
    trayHost.waitForProcessToFinish (5000);
    // The host counts as stopped only once its panel window has left the window tree.
    return waitUntil (10000, [] { return ! run ({ "xwininfo", "-root", "-tree" }).contains ("\"panel\""); });
}

OwnDisplay::~OwnDisplay()
{
    trayHost.kill();
    windowManager.kill();
    // The socket and lock files are removed only if the server has ended and had been assigned a
    // number, so another server's files are never touched.
    server.kill();

    // A killed server leaves its socket and lock behind, which would keep the number taken.
    if (server.waitForProcessToFinish (5000) && ready)
        for (const auto& path : { "/tmp/.X11-unix/X" + number, "/tmp/.X" + number + "-lock" })
            std::remove (path.toRawUTF8());

    if (hadDisplay)
        ::setenv ("DISPLAY", previousDisplay.toRawUTF8(), 1);
    else
        ::unsetenv ("DISPLAY");
}

juce::String OwnDisplay::run (const juce::StringArray& command)
{
    juce::ChildProcess process;

    // A command that fails to start gives an empty string, which every caller treats as "not
    // found".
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
        // The indent is the count of leading whitespace, which gives each window's depth in the
        // tree.
        const auto indent = line.length() - line.trimStart().length();

        // The panel's subtree is the lines below it that stand further in.
        if (panelIndent >= 0 && indent <= panelIndent && line.trim().startsWith ("0x"))
            panelIndent = -1;

        // Inside the panel's subtree, windows whose class pair matches the program's are collected
        // by their id, the first word on the line.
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

    // The width and height are taken from the lines that start with "Width:" and "Height:". A
    // missing line leaves that value at 0.
    for (const auto& line : juce::StringArray::fromLines (run ({ "xwininfo", "-id", window })))
    {
        if (line.trim().startsWith ("Width:"))
            size.x = line.fromFirstOccurrenceOf (":", false, false).getIntValue();
        else if (line.trim().startsWith ("Height:"))
            size.y = line.fromFirstOccurrenceOf (":", false, false).getIntValue();
    }

    return size;
}
