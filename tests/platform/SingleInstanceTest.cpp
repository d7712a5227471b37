// The per-user lock and hand-over socket: out of reach for other users, bounded, quiet when it
// cannot accept, and a start that waits while the running instance ends.

#include "platform/PlatformSingleInstance.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr uid_t otherUser = 65534; // nobody

/** The key of this test's instances: its own home, so that tests running side by side never
    meet each other's instances.
*/
juce::String testKey()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
}

/** A temporary folder of this test that every user may write, and no session runtime folder. */
juce::File useOwnTemporaryFolder()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("tmp");
    folder.createDirectory();
    ::chmod (folder.getFullPathName().toRawUTF8(), 01777);
    setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_RUNTIME_DIR");
    return folder;
}

/** A temporary folder like the system's own (sticky, every user may write) that the other
    user can reach too: the test's home may lie under a folder that only its owner can enter,
    as a clone under a private folder does. Removed with everything in it at the end.
*/
struct SharedTemporaryFolder
{
    SharedTemporaryFolder()
    {
        char path[] = "/tmp/orlenza-test-XXXXXX";

        if (::mkdtemp (path) != nullptr && ::chmod (path, 01777) == 0)
            folder = juce::File (path);

        setenv ("TMPDIR", path, 1);
        unsetenv ("XDG_RUNTIME_DIR");
    }

    // The other user's socket is neither a file nor a folder, which the framework's walk passes over.
    ~SharedTemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder.getFullPathName().toStdString(), ignored);
    }

    juce::File folder;
};

/** Whether path is of the given kind and owned by uid. */
bool isOwnedBy (const std::string& path, mode_t kind, uid_t uid)
{
    struct stat info {};
    return ::lstat (path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind && info.st_uid == uid;
}

bool connectTo (int fd, const std::string& path, bool abstract)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy (address.sun_path + (abstract ? 1 : 0), path.data(), std::min (path.size(), sizeof (address.sun_path) - 2));
    const auto length = (socklen_t) (offsetof (sockaddr_un, sun_path) + (abstract ? 1 : 0) + path.size());
    return ::connect (fd, reinterpret_cast<const sockaddr*> (&address), length) == 0;
}

/** Runs body in a child process as the other user; its exit code. */
template <typename Body>
pid_t asOtherUser (Body&& body)
{
    const auto pid = ::fork();

    if (pid == 0)
    {
        if (::setgid (otherUser) != 0 || ::setuid (otherUser) != 0)
            ::_exit (100);

        // Set after the change of user, which clears it: a test that dies leaves nothing behind.
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);

        ::_exit (body());
    }

    return pid;
}

int exitCodeOf (pid_t pid)
{
    int status = 0;
    ::waitpid (pid, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}

/** Ends a process of the other user that waits for it, however the test ends. */
struct Ended
{
    ~Ended()
    {
        ::kill (pid, SIGKILL);
        exitCodeOf (pid);
    }

    const pid_t pid;
};

/** A second start of the same user, on a thread, while this thread runs the message loop. */
struct SecondStart
{
    explicit SecondStart (const juce::String& commandLine, int waitMs = 10000)
        : thread ([this, commandLine, waitMs]
          {
              outcome = instance.claim (commandLine, waitMs);
              done = true;
          })
    {
    }

    ~SecondStart() { thread.join(); }

    bool finish (int timeoutMs)
    {
        return testing_support::pumpUntil (timeoutMs, [this] { return done.load(); });
    }

    PlatformSingleInstance instance { testKey() };
    std::atomic<bool> done { false };
    PlatformSingleInstance::Outcome outcome {};
    std::thread thread;
};

/** The running instance of this test, with the command lines handed to it. */
struct RunningInstance
{
    RunningInstance()
    {
        useOwnTemporaryFolder();
        instance->onAnotherInstance = [this] (const juce::String& commandLine) { received.add (commandLine); };
        claimed = instance->claim ("--first") == PlatformSingleInstance::Outcome::claimed;
    }

    std::unique_ptr<PlatformSingleInstance> instance = std::make_unique<PlatformSingleInstance> (testKey());
    juce::StringArray received;
    bool claimed = false;
};

double cpuSeconds()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec / 1e6
         + (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec / 1e6;
}
}

TEST (SingleInstance, AnotherUserCanNeitherTakeTheNameNorHandOverACommandLine)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run a part of the test as another user";

    const SharedTemporaryFolder shared;
    ASSERT_TRUE (shared.folder.isDirectory());
    const auto temporary = shared.folder;
    const auto key = testKey();

    // The other user comes first and takes every name it can: the folder the user's start
    // would make in the shared temporary folder, a socket in it, and the same name in the
    // abstract socket namespace, where anyone may bind.
    const auto squatFolder = temporary.getChildFile ("orlenza-" + juce::String ((int) ::getuid())).getFullPathName().toStdString();
    const auto squatSocket = squatFolder + "/" + juce::String::toHexString (key.hashCode64()).toStdString() + ".socket";
    const auto abstractName = ("orlenza-" + juce::String ((int) ::getuid()) + "-" + juce::String::toHexString (key.hashCode64())).toStdString();
    int ready[2];
    ASSERT_EQ (::pipe (ready), 0);

    const auto squatter = asOtherUser ([&]
    {
        const auto madeFolder = ::mkdir (squatFolder.c_str(), 0777) == 0;
        const int inFolder = ::socket (AF_UNIX, SOCK_STREAM, 0), abstract = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, squatSocket.c_str(), sizeof (address.sun_path) - 1);
        const auto boundInFolder = ::bind (inFolder, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0
                                && ::listen (inFolder, 64) == 0;

        sockaddr_un abstractAddress {};
        abstractAddress.sun_family = AF_UNIX;
        std::memcpy (abstractAddress.sun_path + 1, abstractName.data(), abstractName.size());
        const auto boundAbstract = ::bind (abstract, reinterpret_cast<const sockaddr*> (&abstractAddress),
                                           (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + abstractName.size())) == 0
                                && ::listen (abstract, 64) == 0;

        const char c = madeFolder && boundInFolder && boundAbstract ? 'r' : 'f';
        (void) ::write (ready[1], &c, 1);
        ::pause();
        return 0;
    });

    const Ended squatterEnds { squatter };
    char c = 0;
    ASSERT_EQ (::read (ready[0], &c, 1), 1);

    // Without these names in the other user's hands the rest proves nothing.
    ASSERT_EQ (c, 'r') << "the other user could not take every name";
    ASSERT_TRUE (isOwnedBy (squatFolder, S_IFDIR, otherUser)) << squatFolder;
    ASSERT_TRUE (isOwnedBy (squatSocket, S_IFSOCK, otherUser)) << squatSocket;

    PlatformSingleInstance first (key);
    juce::StringArray received;
    first.onAnotherInstance = [&] (const juce::String& commandLine) { received.add (commandLine); };

    ASSERT_EQ (first.claim ("--first", 2000), PlatformSingleInstance::Outcome::claimed)
        << "a name another user holds does not end the user's start";
    EXPECT_FALSE (first.socketPath().startsWith (juce::String (squatFolder) + "/")) << first.socketPath();

    // The other user tries to hand over a command line: to the user's socket, and to the
    // abstract name.
    const auto path = first.socketPath().toStdString();
    const auto userFolder = juce::File (first.socketPath()).getParentDirectory().getFullPathName().toStdString();
    const auto intruder = asOtherUser ([&]
    {
        // The folder that holds the user's own must be within this user's reach, so that only
        // the program's own guard keeps it out.
        if (::access (userFolder.c_str(), F_OK) != 0 && errno == EACCES)
            return 2;

        int reached = 0;

        for (const bool abstract : { false, true })
        {
            const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);

            if (connectTo (fd, abstract ? abstractName : path, abstract) && ! abstract)
                reached = 1;

            (void) ::send (fd, "--intruder", 10, MSG_NOSIGNAL);
            ::shutdown (fd, SHUT_WR);
            ::close (fd);
        }

        return reached;
    });

    const auto intruderResult = exitCodeOf (intruder);
    ASSERT_NE (intruderResult, 2) << "the other user cannot even reach " << userFolder;
    EXPECT_EQ (intruderResult, 0) << "the user's socket is out of the other user's reach";

    // The user's own second start still reaches the first one, and it is all the first one
    // hears: whatever the other user got through was sent whole before it, so it would be
    // heard first.
    {
        SecondStart second ("--second");
        ASSERT_TRUE (second.finish (10000));
        EXPECT_EQ (second.outcome, PlatformSingleInstance::Outcome::handedOver);
    }

    EXPECT_TRUE (testing_support::pumpUntil (5000, [&] { return ! received.isEmpty(); }));
    EXPECT_EQ (received, juce::StringArray { "--second" });
}

TEST (SingleInstance, ConnectionsAreBoundedInNumberAndTime)
{
    RunningInstance running;
    ASSERT_TRUE (running.claimed);
    auto& first = *running.instance;
    auto& received = running.received;

    // Connections that never say anything, each either queued or refused at once.
    const auto path = first.socketPath().toStdString();
    std::vector<int> silent;

    for (int i = 0; i < 100; ++i)
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);

        if (connectTo (fd, path, false))
            silent.push_back (fd);
        else
            ::close (fd);

        testing_support::pumpMessages (1);
    }

    ASSERT_GT ((int) silent.size(), PlatformSingleInstance::maxConnections);

    // Every queued one is taken in the end: held while there is room, else closed at once,
    // which its end sees as the end of the stream.
    const auto closedByTheInstance = [&]
    {
        int closed = 0;

        for (const auto fd : silent)
        {
            char c = 0;
            closed += ::recv (fd, &c, 1, MSG_DONTWAIT) == 0 ? 1 : 0;
        }

        return closed;
    };

    int mostHeld = 0;
    EXPECT_TRUE (testing_support::pumpUntil (10000, [&]
    {
        mostHeld = std::max (mostHeld, first.numPendingConnections());
        return closedByTheInstance() + first.numPendingConnections() == (int) silent.size();
    })) << "connections left waiting in the queue";
    EXPECT_EQ (mostHeld, PlatformSingleInstance::maxConnections) << "held at once, at most";

    EXPECT_TRUE (testing_support::pumpUntil (PlatformSingleInstance::connectionTimeoutMs + 10000,
                                             [&] { return first.numPendingConnections() == 0; }))
        << "a connection that takes too long is closed";

    for (const auto fd : silent)
        ::close (fd);

    SecondStart second ("--second");
    ASSERT_TRUE (second.finish (10000));
    EXPECT_EQ (second.outcome, PlatformSingleInstance::Outcome::handedOver);
    EXPECT_EQ (received, juce::StringArray { "--second" });
}

TEST (SingleInstance, AcceptingWithoutFreeDescriptorsDoesNotSpin)
{
    RunningInstance running;
    ASSERT_TRUE (running.claimed);
    auto& first = *running.instance;
    auto& received = running.received;

    // A whole hand-over waits in the queue while the instance has no descriptor left for it.
    const int client = ::socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_TRUE (connectTo (client, first.socketPath().toStdString(), false));
    ASSERT_EQ (::send (client, "--late", 6, MSG_NOSIGNAL), 6);
    ::shutdown (client, SHUT_WR);

    rlimit original {};
    ASSERT_EQ (::getrlimit (RLIMIT_NOFILE, &original), 0);
    const int lowestFree = ::dup (0);
    ::close (lowestFree);
    rlimit exhausted = original;
    exhausted.rlim_cur = (rlim_t) lowestFree;
    ASSERT_EQ (::setrlimit (RLIMIT_NOFILE, &exhausted), 0);

    const auto before = cpuSeconds();
    testing_support::pumpMessages (1000);
    const auto used = cpuSeconds() - before;
    ::setrlimit (RLIMIT_NOFILE, &original);

    EXPECT_LT (used, 0.3) << "seconds of processor time in one second of waiting";
    EXPECT_TRUE (received.isEmpty());

    EXPECT_TRUE (testing_support::pumpUntil (10000, [&] { return ! received.isEmpty(); }));
    EXPECT_EQ (received, juce::StringArray { "--late" }) << "the waiting start is taken once descriptors are free";
    ::close (client);
}

TEST (SingleInstance, AStartWhileTheInstanceEndsWaitsAndThenRuns)
{
    RunningInstance running;
    ASSERT_TRUE (running.claimed);
    auto& first = running.instance;
    auto& received = running.received;

    // Its shutdown has begun: it takes no more hand-overs, but it is not gone yet.
    first->stopTakingHandOvers();

    {
        SecondStart impatient ("--impatient", 300);
        ASSERT_TRUE (impatient.finish (5000));
        EXPECT_EQ (impatient.outcome, PlatformSingleInstance::Outcome::busy) << "nobody took the command line";
        EXPECT_TRUE (impatient.instance.problem().isNotEmpty());
    }

    SecondStart second ("--second");
    EXPECT_FALSE (second.finish (700)) << "the start waits while the instance ends";

    first = nullptr;
    ASSERT_TRUE (second.finish (5000));
    EXPECT_EQ (second.outcome, PlatformSingleInstance::Outcome::claimed) << "and then runs as the instance";
    EXPECT_TRUE (received.isEmpty()) << "the ending instance took nothing";
}

TEST (SingleInstance, NoPlaceForTheLockIsToldNotIgnored)
{
    const auto notAFolder = useOwnTemporaryFolder().getChildFile ("file");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    setenv ("TMPDIR", notAFolder.getFullPathName().toRawUTF8(), 1);

    PlatformSingleInstance instance (testKey());
    EXPECT_EQ (instance.claim ("--first"), PlatformSingleInstance::Outcome::unguarded);
    EXPECT_TRUE (instance.problem().contains (notAFolder.getFullPathName())) << instance.problem();
}
