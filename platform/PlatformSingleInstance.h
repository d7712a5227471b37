#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <map>

/** Keeps the program to one running instance per user.

    On Windows the framework does this itself (its application checks before initialise
    and delivers anotherInstanceStarted), so this class claims nothing there. Elsewhere the
    framework's lock is machine-wide and its message between instances is not implemented,
    so the instance claims a per-user local socket: binding its name is the lock, and a second
    start connects to it, hands over its command line and ends.

    Message thread only.
*/
class PlatformSingleInstance
{
public:
    /** key tells users (and homes) apart: instances with the same key exclude each other. */
    explicit PlatformSingleInstance (const juce::String& key);
    ~PlatformSingleInstance();

    /** Whether this platform leaves the check to the framework. */
    static constexpr bool frameworkChecks()
    {
       #if JUCE_LINUX || JUCE_BSD
        return false;
       #else
        return true;
       #endif
    }

    /** Becomes the one instance and returns true, or hands commandLine to the instance that
        runs already and returns false.
    */
    bool claim (const juce::String& commandLine);

    /** Called with the command line of every later start. */
    std::function<void (const juce::String& commandLine)> onAnotherInstance;

private:
    void acceptConnection();
    void readFrom (int client);
    void closeClient (int client);

    juce::String socketName;
    int listener = -1;
    std::map<int, juce::MemoryBlock> clients;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlatformSingleInstance)
};
