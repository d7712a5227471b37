#pragma once

#include "engine/StableFakes.h"

/** Device types whose entries open as an ALSA entry that cannot carry sound does: with one of
    their sides only, and without a word of error.
*/
namespace fake_alsa
{
inline const juce::String oneSided = "Open Sound System";

/** Opens with its output side closed and says nothing of it. */
struct OneSidedDevice : stable_fakes::FakeDevice
{
    using FakeDevice::FakeDevice;
    juce::BigInteger getActiveOutputChannels() const override { return {}; }
};

/** A type of the given name over a microphone, both sides of the cable, speakers, the one-sided
    entry and a device that refuses to open; its default output and input are the ones given.
*/
struct FakeAlsaType : juce::AudioIODeviceType
{
    FakeAlsaType (const juce::String& name, const juce::String& defaultOutput, const juce::String& defaultInput = "Mic")
        : juce::AudioIODeviceType (name),
          defaultOutputIndex (outputs.indexOf (defaultOutput)), defaultInputIndex (inputs.indexOf (defaultInput)) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputs) const override { return wantInputs ? inputs : outputs; }
    int getDefaultDeviceIndex (bool forInput) const override { return forInput ? defaultInputIndex : defaultOutputIndex; }
    int getIndexOfDevice (juce::AudioIODevice*, bool) const override { return -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    juce::AudioIODevice* createDevice (const juce::String& out, const juce::String& in) override
    {
        if (out.isNotEmpty() && ! outputs.contains (out))
            return nullptr;

        stable_fakes::FakeDevice::Config config;

        if (out == "Refusing")
            config.openError = "refused";

        if (out == oneSided)
            return new OneSidedDevice (out, config);

        return new stable_fakes::FakeDevice (out.isNotEmpty() ? out : in, config);
    }

    const juce::StringArray inputs { "Mic", "CABLE Output" }, outputs { "CABLE Input", oneSided, "Refusing", "Speakers" };
    const int defaultOutputIndex, defaultInputIndex;
};
}
