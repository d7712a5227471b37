#include "platform/PlatformSingleInstance.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <cstddef>
 #include <cstring>
 #include <sys/socket.h>
 #include <sys/un.h>
 #include <unistd.h>

namespace
{
// A command line longer than this is no start of ours.
constexpr size_t maxMessageBytes = 64 * 1024;

sockaddr_un addressOf (const juce::String& name, socklen_t& length)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;

    // An abstract name: no file to leave behind when the holder dies, and the kernel frees
    // it with the process.
    const auto utf8 = name.toRawUTF8();
    const auto size = juce::jmin (std::strlen (utf8), sizeof (address.sun_path) - 1);
    std::memcpy (address.sun_path + 1, utf8, size);
    length = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + size);
    return address;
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

/** Hands the command line to the running instance; true once all of it is on its way. The
    holder may still be busy starting, so its reading is not waited for.
*/
bool handOver (const juce::String& name, const juce::String& commandLine)
{
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return false;

    socklen_t length = 0;
    const auto address = addressOf (name, length);
    bool delivered = false;

    if (::connect (fd, reinterpret_cast<const sockaddr*> (&address), length) == 0)
    {
        const auto* utf8 = commandLine.toRawUTF8();

        delivered = sendAll (fd, utf8, std::strlen (utf8)) && ::shutdown (fd, SHUT_WR) == 0;
    }

    ::close (fd);
    return delivered;
}
}

PlatformSingleInstance::PlatformSingleInstance (const juce::String& key)
    : socketName ("orlenza-" + juce::String ((int) ::getuid()) + "-"
                  + juce::String::toHexString (key.hashCode64()))
{
}

PlatformSingleInstance::~PlatformSingleInstance()
{
    while (! clients.empty())
        closeClient (clients.begin()->first);

    if (listener >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (listener);
        ::close (listener);
    }
}

bool PlatformSingleInstance::claim (const juce::String& commandLine)
{
    jassert (listener < 0);

    // The holder may be between bind and listen, or just ending: retry for a moment.
    for (int attempt = 0; attempt < 40; ++attempt)
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);

        if (fd < 0)
            return true; // without sockets there is nothing to exclude with; run

        socklen_t length = 0;
        const auto address = addressOf (socketName, length);

        if (::bind (fd, reinterpret_cast<const sockaddr*> (&address), length) == 0)
        {
            if (::listen (fd, 8) != 0)
            {
                ::close (fd);
                return true;
            }

            listener = fd;
            juce::LinuxEventLoop::registerFdCallback (listener, [this] (int) { acceptConnection(); });
            return true;
        }

        const auto bindError = errno;
        ::close (fd);

        if (bindError != EADDRINUSE)
            return true;

        if (handOver (socketName, commandLine))
            return false;

        juce::Thread::sleep (50);
    }

    // Someone holds the name but does not answer: still one instance too many to start.
    return false;
}

void PlatformSingleInstance::acceptConnection()
{
    const int client = ::accept4 (listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);

    if (client < 0)
        return;

    clients[client] = {};
    juce::LinuxEventLoop::registerFdCallback (client, [this] (int fd) { readFrom (fd); });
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
        found->second.append (buffer, (size_t) received);

        if (found->second.getSize() > maxMessageBytes)
            closeClient (client);

        return;
    }

    if (received < 0)
    {
        closeClient (client);
        return;
    }

    // The other start has said all it has to say.
    const auto commandLine = juce::String::fromUTF8 (static_cast<const char*> (found->second.getData()),
                                                     (int) found->second.getSize());
    closeClient (client);

    if (onAnotherInstance != nullptr)
        onAnotherInstance (commandLine);
}

void PlatformSingleInstance::closeClient (int client)
{
    juce::LinuxEventLoop::unregisterFdCallback (client);
    ::close (client);
    clients.erase (client);
}

#else

PlatformSingleInstance::PlatformSingleInstance (const juce::String&) {}
PlatformSingleInstance::~PlatformSingleInstance() = default;
bool PlatformSingleInstance::claim (const juce::String&) { return true; }
void PlatformSingleInstance::acceptConnection() {}
void PlatformSingleInstance::readFrom (int) {}
void PlatformSingleInstance::closeClient (int) {}

#endif
