#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <map>

/** Keeps the program to one running instance per user.

    On Windows the framework does this itself (its application checks before initialise
    and delivers anotherInstanceStarted), so this class claims nothing there. Elsewhere the
    framework's lock is machine-wide and its message between instances is not implemented,
    so the instance takes a lock file in a folder that only the user can enter (the user's
    runtime folder, or a folder of mode 0700 in the temporary folder), and listens on a local
    socket beside it; a second start connects to it, hands over its command line and ends.
    Both ends check that the other one runs as the same user. The message loop wakes the
    instance when the socket has something for it; a timer runs only while connections are open.

    Message thread only, except claim, which touches nothing but its own files and sockets.
*/
class PlatformSingleInstance : private juce::Timer
{
public:
    /** key tells homes of the same user apart: instances with the same key exclude each other. */
    explicit PlatformSingleInstance (const juce::String& key);
    ~PlatformSingleInstance() override;

    /** Whether this platform leaves the check to the framework. */
    static constexpr bool frameworkChecks()
    {
       #if JUCE_LINUX || JUCE_BSD
        return false;
       #else
        return true;
       #endif
    }

    enum class Outcome
    {
        claimed,    ///< this is the one instance
        handedOver, ///< the running instance took the command line; this start ends
        busy,       ///< an instance runs but took nothing before the wait ran out
        unguarded   ///< there is no safe place for the lock: this start runs without one
    };

    /** Becomes the one instance, or hands commandLine to the instance that runs already. An
        instance that is ending is waited for (up to waitMs), and then this one starts.
    */
    Outcome claim (const juce::String& commandLine, int waitMs = 30000);

    /** Why the last claim came out busy or unguarded, for the user. */
    juce::String problem() const { return problemText; }

    /** The socket that later starts connect to; empty before a successful claim. */
    juce::String socketPath() const { return listeningPath; }

    /** Called with the command line of every later start. */
    std::function<void (const juce::String& commandLine)> onAnotherInstance;

    /** Closes the socket, so that later starts wait until this instance has ended instead of
        handing their command line to it; the lock is held until destruction.
    */
    void stopTakingHandOvers();

    /** Connections waiting for their command line to be complete. */
    int numPendingConnections() const { return (int) clients.size(); }

    /** At most this many connections are kept at once, each for at most this long. */
    static constexpr int maxConnections = 8;
    static constexpr int connectionTimeoutMs = 3000;

private:
    /** How often open connections are checked for their time, and a paused accept retried. */
    static constexpr int watchPeriodMs = 250;

    struct Client
    {
        juce::MemoryBlock received;
        juce::uint32 openedAt = 0;
    };

    void timerCallback() override;
    /** Runs the timer while connections are open or accepting had to pause, and only then. */
    void watchWhileNeeded();
    void listen();
    void acceptConnection();
    void readFrom (int client);
    void closeClient (int client);

    juce::String name;
    juce::String listeningPath, problemText;
    int lockFile = -1;
    int listener = -1;
    bool acceptPaused = false;
    std::map<int, Client> clients;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlatformSingleInstance)
};
