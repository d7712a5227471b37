/*
 * Ignores SIGXFSZ and lowers the soft file-size limit while the object lives, so a write past it
 * fails rather than ending the process; the destructor restores both.
 */
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace testing_support
{
FileSizeLimit::FileSizeLimit (juce::int64 bytes)
{
    // Ignored before the limit drops, so no write in between can raise the signal.
    previousHandler = ::signal (SIGXFSZ, SIG_IGN);

    // Only the soft limit, which the process may raise again without privileges.
    rlimit limit {};
    ::getrlimit (RLIMIT_FSIZE, &limit);
    previousLimit = (juce::uint64) limit.rlim_cur;
    limit.rlim_cur = (rlim_t) bytes;
    EXPECT_EQ (::setrlimit (RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit {};
    ::getrlimit (RLIMIT_FSIZE, &limit);
    limit.rlim_cur = (rlim_t) previousLimit;
    EXPECT_EQ (::setrlimit (RLIMIT_FSIZE, &limit), 0);
    ::signal (SIGXFSZ, previousHandler);
}
}
