#include "platform/PlatformSingleInstance.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <cstddef>
 #include <cstdlib>
 #include <cstring>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/socket.h>
 #include <sys/stat.h>
 #include <sys/un.h>
 #include <unistd.h>

namespace
{
// A command line longer than this is no start of ours.
constexpr size_t maxMessageBytes = 64 * 1024;

// What the running instance answers once it has the whole command line.
constexpr char acknowledgement = 'k';

// A running instance may be busy starting up before it reads a hand-over.
constexpr int answerTimeoutMs = 10000;

juce::String systemError (int error)
{
    return juce::String::fromUTF8 (std::strerror (error));
}

/** A folder of this user that nobody else can enter or have replaced: not a link, owned by
    the user, no rights for group or others.
*/
bool isPrivateFolder (const juce::String& path)
{
    struct stat info {};

    return ::lstat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode)
        && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

juce::String absoluteEnvironmentPath (const char* variable)
{
    const auto* value = std::getenv (variable);
    return value != nullptr && value[0] == '/' ? juce::String::fromUTF8 (value) : juce::String();
}

/** Where the lock and the socket live: the session's runtime folder when it is a proper one,
    otherwise a folder of the user's own in the temporary folder. A name there that another
    user took first is passed over for the next one, in the same order by every start.
*/
juce::String privateFolder (juce::String& problem)
{
    const auto runtime = absoluteEnvironmentPath ("XDG_RUNTIME_DIR");

    if (runtime.isNotEmpty() && isPrivateFolder (runtime))
    {
        const auto folder = runtime + "/orlenza";
        ::mkdir (folder.toRawUTF8(), 0700);

        if (isPrivateFolder (folder))
            return folder;
    }

    auto temporary = absoluteEnvironmentPath ("TMPDIR");

    if (temporary.isEmpty())
        temporary = "/tmp";

    const auto base = temporary.trimCharactersAtEnd ("/") + "/orlenza-" + juce::String ((int) ::getuid());

    for (int n = 0; n < 16; ++n)
    {
        const auto folder = n == 0 ? base : base + "-" + juce::String (n);

        if (::mkdir (folder.toRawUTF8(), 0700) != 0 && errno != EEXIST)
        {
            problem = folder + ": " + systemError (errno);
            return {};
        }

        if (isPrivateFolder (folder))
            return folder;
    }

    problem = base + ": " + juce::String::fromUTF8 ("他のユーザーが使っています");
    return {};
}

bool makeAddress (const juce::String& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    const auto* utf8 = path.toRawUTF8();
    const auto size = std::strlen (utf8);

    if (size >= sizeof (address.sun_path))
        return false;

    std::memcpy (address.sun_path, utf8, size);
    return true;
}

bool peerIsThisUser (int fd)
{
    ucred credentials {};
    socklen_t size = sizeof (credentials);

    return ::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
        && credentials.uid == ::getuid();
}

void setTimeout (int fd, int option, int milliseconds)
{
    timeval time { milliseconds / 1000, (milliseconds % 1000) * 1000 };
    ::setsockopt (fd, SOL_SOCKET, option, &time, sizeof (time));
}

bool sendAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::send (fd, data, size, MSG_NOSIGNAL);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        data += written;
        size -= (size_t) written;
    }

    return true;
}

/** Hands the command line to the instance listening at path; true once it has answered that
    it has all of it. An instance that is ending closes without an answer.
*/
bool handOver (const juce::String& path, const juce::String& commandLine)
{
    sockaddr_un address;

    if (! makeAddress (path, address))
        return false;

    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return false;

    setTimeout (fd, SO_SNDTIMEO, 2000);
    setTimeout (fd, SO_RCVTIMEO, answerTimeoutMs);
    bool delivered = false;

    if (::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0 && peerIsThisUser (fd))
    {
        const auto* utf8 = commandLine.toRawUTF8();

        if (sendAll (fd, utf8, std::strlen (utf8)) && ::shutdown (fd, SHUT_WR) == 0)
        {
            char answer = 0;
            ssize_t received;

            do
                received = ::recv (fd, &answer, 1, 0);
            while (received < 0 && errno == EINTR);

            delivered = received == 1 && answer == acknowledgement;
        }
    }

    ::close (fd);
    return delivered;
}
}

PlatformSingleInstance::PlatformSingleInstance (const juce::String& key)
    : name (juce::String::toHexString (key.hashCode64()))
{
}

PlatformSingleInstance::~PlatformSingleInstance()
{
    stopTakingHandOvers();

    // Closing the lock file releases the lock: a start waiting for this one may go on.
    if (lockFile >= 0)
        ::close (lockFile);
}

PlatformSingleInstance::Outcome PlatformSingleInstance::claim (const juce::String& commandLine, int waitMs)
{
    jassert (lockFile < 0);
    problemText.clear();

    const auto folder = privateFolder (problemText);

    if (folder.isEmpty())
        return Outcome::unguarded;

    const auto lockPath = folder + "/" + name + ".lock";
    const auto path = folder + "/" + name + ".socket";
    lockFile = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);

    if (lockFile < 0)
    {
        problemText = lockPath + ": " + systemError (errno);
        return Outcome::unguarded;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMs);

    for (;;)
    {
        if (::flock (lockFile, LOCK_EX | LOCK_NB) == 0)
        {
            // The lock is what keeps out a second instance; a socket left by one that
            // crashed is only in the way.
            ::unlink (path.toRawUTF8());
            listeningPath = path;
            listen();
            return Outcome::claimed;
        }

        if (errno != EWOULDBLOCK && errno != EINTR)
        {
            problemText = lockPath + ": " + systemError (errno);
            ::close (lockFile);
            lockFile = -1;
            return Outcome::unguarded;
        }

        if (handOver (path, commandLine))
            return Outcome::handedOver;

        // Between its lock and its socket, or ending: wait for it to take the command line
        // or to be gone.
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            problemText = juce::String::fromUTF8 ("Orlenza は起動していますが、応答がありません。");
            return Outcome::busy;
        }

        juce::Thread::sleep (50);
    }
}

void PlatformSingleInstance::listen()
{
    sockaddr_un address;
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

    // Without the socket the lock still keeps the program to one instance; later starts
    // just find nobody to hand over to.
    if (fd < 0)
        return;

    if (! makeAddress (listeningPath, address)
        || ::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
        || ::listen (fd, maxConnections) != 0)
    {
        ::close (fd);
        return;
    }

    listener = fd;
    juce::LinuxEventLoop::registerFdCallback (listener, [this] (int) { acceptConnection(); });
}

void PlatformSingleInstance::stopTakingHandOvers()
{
    while (! clients.empty())
        closeClient (clients.begin()->first);

    if (listener >= 0)
    {
        if (! acceptPaused)
            juce::LinuxEventLoop::unregisterFdCallback (listener);

        ::close (listener);
        listener = -1;
        ::unlink (listeningPath.toRawUTF8());
    }

    acceptPaused = false;
    stopTimer();
}

void PlatformSingleInstance::watchWhileNeeded()
{
    // The socket wakes an idle instance by itself; only open connections, which may have to be
    // timed out, and an accept that had to pause need looking after.
    if (clients.empty() && ! acceptPaused)
        stopTimer();
    else if (! isTimerRunning())
        startTimer (watchPeriodMs);
}

void PlatformSingleInstance::acceptConnection()
{
    for (int i = 0; i < maxConnections; ++i)
    {
        const int client = ::accept4 (listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);

        if (client < 0)
        {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;

            if (errno != EAGAIN && errno != EWOULDBLOCK)
            {
                // Out of descriptors, say: the connection stays pending and the socket stays
                // readable, so listening on would spin. The timer listens again later.
                juce::LinuxEventLoop::unregisterFdCallback (listener);
                acceptPaused = true;
            }

            break;
        }

        if (! peerIsThisUser (client) || (int) clients.size() >= maxConnections)
        {
            ::close (client);
            continue;
        }

        clients[client].openedAt = juce::Time::getMillisecondCounter();
        juce::LinuxEventLoop::registerFdCallback (client, [this] (int fd) { readFrom (fd); });
    }

    watchWhileNeeded();
}

void PlatformSingleInstance::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();

    for (auto it = clients.begin(); it != clients.end();)
    {
        const auto fd = it->first;
        const auto openedAt = it->second.openedAt;
        ++it;

        if (now - openedAt > (juce::uint32) connectionTimeoutMs)
            closeClient (fd);
    }

    if (acceptPaused && listener >= 0)
    {
        acceptPaused = false;
        juce::LinuxEventLoop::registerFdCallback (listener, [this] (int) { acceptConnection(); });
    }

    watchWhileNeeded();
}

void PlatformSingleInstance::readFrom (int client)
{
    auto found = clients.find (client);

    if (found == clients.end())
        return;

    char buffer[4096];
    const auto received = ::recv (client, buffer, sizeof (buffer), 0);

    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;

    if (received > 0)
    {
        found->second.received.append (buffer, (size_t) received);

        if (found->second.received.getSize() > maxMessageBytes)
            closeClient (client);

        return;
    }

    if (received < 0)
    {
        closeClient (client);
        return;
    }

    // The other start has said all it has to say; it ends once it hears that it was heard.
    const auto& message = found->second.received;
    const auto commandLine = juce::String::fromUTF8 (static_cast<const char*> (message.getData()),
                                                     (int) message.getSize());
    ::send (client, &acknowledgement, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    closeClient (client);

    if (onAnotherInstance != nullptr)
        onAnotherInstance (commandLine);
}

void PlatformSingleInstance::closeClient (int client)
{
    juce::LinuxEventLoop::unregisterFdCallback (client);
    ::close (client);
    clients.erase (client);
    watchWhileNeeded();
}

#else

PlatformSingleInstance::PlatformSingleInstance (const juce::String&) {}
PlatformSingleInstance::~PlatformSingleInstance() = default;
PlatformSingleInstance::Outcome PlatformSingleInstance::claim (const juce::String&, int) { return Outcome::claimed; }
void PlatformSingleInstance::stopTakingHandOvers() {}
void PlatformSingleInstance::listen() {}
void PlatformSingleInstance::acceptConnection() {}
void PlatformSingleInstance::timerCallback() {}
void PlatformSingleInstance::watchWhileNeeded() {}
void PlatformSingleInstance::readFrom (int) {}
void PlatformSingleInstance::closeClient (int) {}

#endif
