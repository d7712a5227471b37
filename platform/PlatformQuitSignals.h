#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Turns the desktop session's request to end the program into a call on the message thread.

    On Windows the framework already answers the session's end and the console's close with
    systemRequestedQuit, so nothing is installed there. Elsewhere the session ends programs
    with SIGTERM and a terminal with SIGINT, whose default action would kill the process
    without shutdown; while an object of this class lives, both instead call onQuitRequest
    from the message loop. One object at a time. Message thread only.
*/
class PlatformQuitSignals
{
public:
    explicit PlatformQuitSignals (std::function<void()> onQuitRequest);
    ~PlatformQuitSignals();

private:
    void drain();

    std::function<void()> onQuitRequest;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlatformQuitSignals)
};
