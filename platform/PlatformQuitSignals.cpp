/*
 * Turns SIGTERM and SIGINT into a message-thread call through a pipe: the handler only writes a
 * byte, and the message loop's callback on the read end runs drain, which empties the pipe and
 * calls onQuitRequest. The constructor saves the previous handlers and the destructor puts them
 * back before closing the pipe; the pipe ends are file-wide, hence one object at a time. Other
 * platforms install nothing.
 */
#include "platform/PlatformQuitSignals.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <csignal>
 #include <fcntl.h>
 #include <unistd.h>

namespace
{
// The handler may only do what is safe in a signal: write one byte into a pipe, which the
// message loop watches.
int pipeRead = -1, pipeWrite = -1;
struct sigaction previousTerm {}, previousInt {};

extern "C" void onQuitSignal (int)
{
    // The write may change errno under the code the signal interrupted.
    const auto savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (pipeWrite, &byte, 1);
    errno = savedErrno;
}
}

PlatformQuitSignals::PlatformQuitSignals (std::function<void()> callback)
    : onQuitRequest (std::move (callback))
{
    jassert (pipeRead < 0);
    int fds[2];

    // Non-blocking, so the handler cannot stall on a full pipe and drain's loop ends when it is
    // empty; on failure no handler is installed.
    if (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    pipeRead = fds[0];
    pipeWrite = fds[1];
    juce::LinuxEventLoop::registerFdCallback (pipeRead, [this] (int) { drain(); });

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGTERM, &action, &previousTerm);
    ::sigaction (SIGINT, &action, &previousInt);
}

PlatformQuitSignals::~PlatformQuitSignals()
{
    if (pipeRead < 0)
        return;

    ::sigaction (SIGTERM, &previousTerm, nullptr);
    ::sigaction (SIGINT, &previousInt, nullptr);
    // Handlers are restored before the pipe closes, so a late signal never writes into a closed
    // descriptor.
    juce::LinuxEventLoop::unregisterFdCallback (pipeRead);
    ::close (pipeRead);
    ::close (pipeWrite);
    pipeRead = pipeWrite = -1;
}

void PlatformQuitSignals::drain()
{
    char bytes[64];
    bool requested = false;

    // Several signals before one drain give a single call.
    while (::read (pipeRead, bytes, sizeof (bytes)) > 0)
        requested = true;

    if (requested && onQuitRequest != nullptr)
        onQuitRequest();
}

#else

PlatformQuitSignals::PlatformQuitSignals (std::function<void()> callback)
    : onQuitRequest (std::move (callback))
{
}

PlatformQuitSignals::~PlatformQuitSignals() = default;
void PlatformQuitSignals::drain() {}

#endif
