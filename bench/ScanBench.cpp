// The scan dialog's whole scan of the zam-plugins folder, and the framework's scanner alone on
// the same folder: the dialog's cost is its fixed first wait plus the ticks between files.

#include "engine/AudioEngine.h"
#include "ui/LaunchDialog.h"
#include "ui/ScanComponent.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace juce
{
// The framework's own message loop step, which waits for the next event without polling:
// the loop the running program sits in (runDispatchLoopUntil sleeps a millisecond whenever
// the queue is empty, which would be counted against the dialog).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
const juce::File zamFolder ("/usr/lib/vst3");

/** The crash marker lives beside the settings: keep both out of the user's own folder. */
void useScratchConfig()
{
    static const auto folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orlenza-bench", {});
        f.createDirectory();
        setenv ("XDG_CONFIG_HOME", f.getFullPathName().toRawUTF8(), 1);
        return f;
    }();
    juce::ignoreUnused (folder);

    // Windows need the framework's X error handlers, which it installs only for an application.
    if (juce::JUCEApplicationBase::createInstance == nullptr)
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
}

void BM_ScanDialogZam (benchmark::State& state)
{
    useScratchConfig();
    AudioEngine engine;
    engine.scanPath = juce::FileSearchPath (zamFolder.getFullPathName());
    int effects = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        engine.knownPlugins.clear();
        bool done = false;
        state.ResumeTiming();

        launchDialog (new ScanComponent (engine, [&done] (int, juce::StringArray) { done = true; }),
                      "VST", false);

        while (! done)
            juce::dispatchNextMessageOnSystemQueue (false);

        effects = engine.getVst3Effects().size();
    }

    state.counters["effects"] = effects;
}

void BM_ScanFrameworkZam (benchmark::State& state)
{
    useScratchConfig();
    AudioEngine engine;
    juce::AudioPluginFormat* vst3 = nullptr;

    for (auto* format : engine.formatManager.getFormats())
        if (format->getName() == "VST3")
            vst3 = format;

    if (vst3 == nullptr)
    {
        state.SkipWithError ("no VST3 format");
        return;
    }
    int effects = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        engine.knownPlugins.clear();
        state.ResumeTiming();

        juce::PluginDirectoryScanner scanner (engine.knownPlugins, *vst3, juce::FileSearchPath (zamFolder.getFullPathName()),
                                              true, ScanComponent::crashMarker(), false);
        juce::String name;

        while (scanner.scanNextFile (true, name)) {}

        effects = engine.getVst3Effects().size();
    }

    state.counters["effects"] = effects;
}
}

// Both in one run, so they meet the same warm module cache.
BENCHMARK (BM_ScanFrameworkZam)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
BENCHMARK (BM_ScanDialogZam)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (5);
