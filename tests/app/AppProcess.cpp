/*
 * Starts the built program as a child process with fork and execve, using an argument list and
 * environment prepared beforehand, and then follows it by process id. isRunning reaps the child
 * without blocking and caches its exit code, waitForExit polls isRunning through waitUntil, and
 * the destructor kills and reaps a child that is still alive. The window queries run xdotool and
 * xprop through outputLines and match on the process id. waitUntilUp polls until the notification
 * icon's window exists. waitUntil is a plain 50 ms poll loop, shared with the tests.
 */
#include "AppProcess.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// The condition is tested before the deadline, so a condition that already holds returns true even
// with a timeout of 0. False comes only once the counter has passed the end. With 100 ms, for
// example, the condition is tested about three times.
bool waitUntil (int timeoutMs, const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (50);
    }

    return true;
}

AppProcess::AppProcess (const juce::StringArray& arguments)
    : AppProcess (arguments, {}, {})
{
}

AppProcess::AppProcess (const juce::StringArray& arguments, const juce::StringArray& extraEnvironment,
                        const juce::File& errorOutput)
{
    // The path comes from a build definition and also serves as argv[0] for execve.
    const juce::String path (ORLENZA_APP_PATH);
    std::vector<std::string> args { path.toStdString() };

    for (const auto& a : arguments)
        args.push_back (a.toStdString());

    // Everything the child needs is made before the fork: after it, in a process with
    // threads, only plain system calls are safe.
    std::vector<std::string> environment { "ORLENZA_SIMULATED_AUDIO=1" };

    // The child gets the parent's environment without XDG_CONFIG_HOME, XDG_DATA_HOME or an earlier
    // simulated-audio entry, so the flag appears only once, set to 1 above. The extra entries come
    // after and may set those names again.
    for (auto** e = environ; *e != nullptr; ++e)
    {
        const juce::String entry (*e);

        if (! entry.startsWith ("XDG_CONFIG_HOME=") && ! entry.startsWith ("XDG_DATA_HOME=")
            && ! entry.startsWith ("ORLENZA_SIMULATED_AUDIO="))
            environment.push_back (*e);
    }

    for (const auto& entry : extraEnvironment)
        environment.push_back (entry.toStdString());

    const auto errorPath = errorOutput.getFullPathName().toStdString();

    // These pointers refer to the strings held in args and environment. They stay valid because
    // neither vector changes after this point.
    std::vector<char*> argv, envp;

    for (auto& a : args)
        argv.push_back (a.data());

    for (auto& e : environment)
        envp.push_back (e.data());

    argv.push_back (nullptr);
    envp.push_back (nullptr);

    // fork gives 0 in the child and the child's id in the parent. On failure it gives -1, and then
    // isRunning, terminate and the destructor do nothing.
    processId = ::fork();

    if (processId == 0)
    {
        // The child's stdout and stderr go to /dev/null. When an error file is given, it then
        // replaces stderr only, opened for appending and created with owner-only rights.
        const auto devNull = ::open ("/dev/null", O_WRONLY);

        if (devNull >= 0)
        {
            ::dup2 (devNull, 1);
            ::dup2 (devNull, 2);
        }

        if (! errorPath.empty())
        {
            const auto errors = ::open (errorPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);

            if (errors >= 0)
                ::dup2 (errors, 2);
        }

        ::execve (argv[0], argv.data(), envp.data());
        ::_exit (127);
    }
}

AppProcess::~AppProcess()
{
    // SIGKILL, then up to 5 s of reaping, so no zombie is left behind.
    if (processId > 0 && isRunning())
    {
        ::kill (processId, SIGKILL);
        waitForExit (5000);
    }
}

bool AppProcess::isRunning()
{
    if (ended || processId <= 0)
        return false;

    int status = 0;

    // WNOHANG makes this return at once. Once the child is reaped its id is gone, so ended caches
    // the result for later calls. A signal ends with 128 plus its number, so SIGKILL (9) gives
    // 137.
    if (::waitpid (processId, &status, WNOHANG) == processId)
    {
        ended = true;
        exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        return false;
    }

    return true;
}

int AppProcess::waitForExit (int timeoutMs)
{
    waitUntil (timeoutMs, [this] { return ! isRunning(); });
    // -1 means the child was still running when the timeout passed.
    return ended ? exitCode : -1;
}

void AppProcess::terminate (int signal)
{
    if (processId > 0)
        ::kill (processId, signal);
}

namespace
{
// An empty list means the command could not start. Trimming and dropping empty lines leaves one
// window id per entry.
juce::StringArray outputLines (const juce::StringArray& command)
{
    juce::ChildProcess child;

    if (! child.start (command, juce::ChildProcess::wantStdOut))
        return {};

    auto lines = juce::StringArray::fromLines (child.readAllProcessOutput().trim());
    lines.removeEmptyStrings();
    return lines;
}
}

juce::StringArray AppProcess::searchCommand (bool visibleOnly) const
{
    // With --all, every criterion given must match, and --pid limits the search to this child.
    juce::StringArray command { "xdotool", "search", "--all" };

    if (visibleOnly)
        command.add ("--onlyvisible");

    command.addArray ({ "--pid", juce::String ((int) processId) });
    return command;
}

juce::StringArray AppProcess::mainWindows (bool visibleOnly) const
{
    auto command = searchCommand (visibleOnly);
    // The anchored pattern matches only a title that is exactly that name.
    command.addArray ({ "--name", "^Orlenza$" });
    return outputLines (command);
}

juce::StringArray AppProcess::windows (bool visibleOnly) const
{
    return outputLines (searchCommand (visibleOnly));
}

juce::String AppProcess::trayIconWindow() const
{
    // The framework's windows carry the same class and process id, and offer themselves for
    // embedding too, but each has a title, if an empty one; the icon has none. A tray that took
    // the icon in has it inside its own window, where a search of the whole tree still finds it.
    const auto candidates = outputLines ({ "xdotool", "search", "--all", "--pid", juce::String ((int) processId),
                                           "--classname", "^Orlenza$" });

    for (const auto& window : candidates)
    {
        const auto properties = outputLines ({ "xprop", "-id", window, "WM_NAME", "_XEMBED_INFO" });

        // xprop writes one line per requested property. The icon is the window whose WM_NAME is
        // reported as not found and which carries _XEMBED_INFO.
        if (properties.size() == 2 && properties[0].startsWith ("WM_NAME:") && properties[0].endsWith ("not found.")
            && properties[1].startsWith ("_XEMBED_INFO("))
            return window;
    }

    return {};
}

bool AppProcess::waitUntilUp (int timeoutMs) const
{
    // Polls the whole window tree until the icon's window appears, whether or not a tray has taken
    // it in.
    return waitUntil (timeoutMs, [this] { return trayIconWindow().isNotEmpty(); });
}
