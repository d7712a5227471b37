// The stable mode as a user runs it: the real program on the simulated microphone and cable on
// the wall clock, with the three zam-plugins effects of the start benchmark, for two minutes at
// each of three clock offsets of the microphone (0, +300 and -300 ppm). The program writes its
// stable-mode figures once a second (ORLENZA_STABLE_FIGURES_FILE); counted are the underruns,
// the overflows and the share of the seconds in which the drift correction was at its limit,
// leaving out each run's first 10 s, in which the correction finds the drift.
//
// The three runs follow each other; with ORLENZA_BENCH_PARALLEL=1 they run at once, which takes
// a third of the time but loads the machine more.

#include "AppProcess.h"
#include "ProgramStart.h"
#include "app/StableFiguresLog.h"
#include "platform/SimulatedAudio.h"
#include "platform/WholeNumberText.h"
#include "settings/SettingsFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace
{
constexpr double runSeconds = 120.0;
constexpr double settleSeconds = 10.0;
constexpr double startAllowanceSeconds = 30.0;
const double drifts[] { 0.0, 300.0, -300.0 };

struct Figures
{
    int underruns = 0, overflows = 0, seconds = 0, secondsAtLimit = 0;
    juce::String error;
};

/** One program running at one offset, its figures file read as it grows. */
class Run
{
public:
    Run (const juce::File& root, const juce::String& settingsText, double ppm)
        : home (root.getChildFile ("drift" + juce::String ((int) ppm))), figuresFile (home.getChildFile ("figures.txt"))
    {
        const auto environment = bench::startEnvironment (home);
        const bench::ScopedEnvironment extra ({
            { SimulatedAudio::driftVariable, wholeNumberText (ppm).toStdString() },
            { SimulatedAudio::recordVariable, std::nullopt },
            { StableFiguresLog::fileVariable, figuresFile.getFullPathName().toStdString() },
        });

        const auto file = settingsFile();
        file.getParentDirectory().createDirectory();
        file.replaceWithText (settingsText);
        app = std::make_unique<AppProcess>();
    }

    ~Run()
    {
        home.deleteRecursively();
    }

    /** Reads the figures so far; true once the run has lasted long enough or cannot go on. */
    bool poll()
    {
        figures = {};
        double runningSince = -1.0;
        auto done = false;
        juce::StringArray lines;
        lines.addLines (figuresFile.loadFileAsString());

        for (const auto& line : lines)
        {
            const auto fields = juce::StringArray::fromTokens (line, " ", {});

            if (fields.size() < 5 || fields[1] != "1")
                continue;

            const auto seconds = fields[0].getDoubleValue();

            if (runningSince < 0.0)
                runningSince = seconds;

            figures.underruns = fields[2].getIntValue();
            figures.overflows = fields[3].getIntValue();

            // The counts are since the device started; the limit only once the drift is found.
            if (seconds - runningSince <= settleSeconds)
                continue;

            ++figures.seconds;
            figures.secondsAtLimit += fields[4].getIntValue();
            done = done || seconds - runningSince >= settleSeconds + runSeconds;
        }

        if (! done && ! app->isRunning())
        {
            figures.error = "the program ended early";
            done = true;
        }

        return done;
    }

    void end()
    {
        app->terminate (SIGTERM);

        if (app->waitForExit (10000) != 0 && figures.error.isEmpty())
            figures.error = "the program did not end cleanly on SIGTERM";
    }

    const juce::File home, figuresFile;
    std::unique_ptr<AppProcess> app;
    Figures figures;
};

/** Runs the programs of these offsets side by side until each has run long enough. */
std::vector<Figures> runAtOnce (const juce::File& root, const juce::String& settingsText, const std::vector<double>& ppms)
{
    std::vector<std::unique_ptr<Run>> runs;

    for (auto ppm : ppms)
        runs.push_back (std::make_unique<Run> (root, settingsText, ppm));

    const auto deadline = juce::Time::getMillisecondCounterHiRes()
                        + (runSeconds + settleSeconds + startAllowanceSeconds) * 1000.0;
    std::vector<bool> finished (runs.size(), false);

    while (std::find (finished.begin(), finished.end(), false) != finished.end())
    {
        ::sleep (1);

        for (size_t i = 0; i < runs.size(); ++i)
        {
            if (finished[i])
                continue;

            if (runs[i]->poll() || juce::Time::getMillisecondCounterHiRes() > deadline)
            {
                if (runs[i]->figures.seconds == 0 && runs[i]->figures.error.isEmpty())
                    runs[i]->figures.error = "no figures from the stable device in time";

                runs[i]->end();
                finished[i] = true;
            }
        }
    }

    std::vector<Figures> result;

    for (auto& run : runs)
        result.push_back (run->figures);

    return result;
}

void BM_StableRealTime (benchmark::State& state)
{
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orlenza-stable-bench-" + juce::String ((int) ::getpid()));
    const auto& settings = bench::settingsTemplate (root);

    if (settings.error.isNotEmpty())
    {
        state.SkipWithError (settings.error.toRawUTF8());
        return;
    }

    const auto* parallel = std::getenv ("ORLENZA_BENCH_PARALLEL");
    const auto atOnce = parallel != nullptr && juce::String (parallel) == "1";
    std::vector<Figures> figures;

    for (auto _ : state)
    {
        if (atOnce)
        {
            figures = runAtOnce (root, settings.text, { std::begin (drifts), std::end (drifts) });
        }
        else
        {
            for (auto ppm : drifts)
                figures.push_back (runAtOnce (root, settings.text, { ppm }).front());
        }
    }

    root.deleteRecursively();

    int underruns = 0, overflows = 0, seconds = 0, secondsAtLimit = 0;

    for (size_t i = 0; i < figures.size(); ++i)
    {
        const auto& f = figures[i];

        if (f.error.isNotEmpty())
        {
            state.SkipWithError ((wholeNumberText (drifts[i]) + " ppm: " + f.error).toRawUTF8());
            return;
        }

        underruns += f.underruns;
        overflows += f.overflows;
        seconds += f.seconds;
        secondsAtLimit += f.secondsAtLimit;

        const auto name = juce::String (drifts[i] > 0.0 ? "p" : (drifts[i] < 0.0 ? "m" : "")) + juce::String (std::abs ((int) drifts[i]));
        state.counters[("underruns_" + name).toStdString()] = f.underruns;
        state.counters[("limit_" + name).toStdString()] = f.seconds > 0 ? (double) f.secondsAtLimit / f.seconds : 0.0;
    }

    state.counters["underruns"] = underruns;
    state.counters["overflows"] = overflows;
    state.counters["limitShare"] = seconds > 0 ? (double) secondsAtLimit / seconds : 0.0;
    state.counters["parallel"] = atOnce ? 1 : 0;
}
}

BENCHMARK (BM_StableRealTime)->Unit (benchmark::kSecond)->Iterations (1)->Repetitions (1);
