/*
 * Sets SIGPIPE to be ignored outside Windows, and does nothing on Windows.
 */
#include "platform/PlatformBrokenPipe.h"

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
 #include <csignal>
#endif

void PlatformBrokenPipe::ignoreSignal()
{
   #if ! JUCE_WINDOWS
    std::signal (SIGPIPE, SIG_IGN);
   #endif
}
