#pragma once

#include <juce_events/juce_events.h>

namespace app_testing
{
/** The framework installs its X error handlers only in a standalone application; without
    them the first window on a display that never had a window manager ends the process.
    An application factory, even one that makes nothing, is what it looks for.
*/
inline void behaveAsStandaloneApplication()
{
    if (juce::JUCEApplicationBase::createInstance == nullptr)
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
}
}
