// The Windows test program's entry point: the framework set up, with this thread as the
// message thread. It runs under wine, in a prefix of its own (scripts/windows/smoke), which also
// asks it where to click ("--layout WIDTH HEIGHT").

#include "WindowsLayout.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    int result = 0;

    if (argc == 4 && std::strcmp (argv[1], "--layout") == 0)
    {
        result = printWindowsLayout (std::atoi (argv[2]), std::atoi (argv[3]));
    }
    else
    {
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    juce::DeletedAtShutdown::deleteAll();
    return result;
}
