/*
 * Stops the running timers among a hidden part's descendants and remembers each one's interval.
 * Once the part shows again, it restarts the timers that still exist.
 */
#include "ui/HiddenTimers.h"

void HiddenTimers::follow (const juce::Component& part)
{
    if (! part.isShowing())
    {
        restInside (part);
        return;
    }

    for (auto& [component, intervalMs] : stopped)
        if (auto* timer = dynamic_cast<juce::Timer*> (component.getComponent()))
            timer->startTimer (intervalMs);

    stopped.clear();
}

void HiddenTimers::restInside (const juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* timer = dynamic_cast<juce::Timer*> (child); timer != nullptr && timer->isTimerRunning())
        {
            // The SafePointer lets a component deleted while its timer rests be skipped on
            // restart.
            stopped.emplace_back (child, timer->getTimerInterval());
            timer->stopTimer();
        }

        restInside (*child);
    }
}
