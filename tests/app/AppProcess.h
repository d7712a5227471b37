#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <functional>
#include <sys/types.h>

/** The built program, started as a process of its own with this test's home, simulated
    audio and this test's display.
*/
class AppProcess
{
public:
    explicit AppProcess (const juce::StringArray& arguments = {});

    /** The same with more environment entries ("NAME=value") and the error output written to
        a file (else it goes nowhere).
    */
    AppProcess (const juce::StringArray& arguments, const juce::StringArray& environment,
                const juce::File& errorOutput);
    ~AppProcess();

    pid_t pid() const { return processId; }

    /** Waits for the process to end; its exit code, or -1 when it is still running. */
    int waitForExit (int timeoutMs);

    bool isRunning();

    /** Sends SIGTERM, as the desktop session does when it ends, or another signal. */
    void terminate (int signal = SIGTERM);

    /** The X windows of the process whose title is exactly "Orlenza"; only mapped ones when
        visibleOnly.
    */
    juce::StringArray mainWindows (bool visibleOnly) const;

    /** The X windows of the process, whatever their title; only mapped ones when visibleOnly. */
    juce::StringArray windows (bool visibleOnly) const;

    /** Waits until the program has come up: it has made the window of its notification-area
        icon, as every start does at its end, with a tray host or without one, whichever of its
        windows show.
    */
    bool waitUntilUp (int timeoutMs) const;

    /** The window of the program's notification-area icon (the one window of the program that
        asks to be embedded and has no title), docked or not; empty before the program has made it.
    */
    juce::String trayIconWindow() const;

private:
    /** xdotool's search for the windows of this process. */
    juce::StringArray searchCommand (bool visibleOnly) const;

    pid_t processId = -1;
    int exitCode = -1;
    bool ended = false;
};

/** Lets time pass while polling a condition; true once it holds. */
bool waitUntil (int timeoutMs, const std::function<bool()>& condition);
