// The Windows test program's entry point: the framework set up, with this thread as the
// message thread. It runs under wine, in a prefix of its own (scripts/windows/smoke).

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
