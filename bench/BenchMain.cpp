// The benchmarks' entry point: the framework is set up with this thread as the message thread.

#include "platform/PlatformBrokenPipe.h"
#include "platform/PlatformLocale.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    // The framework installs its X error handlers only for an application, which it recognises
    // by its factory; the main window's benchmark opens a window.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    PlatformLocale::enableUnicodeCaseMapping();
    PlatformBrokenPipe::ignoreSignal();
    const juce::ScopedJuceInitialiser_GUI framework;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    juce::DeletedAtShutdown::deleteAll();
    return 0;
}
