#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

/** Rests the framework's timers inside a part of a window while nobody can see that part, and
    starts them again at their own rates when it shows. Such a timer (the device selector's input
    level meter polls 20 times a second) only keeps a picture up to date, yet it runs for as long
    as its component lives, hidden page or closed window alike.
*/
class HiddenTimers
{
public:
    /** Called from a timer that runs anyway: stops the running timers of the part's descendants
        while it does not show (also those made while it was hidden), restarts them once it shows.
    */
    void follow (const juce::Component& part);

    /** How many timers rest now. */
    int resting() const noexcept { return (int) stopped.size(); }

private:
    void restInside (const juce::Component& parent);

    std::vector<std::pair<juce::Component::SafePointer<juce::Component>, int>> stopped;
};
