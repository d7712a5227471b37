// Every effect that Debian's zam-plugins installs, hosted as the program hosts it: found by the
// scan dialog, added to the chain, ten seconds of the simulated microphone through it, its
// state through the chain's XML, switched off and on, its editor opened and closed. One line of
// the table per effect; a row says where an effect's nature makes a check meaningless.

#include "ScanTestSupport.h"
#include "SimulatedMainFixture.h"

#include <cfloat>
#include <cmath>

using namespace ui_testing;
using testing_support::runBlock;
using testing_support::zamFolder;

namespace
{
struct ZamEffect
{
    const char* name;

    // A parameter turned before the state is saved, so that the state is not the effect's
    // default and the effect audibly changes the voice; null: the effect has none to turn.
    const char* parameter;
    float value;

    // The device's block size: the program's 10 ms, unless the exception says why not.
    int blockSize;

    // Whether instances made from a saved state change the voice. Where they do not, the two
    // fresh instances are still compared, sample by sample, but the comparison cannot show
    // that the state reached the effect's sound; its parameters are compared all the same.
    bool restoredInstancesProcess;

    // What is held otherwise for this effect, and why (as measured); null: nothing.
    const char* exception;
};

void PrintTo (const ZamEffect& effect, std::ostream* os) { *os << effect.name; }

constexpr int tenMs = 480;

const ZamEffect zamEffects[] = {
    { "ZaMaximX2",     "Threshold",               -12.0f, tenMs, true, nullptr },
    { "ZaMultiComp",   "Master Trim",               6.0f, tenMs, true, nullptr },
    { "ZaMultiCompX2", "Master Trim",               6.0f, tenMs, true, nullptr },
    { "ZamAutoSat",    nullptr,                     0.0f, tenMs, true,
      "it has no parameter, so its saved state is its default one" },
    { "ZamComp",       "Threshold",               -30.0f, tenMs, true, nullptr },
    { "ZamCompX2",     "Threshold",               -30.0f, tenMs, true, nullptr },
    { "ZamDelay",      "Feedback",                  0.5f, tenMs, true, nullptr },
    { "ZamDynamicEQ",  "Threshold",               -30.0f, tenMs, true, nullptr },
    { "ZamEQ2",        "Boost/Cut 1",               9.0f, tenMs, true, nullptr },
    { "ZamGEQ31",      "999Hz",                     9.0f, tenMs, true, nullptr },
    { "ZamGate",       "Threshold",               -30.0f, tenMs, true, nullptr },
    { "ZamGateX2",     "Threshold",               -30.0f, tenMs, true, nullptr },
    // Time-varying grains, but deterministic: from the same state, the same output.
    { "ZamGrains",     "Play Speed",                2.0f, tenMs, true, nullptr },
    { "ZamHeadX2",     "Azimuth",                  90.0f, 512,   false,
      "runs at 512-sample blocks: at 480 its convolution engine cannot start (it needs a power of two) and it "
      "passes the voice on dry. The first instance in a process, and every instance given its state before it "
      "is prepared (as the chain's reader does it), also pass it on dry until a parameter moves: the two fresh "
      "instances are compared with each other and by their parameters, not by what they make of the voice" },
    { "ZamPhono",      "Reproduction/Production",   1.0f, tenMs, true, nullptr },
    { "ZamTube",       "Tube Drive",                6.0f, tenMs, true, nullptr },
    { "ZamVerb",       "Wet / Dry",                80.0f, 512,   true,
      "runs at 512-sample blocks: at 480 its convolution engine cannot start (it needs a power of two) and it "
      "passes the voice on dry" },
};

struct Stereo
{
    std::vector<float> left, right;
};

/** The first sample that is not a finite number of normal size (or zero), described. */
juce::String firstBadSample (const Stereo& s)
{
    for (const auto* channel : { &s.left, &s.right })
    {
        for (size_t i = 0; i < channel->size(); ++i)
        {
            const auto x = (*channel)[i];
            const auto* what = std::isnan (x) ? "NaN" : std::isinf (x) ? "infinite"
                             : (x != 0.0f && std::abs (x) < FLT_MIN) ? "denormal" : nullptr;

            if (what != nullptr)
                return juce::String (channel == &s.left ? "left" : "right") + " sample " + juce::String ((int) i)
                     + " is " + what + " (" + juce::String (x) + ")";
        }
    }

    return {};
}

float peakOf (const Stereo& s)
{
    float peak = 0.0f;

    for (const auto* channel : { &s.left, &s.right })
        for (const auto x : *channel)
            peak = juce::jmax (peak, std::abs (x));

    return peak;
}

float largestDifference (const Stereo& a, const Stereo& b)
{
    if (a.left.size() != b.left.size() || a.right.size() != b.right.size())
        return INFINITY;

    float largest = 0.0f;

    for (size_t i = 0; i < a.left.size(); ++i)
        largest = juce::jmax (largest, std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i]));

    return largest;
}

/** The input through the engine's device callback, block by block, as a device hands it on. */
Stereo throughEngine (AudioEngine& engine, const std::vector<float>& input)
{
    Stereo out { std::vector<float> (input.size()), std::vector<float> (input.size()) };
    const auto blockSize = (size_t) engine.blockSize.load();

    for (size_t start = 0; start < input.size(); start += blockSize)
    {
        const auto n = (int) juce::jmin (blockSize, input.size() - start);
        runBlock (engine, input.data() + start, out.left.data() + start, out.right.data() + start, n);
    }

    return out;
}

std::vector<float> slice (const std::vector<float>& samples, double fromSeconds, double seconds, double rate)
{
    const auto begin = samples.begin() + (std::ptrdiff_t) (fromSeconds * rate);
    return { begin, begin + (std::ptrdiff_t) (seconds * rate) };
}

struct ZamPlugins : public SimulatedMain,
                    public ::testing::WithParamInterface<ZamEffect>
{
    static constexpr double rate = 48000.0;

    /** Runs the simulated devices for a while with the message loop going on between blocks,
        as it does in the program, where some effects finish setting up on the message thread.
    */
    static void play (double seconds)
    {
        for (double played = 0.0; played < seconds - 1.0e-9; played += 0.1)
        {
            SimulatedAudio::advance (juce::jmin (0.1, seconds - played));
            testing_support::pumpMessages (2);
        }
    }

    /** A second engine on no device, at the main device's rate and block size. */
    static void likeTheDevice (AudioEngine& other, int blockSize)
    {
        other.sampleRate.store (rate);
        other.blockSize.store (blockSize);
    }

    const juce::File bundle = zamFolder().getChildFile (juce::String (GetParam().name) + ".vst3");
};

struct ZamPluginsTable : public AllowWindows, public WithLookAndFeel {};
}

TEST_P (ZamPlugins, IsHosted)
{
    const auto& effect = GetParam();

    if (! bundle.isDirectory())
        GTEST_SKIP() << "zam-plugins is not installed (no " << bundle.getFullPathName()
                     << "); scripts/deps installs it";

    if (effect.exception != nullptr)
    {
        RecordProperty ("exception", effect.exception);
        std::cout << "[   NOTE   ] " << effect.name << ": " << effect.exception << "\n";
    }

    // The tap goes on before the device starts.
    Recorder cable (SimulatedAudio::cableInputName);
    create();
    openMainDevice (PlatformAudio::sharedTypeName, rate, effect.blockSize);

    // The voice as the engine hands it on with an empty chain: the input of the later checks.
    SimulatedAudio::advance (6.5);
    const auto voice = cable.left;
    ASSERT_GE (voice.size(), (size_t) (6.0 * rate));
    ASSERT_GT (peakOf ({ voice, voice }), 0.05f);

    // Without an effect the chain hands the voice on as it came, on both channels: what a
    // chain without the effect gives below.
    const auto withoutEffect = [] (const std::vector<float>& input) { return Stereo { input, input }; };
    ASSERT_EQ (largestDifference (throughEngine (*engine, voice), withoutEffect (voice)), 0.0f);

    //==============================================================================
    // 1. The scan dialog finds it in the system's folder, which the program searches by default.
    EXPECT_TRUE (engine->scanPath.isFileInPath (bundle, false)) << engine->scanPath.toString();
    const auto scanResult = scanFolder (*engine, zamFolder());
    EXPECT_FALSE (scanResult.failed.contains (bundle.getFullPathName())) << scanResult.failed.joinIntoString (", ");

    juce::PluginDescription description;

    for (const auto& type : engine->getVst3Effects())
        if (type.fileOrIdentifier == bundle.getFullPathName())
            description = type;

    ASSERT_EQ (description.name, effect.name) << "the scan did not find it";

    //==============================================================================
    // 2. Added to the chain as the picker adds it.
    main->addPlugin (description);
    EXPECT_TRUE (takeMessageBoxes().empty());
    ASSERT_EQ (engine->slots.size(), 1u);
    const auto slot = engine->slots[0];
    ASSERT_TRUE (slot->isLoaded());
    auto& instance = *slot->instance;

    //==============================================================================
    // 3. Ten seconds of the microphone, as the device plays them to the cable.
    cable.clear();
    play (10.0);
    const Stereo tenSeconds { cable.left, cable.right };
    EXPECT_GE (tenSeconds.left.size(), (size_t) (10.0 * rate) - (size_t) effect.blockSize);
    EXPECT_EQ (firstBadSample (tenSeconds), "") << "ten seconds of the voice";
    EXPECT_FALSE (slot->failed.load());

    //==============================================================================
    // 4. The state through the chain's XML into a fresh engine, against the state set directly.
    if (effect.parameter != nullptr)
    {
        auto* parameter = testing_support::findParameter (instance, effect.parameter);
        ASSERT_NE (parameter, nullptr) << effect.parameter;
        const auto before = parameter->getValue();
        testing_support::setParameter (instance, effect.parameter, effect.value);
        EXPECT_NE (parameter->getValue(), before) << effect.parameter << " did not move";
    }

    // The effect's processor takes the change with its next block.
    const auto turned = throughEngine (*engine, slice (voice, 0.0, 2.0, rate));
    EXPECT_EQ (firstBadSample (turned), "");

    juce::XmlElement chainXml ("PLUGINS");
    engine->saveChainToXml (chainXml);
    const auto reparsed = juce::parseXML (chainXml.toString());
    ASSERT_NE (reparsed, nullptr);

    juce::MemoryBlock originalState;
    instance.getStateInformation (originalState);

    AudioEngine restoredEngine, directEngine;
    likeTheDevice (restoredEngine, effect.blockSize);
    likeTheDevice (directEngine, effect.blockSize);
    restoredEngine.knownPlugins.addType (description);
    EXPECT_EQ (restoredEngine.loadChainFromXml (*reparsed), juce::StringArray());
    ASSERT_EQ (restoredEngine.slots.size(), 1u);
    ASSERT_TRUE (restoredEngine.slots[0]->isLoaded());
    auto& restored = *restoredEngine.slots[0]->instance;

    // The other one is made as the reader makes its slots, with the original's state handed
    // to it directly instead of through the chain's text.
    juce::String error;
    auto direct = directEngine.createSlot (description, &originalState, false, error);
    ASSERT_NE (direct, nullptr) << error;
    std::vector<std::shared_ptr<PluginSlot>> directChain { direct };
    directEngine.setChain (directChain);

    const auto& originalParameters = instance.getParameters();
    const auto& restoredParameters = restored.getParameters();
    ASSERT_EQ (restoredParameters.size(), originalParameters.size());

    for (int i = 0; i < originalParameters.size(); ++i)
    {
        const auto turnedOne = effect.parameter != nullptr && originalParameters[i]->getName (100) == effect.parameter;

        if (originalParameters[i]->isAutomatable() || turnedOne)
        {
            EXPECT_NEAR (restoredParameters[i]->getValue(), originalParameters[i]->getValue(), 1.0e-6)
                << originalParameters[i]->getName (100);
        }
    }

    // Prepared alike: what both posted to the message thread (a restart the effect asks for as it
    // is set up) is handled before their first block, as in the program.
    ASSERT_TRUE (testing_support::pumpPostedMessages());
    const auto stateInput = slice (voice, 2.0, 3.0, rate);
    const auto fromRestored = throughEngine (restoredEngine, stateInput);
    const auto fromDirect = throughEngine (directEngine, stateInput);
    EXPECT_EQ (firstBadSample (fromRestored), "");
    EXPECT_EQ (firstBadSample (fromDirect), "");

    if (effect.restoredInstancesProcess)
    {
        EXPECT_GT (largestDifference (fromDirect, withoutEffect (stateInput)), 0.01f * peakOf (fromDirect))
            << "the state is compared by what the effect makes of the voice, not by the voice passed on";
    }
    else
    {
        EXPECT_EQ (largestDifference (fromDirect, withoutEffect (stateInput)), 0.0f)
            << "instances made from a saved state now change the voice: the row's exception can go";
    }

    const auto stateDifference = largestDifference (fromRestored, fromDirect);
    EXPECT_LE (stateDifference, 1.0e-6f * juce::jmax (1.0f, peakOf (fromDirect)));

    //==============================================================================
    // 5. Switched off the chain gives what it gives without the effect; on again, the effect works.
    const auto offInput = slice (voice, 2.0, 2.0, rate);
    const auto onInput = slice (voice, 4.0, 2.0, rate);
    main->switchSlot (0, false);
    EXPECT_FALSE (slot->isSwitchedOn());
    const auto switchedOff = throughEngine (*engine, offInput);
    EXPECT_EQ (largestDifference (switchedOff, withoutEffect (offInput)), 0.0f)
        << "switched off, the effect still changes the voice";

    main->switchSlot (0, true);
    EXPECT_TRUE (slot->isSwitchedOn());
    const auto switchedOn = throughEngine (*engine, onInput);
    EXPECT_EQ (firstBadSample (switchedOn), "");
    EXPECT_GT (largestDifference (switchedOn, withoutEffect (onInput)), 0.01f * peakOf (switchedOn))
        << "switched on again, the effect leaves the voice as it is";

    std::cout << "[ figures  ] " << effect.name << ": ten s peak " << peakOf (tenSeconds) << ", state difference "
              << stateDifference << " at peak " << peakOf (fromDirect) << ", on vs off "
              << largestDifference (switchedOn, withoutEffect (onInput)) << "\n";

    // A row that runs at another block size says why; that still holds.
    if (effect.blockSize != tenMs)
    {
        AudioEngine atTenMs;
        likeTheDevice (atTenMs, tenMs);
        auto fresh = atTenMs.createSlot (description, nullptr, false, error);
        ASSERT_NE (fresh, nullptr) << error;
        std::vector<std::shared_ptr<PluginSlot>> freshChain { fresh };
        atTenMs.setChain (freshChain);
        ASSERT_TRUE (testing_support::pumpPostedMessages());
        EXPECT_EQ (largestDifference (throughEngine (atTenMs, onInput), withoutEffect (onInput)), 0.0f)
            << "at 480 samples it now changes the voice: the row can run at 10 ms";
    }

    //==============================================================================
    // 6. Its editor, opened while the voice goes on, and closed with the window's button.
    main->openEditor (0);
    ASSERT_EQ (main->editorWindows.size(), 1u);
    auto* window = main->editorWindows.begin()->second.get();
    auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (window->getContentComponent());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (editor), nullptr) << "the effect's own editor";
    EXPECT_GT (editor->getWidth(), 50);
    EXPECT_GT (editor->getHeight(), 50);
    EXPECT_TRUE (window->isOnDesktop());
    play (0.5);

    window->closeButtonPressed();
    EXPECT_TRUE (testing_support::pumpUntil (5000, [this] { return main->editorWindows.empty(); }));
    EXPECT_FALSE (slot->failed.load());
    EXPECT_TRUE (takeMessageBoxes().empty());
}

// A zam-plugins release with an effect more gets a row more.
TEST_F (ZamPluginsTable, HasARowForEveryInstalledEffect)
{
    if (! zamFolder().getChildFile ("ZamComp.vst3").isDirectory())
        GTEST_SKIP() << "zam-plugins is not installed; scripts/deps installs it";

    AudioEngine engine;
    scanFolder (engine, zamFolder());
    juce::StringArray installed, rows;

    for (const auto& type : engine.getVst3Effects())
        if (type.manufacturerName == "Damien Zammit")
            installed.add (type.name);

    for (const auto& effect : zamEffects)
        rows.add (effect.name);

    installed.sort (false);
    rows.sort (false);
    EXPECT_EQ (installed, rows);
}

// No prefix: each test is named after its effect alone, "ZamPlugins.IsHosted/ZamComp".
INSTANTIATE_TEST_SUITE_P (, ZamPlugins, ::testing::ValuesIn (zamEffects),
                          [] (const ::testing::TestParamInfo<ZamEffect>& info)
                          {
                              return std::string (info.param.name);
                          });
