// Which real devices the shared types offer, fed device lists of machines that need no sound
// card to stand in for: the simulated devices come only when nothing real can carry sound.

#include "engine/StableDeviceManager.h"
#include "platform/PlatformAudio.h"
#include "platform/RealAudioDevices.h"
#include "platform/SimulatedAudio.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using Kind = RealAudioDevices::Kind;

// What ALSA lists with its PulseAudio and JACK plug-ins installed, in the framework's order.
const juce::String pulseEntry = "PulseAudio Sound Server";
const juce::String jackEntry = "JACK Audio Connection Kit";
const juce::String libavRate = "Rate Converter Plugin Using Libav/FFmpeg Library";
const juce::String speexRate = "Rate Converter Plugin Using Speex Resampler";
const juce::String oss = "Open Sound System";
const juce::String card = "HDA Intel PCH, ALC3246 Analog; Front output / input";
const juce::String cardDefault = "Default ALSA Output";
const juce::String serverDefault = "Playback/recording through the PulseAudio sound server";

const std::vector<RealAudioDevices::Entry> pluginEntries {
    { pulseEntry, Kind::soundServer }, { libavRate, Kind::rateConverter }, { speexRate, Kind::rateConverter },
    { jackEntry, Kind::jack }, { oss, Kind::device },
};

std::vector<RealAudioDevices::Entry> with (std::vector<RealAudioDevices::Entry> front)
{
    front.insert (front.end(), pluginEntries.begin(), pluginEntries.end());
    return front;
}

struct Machine
{
    const char* what;
    std::vector<RealAudioDevices::Entry> entries;
    juce::String defaultDevice;
    bool card = false, server = false, jack = false;
    std::set<juce::String> opening;   // the entries that open
    bool forced = false;              // the simulated devices asked for besides
    juce::StringArray offered;        // real entries offered, in order (inputs and outputs alike)
    juce::String expectedDefault;     // empty: the simulated devices'
};

juce::StringArray simulatedDevices (bool inputs)
{
    return inputs ? juce::StringArray { SimulatedAudio::microphoneName, SimulatedAudio::cableOutputName }
                  : juce::StringArray { SimulatedAudio::cableInputName, SimulatedAudio::headphonesName };
}

/** Feeds the shared types a machine for as long as it lives, and keeps the names they probed. */
struct FedMachine
{
    explicit FedMachine (const Machine& m)
    {
        SimulatedAudio::reset();
        SimulatedAudio::setForced (m.forced);
        RealAudioDevices::setSurveyForTests ([this, m]
        {
            RealAudioDevices::Survey survey;
            survey.inputs = survey.outputs = m.entries;
            survey.defaultInput = survey.defaultOutput = m.defaultDevice;
            survey.hasSoundCard = m.card;
            survey.soundServerAnswers = m.server;
            survey.jackServerRuns = m.jack;
            survey.opens = [this, m] (const juce::String& name, bool)
            {
                probed.insert (name);
                return m.opening.count (name) > 0;
            };
            return survey;
        });
    }

    ~FedMachine()
    {
        RealAudioDevices::setSurveyForTests (nullptr);
        SimulatedAudio::reset();
    }

    std::set<juce::String> probed;
};

/** The two shared types and the two stable-mode types over them, as the engine's manager has them. */
std::vector<juce::AudioIODeviceType*> offeringTypes (StableDeviceManager& manager)
{
    std::vector<juce::AudioIODeviceType*> types;

    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName().startsWith ("Windows Audio"))
            types.push_back (type);

    return types;
}
}

TEST (RealAudioDevices, TheSimulatedDevicesStandInWhenNothingRealCanCarrySound)
{
    const std::vector<Machine> machines {
        { "no device listed", {}, {}, false, false, false, {}, false, {}, {} },
        { "only plug-in entries, no card, no server", pluginEntries, {}, false, false, false, { pulseEntry, oss }, false, {}, {} },
        { "a card whose every device fails its probe", with ({ { cardDefault, Kind::device } }), cardDefault,
          true, false, false, {}, false, {}, {} },
        { "a card with plug-in entries", with ({ { cardDefault, Kind::device }, { card, Kind::device } }), cardDefault,
          true, false, false, { cardDefault, card, oss }, false, { cardDefault, card, pulseEntry, oss }, cardDefault },
        { "a card listed after a rate converter", { { libavRate, Kind::rateConverter }, { card, Kind::device }, { cardDefault, Kind::device } },
          cardDefault, true, false, false, { card, cardDefault }, false, { card, cardDefault }, cardDefault },
        { "a working sound server, no card", with ({ { serverDefault, Kind::soundServer } }), serverDefault,
          false, true, false, { serverDefault, pulseEntry }, false, { serverDefault, pulseEntry, oss }, serverDefault },
        { "a JACK server, no card", pluginEntries, {}, false, false, true, { jackEntry }, false,
          { pulseEntry, jackEntry, oss }, pulseEntry },
        { "a card, and the simulated devices asked for", with ({ { cardDefault, Kind::device } }), cardDefault,
          true, false, false, { cardDefault }, true, { cardDefault, pulseEntry, oss }, {} },
    };

    for (const auto& m : machines)
    {
        SCOPED_TRACE (m.what);
        FedMachine fed (m);
        StableDeviceManager manager;
        const auto types = offeringTypes (manager);
        ASSERT_EQ (types.size(), 4u);

        for (auto* type : types)
        {
            SCOPED_TRACE (type->getTypeName().toStdString());
            type->scanForDevices();

            const auto simulated = m.offered.isEmpty() || m.forced;
            auto inputs = m.offered, outputs = m.offered;

            if (simulated)
            {
                inputs.addArray (simulatedDevices (true));
                outputs.addArray (simulatedDevices (false));
            }

            EXPECT_EQ (type->getDeviceNames (true), inputs);
            EXPECT_EQ (type->getDeviceNames (false), outputs);

            const auto defaultInput = m.expectedDefault.isNotEmpty() ? m.expectedDefault : simulatedDevices (true)[0];
            const auto defaultOutput = m.expectedDefault.isNotEmpty() ? m.expectedDefault : simulatedDevices (false)[0];
            EXPECT_EQ (type->getDeviceNames (true)[type->getDefaultDeviceIndex (true)], defaultInput);
            EXPECT_EQ (type->getDeviceNames (false)[type->getDefaultDeviceIndex (false)], defaultOutput);
        }

        // Nothing is opened on a machine with neither a card nor a server; neither a rate
        // converter, JACK without its server, nor a sound server that does not answer (opening
        // its entry could start one) is ever tried.
        if (! (m.card || m.server || m.jack))
        {
            EXPECT_TRUE (fed.probed.empty());
        }

        for (const auto& name : fed.probed)
        {
            EXPECT_FALSE (name.startsWith ("Rate Converter")) << name;
            EXPECT_TRUE (name != jackEntry || m.jack) << name;
            EXPECT_TRUE (name != pulseEntry || m.server) << name;
        }
    }
}

TEST (RealAudioDevices, ThisMachinesPlugInEntriesAreToldApart)
{
    // Whatever this machine's ALSA lists (with its PulseAudio and JACK plug-ins installed, the
    // entries below), each is known by its plug-in type, not by the name it shows.
    const std::unique_ptr<juce::AudioIODeviceType> alsa (juce::AudioIODeviceType::createAudioIODeviceType_ALSA());

    if (alsa == nullptr)
        GTEST_SKIP() << "no ALSA here";

    alsa->scanForDevices();
    const auto survey = RealAudioDevices::survey (alsa.get());

    for (const auto* entries : { &survey.inputs, &survey.outputs })
    {
        for (const auto& e : *entries)
        {
            SCOPED_TRACE (e.name.toStdString());

            const auto expected = e.name.startsWith ("Rate Converter Plugin") ? Kind::rateConverter
                                : e.name == jackEntry                         ? Kind::jack
                                : e.name == pulseEntry                        ? Kind::soundServer
                                                                              : Kind::device;

            if (e.name.startsWith ("Rate Converter Plugin") || e.name == jackEntry || e.name == pulseEntry || e.name == oss)
            {
                EXPECT_EQ (e.kind, expected);
            }
        }
    }
}
