#include "look/ShowingWatch.h"

ShowingWatch::ShowingWatch (juce::Component& componentToWatch)
    : juce::ComponentMovementWatcher (&componentToWatch),
      component (componentToWatch),
      showing (componentToWatch.isShowing())
{
}

void ShowingWatch::check()
{
    // A native window that is recreated tells of its peer, not of a change of visibility.
    const auto now = component.isShowing();

    if (now == showing)
        return;

    showing = now;

    if (onChange != nullptr)
        onChange (showing);
}
