/*
 * Test doubles and helpers for the engine's device tests. FakeDevice takes its rates, buffer
 * sizes, opened rate, active inputs, open error, xruns and latency from a Config, and records what
 * each open asked for and how often it was opened and stopped. FakeType creates FakeDevices for
 * its listed names, shaping each by the config kept under that name, and counts deleted devices
 * through a shared counter. RecordingClient keeps what its last block gave it and fills the
 * outputs with a fixed value or its input. The free helpers open the simulated microphone and
 * cable, either as a StableDevice directly or through an AudioDeviceManager's initialise.
 */
#pragma once

#include "engine/StableDevice.h"
#include "engine/StableDeviceManager.h"
#include "engine/StableDeviceType.h"
#include "platform/PlatformAudio.h"
#include "platform/SimulatedAudio.h"

#include <map>
#include <vector>

namespace stable_fakes
{
/** An inner device whose answers a test sets, and whose callback the test drives by hand. */
struct FakeDevice : juce::AudioIODevice
{
    static juce::Array<double> standardRates()
    {
        juce::Array<double> rates;
        rates.add (44100.0, 48000.0, 96000.0);
        return rates;
    }

    struct Config
    {
        // A test gets these three rates unless it overrides them; sizes stays empty unless set.
        juce::Array<double> rates = standardRates();
        juce::Array<int> sizes;
        double openedRate = 0.0;        // 0: the requested rate
        int numActiveInputs = -1;       // -1: as requested
        juce::String openError;
        int xruns = 0;
        int latency = 0;
    };

    // The counter is optional and not owned; when given, the destructor adds one to it, so a test
    // can see exactly when a device was deleted.
    FakeDevice (const juce::String& name, Config c, int* destroyedCounter = nullptr)
        : juce::AudioIODevice (name, "Fake"), config (std::move (c)), destroyed (destroyedCounter) {}

    ~FakeDevice() override
    {
        if (destroyed != nullptr)
            ++*destroyed;
    }

    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override  { return { "1", "2", "3" }; }
    juce::Array<double> getAvailableSampleRates() override { return config.rates; }
    juce::Array<int> getAvailableBufferSizes() override    { return config.sizes; }
    int getDefaultBufferSize() override { return 480; }

    // The request is recorded before the error check, so a test can still inspect what a refused
    // open asked for.
    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double sr, int size) override
    {
        ++openCount;
        requestedInputs = ins;
        requestedOutputs = outs;
        requestedRate = sr;
        requestedSize = size;

        // With an error set, the device stays closed and its fields keep their previous values.
        if (config.openError.isNotEmpty())
            return config.openError;

        // For example, openedRate 44100 against a 48000 request leaves the device running at
        // 44100, which simulates a device that ignored the asked rate.
        rate = config.openedRate > 0.0 ? config.openedRate : sr;
        bufferSize = size;
        activeInputs = ins;

        // Replaces the requested inputs with channels 0 to n-1, so 1 leaves only bit 0 on whatever
        // was asked.
        if (config.numActiveInputs >= 0)
        {
            activeInputs.clear();
            activeInputs.setRange (0, config.numActiveInputs, true);
        }

        opened = true;
        return {};
    }

    // Close goes through stop, so stopCount also counts every close.
    void close() override { stop(); opened = false; }
    bool isOpen() override { return opened; }
    // Only stores the callback: no thread runs and audioDeviceAboutToStart is not called;
    // isPlaying is true while a callback is stored.
    void start (juce::AudioIODeviceCallback* cb) override { callback = cb; }
    void stop() override { callback = nullptr; ++stopCount; }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    // Outputs report exactly what was requested, while inputs may have been reshaped by
    // numActiveInputs.
    juce::BigInteger getActiveOutputChannels() const override { return requestedOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return config.latency; }
    int getInputLatencyInSamples() override { return config.latency; }
    int getXRunCount() const noexcept override { return config.xruns; }

    Config config;
    int* destroyed;
    bool opened = false;
    int openCount = 0, stopCount = 0;
    juce::BigInteger requestedInputs, requestedOutputs, activeInputs;
    double requestedRate = 0.0, rate = 0.0;
    int requestedSize = 0, bufferSize = 0;
    juce::AudioIODeviceCallback* callback = nullptr;
};

/** A device type listing fixed names; configs by name shape the devices it creates. */
struct FakeType : juce::AudioIODeviceType
{
    FakeType() : juce::AudioIODeviceType ("Fake") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputs) const override { return wantInputs ? inputs : outputs; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    juce::AudioIODevice* createDevice (const juce::String& out, const juce::String& in) override
    {
        // When both names are given the output name is used, and it must be in the output list.
        const auto& name = out.isNotEmpty() ? out : in;

        if (! (out.isNotEmpty() ? outputs : inputs).contains (name))
            return nullptr;

        // configs[name] inserts a default Config for a listed name that has none, so such devices
        // get the standard rates and no sizes.
        return new FakeDevice (name, configs[name], &destroyedCount);
    }

    // Lets a test announce a changed device list to the type's listeners after editing inputs or
    // outputs.
    void changeList() { callDeviceChangeListeners(); }

    juce::StringArray inputs { "Mic" }, outputs { "CABLE Input" };
    std::map<juce::String, FakeDevice::Config> configs;
    int destroyedCount = 0;
};

/** A client that keeps what it was given. */
struct RecordingClient : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const* ins, int numIns, float* const* outs, int numOuts,
                                           int n, const juce::AudioIODeviceCallbackContext&) override
    {
        ++blocks;
        lastNumSamples = n;
        lastNumInputs = numIns;
        lastNumOutputs = numOuts;
        // Copies n samples of the first input channel; with no channel both ends are null and the
        // vector ends up empty.
        lastInput.assign (ins != nullptr && numIns > 0 ? ins[0] : nullptr,
                          ins != nullptr && numIns > 0 ? ins[0] + n : nullptr);
        lastInput2.assign (numIns > 1 ? ins[1] : nullptr, numIns > 1 ? ins[1] + n : nullptr);

        // Null output channels are skipped; each other one gets either the first input or
        // outputValue for all n samples.
        for (int i = 0; i < numOuts; ++i)
        {
            if (outs[i] == nullptr)
                continue;

            if (echoInput && numIns > 0 && ins[0] != nullptr)
                juce::FloatVectorOperations::copy (outs[i], ins[0], n);
            else
                juce::FloatVectorOperations::fill (outs[i], outputValue, n);
        }
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override { ++starts; events.add ("start"); }
    void audioDeviceStopped() override { ++stops; events.add ("stopped"); }
    void audioDeviceError (const juce::String& e) override { errors.add (e); }

    // The channel counts start at -1 so a test can tell "no block yet" from a block with zero
    // channels.
    int blocks = 0, starts = 0, stops = 0, lastNumSamples = 0, lastNumInputs = -1, lastNumOutputs = -1;
    float outputValue = 0.25f;
    bool echoInput = false;     // play the input instead of outputValue
    std::vector<float> lastInput, lastInput2;
    juce::StringArray events, errors;
};

/** A stable device over the simulated cable and microphone, opened at that rate with one input
    and two outputs; null when it cannot be created or opened.
*/
inline std::unique_ptr<StableDevice> openSimulatedStable (StableDeviceType& type, int bufferSize, double rate = 48000.0)
{
    // The type is scanned before any device is created, as JUCE device types expect.
    type.scanForDevices();
    // Passes the cable as the output name and the microphone as the input name; the cast is null
    // if the type returns something other than a StableDevice.
    std::unique_ptr<StableDevice> device (dynamic_cast<StableDevice*> (type.createDevice (SimulatedAudio::cableInputName,
                                                                                           SimulatedAudio::microphoneName)));
    juce::BigInteger ins, outs;
    // One input channel (bit 0) and two outputs (bits 0 and 1).
    ins.setBit (0);
    outs.setRange (0, 2, true);

    // A failed open drops the device, so callers see only null and not the error text.
    if (device != nullptr && device->open (ins, outs, rate, bufferSize).isNotEmpty())
        device.reset();

    return device;
}

/** The stable-mode type over the shared type, as the manager builds it. */
inline std::unique_ptr<StableDeviceType> makeSimulatedStableType (const std::atomic<int>* marginSource = nullptr)
{
    return std::make_unique<StableDeviceType> (stableTypeName, PlatformAudio::createWasapiType (juce::WASAPIDeviceMode::shared),
                                               marginSource);
}

/** Has a manager open the simulated microphone and cable on a device type of its own. */
inline juce::String openSimulatedVoice (juce::AudioDeviceManager& manager, const juce::String& typeName,
                                        double rate, int bufferSize)
{
    // Straight to the named devices: the manager's own defaults may be the machine's sound card.
    juce::XmlElement state ("DEVICESETUP");
    // These are the attribute names AudioDeviceManager::initialise reads from a saved device
    // setup.
    state.setAttribute ("deviceType", typeName);
    state.setAttribute ("audioOutputDeviceName", SimulatedAudio::cableInputName);
    state.setAttribute ("audioInputDeviceName", SimulatedAudio::microphoneName);
    state.setAttribute ("audioDeviceRate", rate);
    state.setAttribute ("audioDeviceBufferSize", bufferSize);
    // Asks for 1 input and 2 outputs; false means no fallback to the default device, so the text
    // returned is either empty or the failure.
    return manager.initialise (1, 2, &state, false);
}

/** Has a manager open stable mode over the simulated microphone and cable, 48 kHz, 480. */
inline juce::String openStableMode (juce::AudioDeviceManager& manager)
{
    return openSimulatedVoice (manager, stableTypeName, 48000.0, 480);
}
}
