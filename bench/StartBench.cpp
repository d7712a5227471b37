// The program's start as a user meets it: from starting the process to the first block that
// went through the restored chain and reached the cable. The settings file holds a chain of
// three zam-plugins effects with saved states and the whole zam-plugins folder as known
// plug-ins; the program runs on the simulated devices in stable mode and records what the
// cable plays to a file, which this benchmark watches.
//
// The effects add 30 dB to the microphone's sine, so a block that went through them stands out
// from the dry blocks the cable may play before the chain is loaded. The figure includes the
// delay of the recorder's writer thread (about 10 ms) and of the watch here (1 ms): it is a
// little late, never early.

#include "EngineRig.h"

#include "AppProcess.h"
#include "ProgramStart.h"
#include "platform/SimulatedAudio.h"
#include "platform/SimulatedVoice.h"
#include "platform/WholeNumberText.h"
#include "settings/AppSettings.h"
#include "settings/SettingsFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

const juce::File zamFolder ("/usr/lib/vst3");
constexpr double sineHz = 1000.0;
constexpr float drySinePeak = 0.5f;          // the simulated microphone's sine
constexpr float processedThreshold = 2.0f;   // 12 dB above it; the chain adds 30 dB
constexpr int startTimeoutMs = 20000;

/** What each effect of the chain is set to: plain values as the effect shows them. */
const std::vector<std::pair<const char*, std::vector<std::pair<const char*, float>>>> chainSettings {
    { "ZamComp", { { "Makeup", 12.0f }, { "Attack", 5.0f } } },
    { "ZamEQ2", { { "Master Gain", 12.0f }, { "Boost/Cut 2", 3.0f } } },
    { "ZamGate", { { "Makeup", 6.0f }, { "Attack", 0.1f } } },
};
}

bench::ScopedEnvironment bench::startEnvironment (const juce::File& home)
{
    return ScopedEnvironment ({
        { "HOME", home.getFullPathName().toStdString() },
        { "XDG_CONFIG_HOME", std::nullopt },
        { "XDG_DATA_HOME", std::nullopt },
        { SimulatedAudio::sineVariable, wholeNumberText (sineHz).toStdString() },
        { SimulatedAudio::recordVariable, home.getChildFile ("record").getFullPathName().toStdString() },
    });
}

namespace
{
using bench::startEnvironment;

/** Follows the cable's recording as the program appends to it. */
class CableWatch
{
public:
    explicit CableWatch (const juce::File& folder) : file (folder.getChildFile ("cable.f32")) {}

    ~CableWatch()
    {
        if (fd >= 0)
            ::close (fd);
    }

    /** Reads what was appended since the last call; true once a processed sample arrived. */
    bool poll()
    {
        if (fd < 0)
            fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return false;

        for (;;)
        {
            const auto got = ::read (fd, buffer.data() + pending, buffer.size() - pending);

            if (got <= 0)
                return processedFrame.has_value();

            if (! firstBlockSeen.has_value())
                firstBlockSeen = Clock::now();

            pending += (size_t) got;
            const auto whole = pending - pending % sizeof (float);

            for (size_t i = 0; i < whole; i += sizeof (float))
            {
                float sample;
                std::memcpy (&sample, buffer.data() + i, sizeof (float));
                const auto magnitude = std::abs (sample);

                if (! processedFrame.has_value())
                {
                    if (magnitude > processedThreshold)
                        processedFrame = samplesRead / 2;
                    else
                        dryPeak = std::max (dryPeak, magnitude);
                }

                ++samplesRead;
            }

            std::memmove (buffer.data(), buffer.data() + whole, pending - whole);
            pending -= whole;
        }
    }

    double rate() const
    {
        return file.withFileExtension ("rate").loadFileAsString().getDoubleValue();
    }

    const juce::File file;
    std::optional<Clock::time_point> firstBlockSeen;
    std::optional<juce::int64> processedFrame;
    float dryPeak = 0.0f;
    juce::int64 samplesRead = 0;

private:
    int fd = -1;
    std::vector<char> buffer = std::vector<char> (1 << 16);
    size_t pending = 0;
};

/** The zam-plugins folder as the scanner stores it, and the chain in the engine's own XML. */
struct ChainTemplate
{
    std::unique_ptr<juce::XmlElement> knownPlugins, plugins;
    int numKnown = 0;
    juce::String error;
};

ChainTemplate makeChainTemplate()
{
    ChainTemplate result;
    bench::EngineRig rig;
    juce::OwnedArray<juce::PluginDescription> found;

    for (const auto& module : zamFolder.findChildFiles (juce::File::findFilesAndDirectories, false, "*.vst3"))
        for (auto* format : rig.engine.formatManager.getFormats())
            rig.engine.knownPlugins.scanAndAddFile (module.getFullPathName(), true, found, *format);

    result.numKnown = rig.engine.knownPlugins.getNumTypes();
    std::vector<std::shared_ptr<PluginSlot>> chain;

    for (const auto& [name, parameters] : chainSettings)
    {
        auto slot = rig.zam (name);

        if (slot == nullptr)
        {
            result.error = juce::String ("cannot load ") + name;
            return result;
        }

        for (const auto& [parameterName, plainValue] : parameters)
        {
            auto* parameter = [&]() -> juce::AudioProcessorParameter*
            {
                for (auto* p : slot->instance->getParameters())
                    if (p->getName (100) == parameterName)
                        return p;

                return nullptr;
            }();

            if (parameter == nullptr)
            {
                result.error = juce::String (name) + " has no parameter " + parameterName;
                return result;
            }

            parameter->setValueNotifyingHost (parameter->getValueForText (juce::String (plainValue)));
        }

        chain.push_back (slot);
    }

    rig.engine.setChain (chain);

    // A hosted effect takes parameter changes with the blocks it processes: some blocks first,
    // so that the states it saves hold them.
    for (int i = 0; i < 20; ++i)
        rig.block();

    result.plugins = std::make_unique<juce::XmlElement> ("PLUGINS");
    rig.engine.saveChainToXml (*result.plugins);

    result.knownPlugins = rig.engine.knownPlugins.createXml();

    if (result.knownPlugins != nullptr)
        result.knownPlugins->setTagName ("KNOWNPLUGINS");

    return result;
}

/** How much the chain restored from the template raises the sine, in a fresh engine. */
float restoredGain (const juce::XmlElement& knownPlugins, const juce::XmlElement& plugins)
{
    bench::EngineRig rig;
    rig.engine.knownPlugins.recreateFromXml (knownPlugins);

    if (! rig.engine.loadChainFromXml (plugins).isEmpty())
        return 0.0f;

    for (int i = 0; i < bench::blockSize; ++i)
        rig.input[(size_t) i] = drySinePeak * std::sin (2.0f * juce::MathConstants<float>::pi * (float) sineHz * (float) i / (float) bench::rate);

    float peak = 0.0f;

    for (int block = 0; block < 50; ++block)
    {
        rig.block();

        if (block >= 40)
            peak = std::max (peak, juce::FloatVectorOperations::findMaximum (rig.left.data(), bench::blockSize));
    }

    return peak / drySinePeak;
}

struct Outcome
{
    std::optional<double> seconds;
    double deviceSeconds = 0.0, dryPlayedSeconds = 0.0;
    juce::String error;
};

/** Starts the program on home, waits for its first processed block, then ends it. */
Outcome startOnce (const juce::File& home)
{
    Outcome outcome;
    CableWatch watch (home.getChildFile ("record"));
    std::unique_ptr<AppProcess> app;
    Clock::time_point started;

    {
        const auto environment = startEnvironment (home);
        started = Clock::now();
        app = std::make_unique<AppProcess>();
    }

    const auto deadline = started + std::chrono::milliseconds (startTimeoutMs);

    while (! watch.poll())
    {
        if (Clock::now() > deadline || ! app->isRunning())
        {
            outcome.error = juce::String (app->isRunning() ? "no processed block on the cable in time"
                                                           : "the program ended before its first processed block")
                          + " (" + juce::String (watch.samplesRead / 2) + " frames recorded, peak "
                          + juce::String (watch.dryPeak, 3) + ")";
            break;
        }

        ::usleep (1000);
    }

    if (watch.processedFrame.has_value())
    {
        const auto seen = Clock::now();
        outcome.seconds = std::chrono::duration<double> (seen - started).count();
        outcome.deviceSeconds = std::chrono::duration<double> (*watch.firstBlockSeen - started).count();
        const auto rate = watch.rate();
        outcome.dryPlayedSeconds = rate > 0.0 ? (double) *watch.processedFrame / rate : 0.0;
    }

    app->terminate (SIGTERM);

    if (app->waitForExit (10000) != 0 && outcome.error.isEmpty())
        outcome.error = "the program did not end cleanly on SIGTERM";

    return outcome;
}

}

const bench::SettingsTemplate& bench::settingsTemplate (const juce::File& root)
{
    static const auto made = [&root]
    {
        SettingsTemplate result;
        const auto chain = makeChainTemplate();

        if (chain.error.isNotEmpty() || chain.knownPlugins == nullptr)
        {
            result.error = chain.error.isNotEmpty() ? chain.error : "no plug-ins found";
            return result;
        }

        if (chain.numKnown != 17 || chain.plugins->getNumChildElements() != 3)
        {
            result.error = "expected 17 known plug-ins and 3 effects, got " + juce::String (chain.numKnown)
                         + " and " + juce::String (chain.plugins->getNumChildElements());
            return result;
        }

        const auto gain = restoredGain (*chain.knownPlugins, *chain.plugins);

        if (gain < 2.0f * processedThreshold / drySinePeak)
        {
            result.error = "the restored chain raises the sine only " + juce::String (gain, 2) + " times";
            return result;
        }

        AppSettings settings;
        settings.stableMigrated = true;
        settings.knownPlugins = std::make_unique<juce::XmlElement> (*chain.knownPlugins);
        settings.plugins = std::make_unique<juce::XmlElement> (*chain.plugins);
        settings.scanPath = zamFolder.getFullPathName();

        const auto home = root.getChildFile ("first-start");
        juce::File file;

        {
            const auto environment = startEnvironment (home);
            file = settingsFile();
        }

        file.getParentDirectory().createDirectory();
        const auto written = SettingsFile::save (*settings.toXml(), file);

        if (written.failed())
        {
            result.error = written.getErrorMessage();
            return result;
        }

        // The program opens the devices for the first time here and saves them at its end.
        const auto first = startOnce (home);

        if (first.error.isNotEmpty())
        {
            result.error = "first start: " + first.error;
            return result;
        }

        const auto saved = AppSettings::fromXml (SettingsFile::load (file, false).document.get());

        if (saved.deviceSetup == nullptr || saved.plugins == nullptr || saved.plugins->getNumChildElements() != 3)
        {
            result.error = "the first start saved no devices or not the chain";
            return result;
        }

        result.text = file.loadFileAsString();
        home.deleteRecursively();
        return result;
    }();

    return made;
}

namespace
{
/** A folder of this run's own for a benchmark's homes. */
juce::File benchFolder (const char* prefix)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + juce::String ((int) ::getpid()));
}

/** The settings template, or null with the benchmark skipped when it could not be made. */
const bench::SettingsTemplate* usableTemplate (benchmark::State& state, const juce::File& root)
{
    const auto& settings = bench::settingsTemplate (root);

    if (settings.error.isEmpty())
        return &settings;

    state.SkipWithError (settings.error.toRawUTF8());
    return nullptr;
}

void BM_StartToFirstBlock (benchmark::State& state)
{
    const auto root = benchFolder ("orlenza-start-bench-");
    const auto* found = usableTemplate (state, root);

    if (found == nullptr)
        return;

    const auto& settings = *found;

    int run = 0;
    double deviceSeconds = 0.0, drySeconds = 0.0;

    for (auto _ : state)
    {
        const auto home = root.getChildFile ("start-" + juce::String (++run));
        juce::File file;

        {
            const auto environment = startEnvironment (home);
            file = settingsFile();
        }

        file.getParentDirectory().createDirectory();
        file.replaceWithText (settings.text);

        const auto outcome = startOnce (home);
        home.deleteRecursively();

        if (! outcome.seconds.has_value() || outcome.error.isNotEmpty())
        {
            state.SkipWithError (outcome.error.toRawUTF8());
            break;
        }

        state.SetIterationTime (*outcome.seconds);
        deviceSeconds += outcome.deviceSeconds;
        drySeconds += outcome.dryPlayedSeconds;
    }

    root.deleteRecursively();

    // Where the time went: until the cable's first block of all, and how long it played dry
    // before the chain was in.
    state.counters["cable_s"] = benchmark::Counter (deviceSeconds, benchmark::Counter::kAvgIterations);
    state.counters["dry_s"] = benchmark::Counter (drySeconds, benchmark::Counter::kAvgIterations);
}

//==============================================================================
// What the running program costs the machine: the CPU of the whole process, and of each kind
// of thread, over 20 s with the dashboard showing and 20 s with the main window closed (a
// start from the logon, which shows the mini window). The settings are those of the start
// benchmark: three zam-plugins effects, simulated devices in stable mode, the simulated
// microphone speaking its voice. The effects' own cost, called directly, is measured here too,
// so that the program's cost can be read apart from theirs, and so is the idle program's
// (bench/idle): what the framework's timers and the devices' pacing cost by themselves.

constexpr double measureSeconds = 20.0;
constexpr double settleSeconds = 4.0;

/** A thread's name, the CPU seconds it used and how often it went to sleep of its own accord
    (each such sleep ends in a wake-up).
*/
struct ThreadSample
{
    std::string name;
    double seconds = 0.0;
    long long sleeps = 0;
};

/** CPU seconds used so far: the whole process, and each living thread. */
struct CpuSample
{
    double process = 0.0;
    std::map<int, ThreadSample> threads;
};

long long voluntarySwitches (const juce::File& status)
{
    for (const auto& line : juce::StringArray::fromLines (status.loadFileAsString()))
        if (line.startsWith ("voluntary_ctxt_switches:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    return 0;
}

/** utime + stime in seconds of a /proc stat file; the name is the part in brackets. */
std::optional<std::pair<std::string, double>> readStat (const std::string& path)
{
    const auto text = juce::File (path).loadFileAsString().toStdString();
    const auto open = text.find ('('), close = text.rfind (')');

    if (open == std::string::npos || close == std::string::npos)
        return std::nullopt;

    // After the name: state, then fields 4 … 13, then utime and stime (fields 14 and 15).
    const auto fields = juce::StringArray::fromTokens (juce::String (text.substr (close + 2)), " ", {});

    if (fields.size() < 13)
        return std::nullopt;

    const auto ticks = (double) sysconf (_SC_CLK_TCK);
    return std::pair { text.substr (open + 1, close - open - 1),
                       (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) / ticks };
}

CpuSample sampleCpu (pid_t pid)
{
    CpuSample sample;
    const auto base = "/proc/" + std::to_string (pid);

    if (const auto whole = readStat (base + "/stat"))
        sample.process = whole->second;

    for (const auto& task : juce::File (base + "/task").findChildFiles (juce::File::findDirectories, false))
        if (const auto thread = readStat (task.getChildFile ("stat").getFullPathName().toStdString()))
            sample.threads[task.getFileName().getIntValue()] = { thread->first, thread->second,
                                                                voluntarySwitches (task.getChildFile ("status")) };

    return sample;
}

/** Threads of one kind share a name but for their numbers ("Pool 1", "Pool 2"). */
std::string threadKind (int tid, pid_t pid, const std::string& name)
{
    if (tid == (int) pid)
        return "main";

    auto kind = juce::String (name).trimCharactersAtEnd ("0123456789 #:-").toStdString();
    return kind.empty() ? name : kind;
}

struct CpuShare
{
    double percent = 0.0;
    /** Per kind of thread: percent of one core and wake-ups a second. */
    std::map<std::string, std::pair<double, double>> kinds;
    juce::String error;
};

/** Lets a process that has come up settle, then measures its CPU. */
CpuShare measureRunning (pid_t pid)
{
    CpuShare share;
    ::usleep ((useconds_t) (settleSeconds * 1.0e6));
    const auto before = sampleCpu (pid);
    const auto started = Clock::now();
    ::usleep ((useconds_t) (measureSeconds * 1.0e6));
    const auto after = sampleCpu (pid);
    const auto elapsed = std::chrono::duration<double> (Clock::now() - started).count();
    share.percent = (after.process - before.process) / elapsed * 100.0;

    for (const auto& [tid, thread] : after.threads)
    {
        const auto old = before.threads.find (tid);
        const auto known = old != before.threads.end();
        auto& kind = share.kinds[threadKind (tid, pid, thread.name)];
        kind.first += (thread.seconds - (known ? old->second.seconds : 0.0)) / elapsed * 100.0;
        kind.second += (double) (thread.sleeps - (known ? old->second.sleeps : 0)) / elapsed;
    }

    return share;
}

/** The idle program: what the framework's timers and the devices' pacing cost by themselves,
    with the same kind of window up as the program with its main window closed.
*/
CpuShare measureIdleProgram()
{
    CpuShare share;
    char path[] = ORLENZA_IDLE_PROGRAM_PATH;
    char* argv[] = { path, nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto failed = posix_spawn (&pid, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy (&actions);

    if (failed != 0)
    {
        share.error = "the idle program did not start";
        return share;
    }

    share = measureRunning (pid);
    int status = 0;

    if (::waitpid (pid, &status, WNOHANG) != 0)
        share.error = "the idle program ended while it was measured";

    ::kill (pid, SIGTERM);
    ::waitpid (pid, &status, 0);
    return share;
}

/** Starts the program on a copy of the settings, lets it settle and measures its CPU. */
CpuShare measureProgram (const juce::File& home, const juce::String& settingsText, const juce::StringArray& arguments)
{
    CpuShare share;
    std::unique_ptr<AppProcess> app;

    {
        const bench::ScopedEnvironment environment ({
            { "HOME", home.getFullPathName().toStdString() },
            { "XDG_CONFIG_HOME", std::nullopt },
            { "XDG_DATA_HOME", std::nullopt },
            { SimulatedAudio::sineVariable, std::nullopt },
            { SimulatedAudio::recordVariable, std::nullopt },
        });
        const auto file = settingsFile();
        file.getParentDirectory().createDirectory();
        file.replaceWithText (settingsText);
        app = std::make_unique<AppProcess> (arguments);
    }

    if (! app->waitUntilUp (startTimeoutMs))
    {
        share.error = "the program did not come up";
        return share;
    }

    share = measureRunning (app->pid());

    if (! app->isRunning())
        share.error = "the program ended while it was measured";

    app->terminate (SIGTERM);

    if (app->waitForExit (10000) != 0 && share.error.isEmpty())
        share.error = "the program did not end cleanly on SIGTERM";

    return share;
}

/** What the three effects cost called directly, as a share of one core at 48 kHz in 480-sample
    blocks: the chain of the settings the program runs, fed the simulated microphone's voice.
*/
struct EffectsCost
{
    /** At the devices' pace, a block every 10 ms, timed around the effects alone: caches and
        predictors have gone cold between blocks, as they have in the program. What the waits
        between the blocks cost the thread is left out, as it belongs to the device.
    */
    double pacedPercent = -1.0;
    /** Block after block with no wait, everything warm: the least the effects can cost. */
    double warmPercent = -1.0;
};

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

EffectsCost directEffectsCost (const juce::String& settingsText)
{
    EffectsCost cost;
    const auto saved = AppSettings::fromXml (juce::parseXML (settingsText).get());
    bench::EngineRig rig;

    if (saved.knownPlugins == nullptr || saved.plugins == nullptr)
        return cost;

    rig.engine.knownPlugins.recreateFromXml (*saved.knownPlugins);

    if (! rig.engine.loadChainFromXml (*saved.plugins).isEmpty() || rig.engine.slots.size() != 3)
        return cost;

    SimulatedVoice voice;
    juce::AudioBuffer<float> buffer (2, bench::blockSize);
    juce::MidiBuffer midi;

    const auto processBlock = [&]
    {
        voice.speak (rig.input.data(), bench::blockSize, bench::rate);
        rig.processDirectly (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    };

    const auto blockSeconds = bench::blockSize / bench::rate;

    {
        constexpr int blocks = 3000;
        const auto start = threadCpuSeconds();

        for (int i = 0; i < blocks; ++i)
            processBlock();

        cost.warmPercent = (threadCpuSeconds() - start) / (blocks * blockSeconds) * 100.0;
    }

    {
        constexpr int blocks = 1000;
        double busy = 0.0;
        auto due = Clock::now();

        for (int i = 0; i < blocks; ++i)
        {
            due += std::chrono::microseconds ((int) std::lround (blockSeconds * 1.0e6));
            std::this_thread::sleep_until (due);
            const auto start = threadCpuSeconds();
            processBlock();
            busy += threadCpuSeconds() - start;
        }

        cost.pacedPercent = busy / (blocks * blockSeconds) * 100.0;
    }

    return cost;
}

void printShare (const char* label, const CpuShare& share)
{
    std::printf ("%s: %.2f %% of one core;", label, share.percent);

    for (const auto& [kind, figures] : share.kinds)
        if (figures.first >= 0.005)
            std::printf (" %s %.2f %% (%.0f wake-ups/s),", kind.c_str(), figures.first, figures.second);

    std::printf ("\n");
    std::fflush (stdout);
}

void BM_ProgramCpu (benchmark::State& state)
{
    const auto root = benchFolder ("orlenza-cpu-bench-");
    const auto* found = usableTemplate (state, root);

    if (found == nullptr)
        return;

    const auto& settings = *found;

    double dashboard = 0.0, closed = 0.0, idle = 0.0, effects = 0.0, effectsWarm = 0.0;

    for (auto _ : state)
    {
        const auto shown = measureProgram (root.getChildFile ("dashboard"), settings.text, {});
        const auto hidden = measureProgram (root.getChildFile ("closed"), settings.text, { "--autostart" });
        const auto nothing = measureIdleProgram();
        root.getChildFile ("dashboard").deleteRecursively();
        root.getChildFile ("closed").deleteRecursively();

        if (const auto error = shown.error + hidden.error + nothing.error; error.isNotEmpty())
        {
            state.SkipWithError (error.toRawUTF8());
            break;
        }

        printShare ("dashboard showing", shown);
        printShare ("main window closed", hidden);
        printShare ("the idle program", nothing);
        dashboard += shown.percent;
        closed += hidden.percent;
        idle += nothing.percent;
        const auto direct = directEffectsCost (settings.text);

        if (direct.pacedPercent < 0.0)
        {
            state.SkipWithError ("the effects of the settings could not be loaded directly");
            break;
        }

        std::printf ("the three effects called directly: %.2f %% at the devices' pace, %.2f %% warm\n",
                     direct.pacedPercent, direct.warmPercent);
        effects += direct.pacedPercent;
        effectsWarm += direct.warmPercent;
    }

    root.deleteRecursively();

    state.counters["dashboardPercent"] = benchmark::Counter (dashboard, benchmark::Counter::kAvgIterations);
    state.counters["closedPercent"] = benchmark::Counter (closed, benchmark::Counter::kAvgIterations);
    state.counters["idlePercent"] = benchmark::Counter (idle, benchmark::Counter::kAvgIterations);
    state.counters["effectsPercent"] = benchmark::Counter (effects, benchmark::Counter::kAvgIterations);
    state.counters["effectsWarmPercent"] = benchmark::Counter (effectsWarm, benchmark::Counter::kAvgIterations);
}
}

BENCHMARK (BM_StartToFirstBlock)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (3);
BENCHMARK (BM_ProgramCpu)->Unit (benchmark::kSecond)->Iterations (1);
