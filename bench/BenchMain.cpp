// The benchmarks' entry point: the framework is set up with this thread as the message thread.

#include "platform/PlatformLocale.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    PlatformLocale::enableUnicodeCaseMapping();
    const juce::ScopedJuceInitialiser_GUI framework;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    juce::DeletedAtShutdown::deleteAll();
    return 0;
}
