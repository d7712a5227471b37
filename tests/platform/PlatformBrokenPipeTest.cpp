// A write into a socket whose reader has gone, as plug-ins' own message queues make while their
// module is let go of, gives an error return instead of ending the process.

#include "platform/PlatformBrokenPipe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

TEST (PlatformBrokenPipe, AWriteWithoutAReaderIsAnErrorNotTheEnd)
{
    // The tests' entry point ignores the signal already; start from the default to see the call do it.
    std::signal (SIGPIPE, SIG_DFL);
    PlatformBrokenPipe::ignoreSignal();

    int ends[2] {};
    ASSERT_EQ (::socketpair (AF_LOCAL, SOCK_STREAM, 0, ends), 0);
    ::close (ends[1]);

    const char byte = 1;
    errno = 0;
    EXPECT_EQ (::write (ends[0], &byte, 1), -1);
    EXPECT_EQ (errno, EPIPE);
    ::close (ends[0]);
}
