#pragma once

#include "support/LookTestSupport.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <gtest/gtest.h>

#include <vector>

namespace ui_testing
{
/** A device that opens at once and never calls back: enough for the main window to see an
    open device with a known rate, buffer and output name.
*/
class SilentDevice : public juce::AudioIODevice
{
public:
    SilentDevice (const juce::String& outputName, const juce::String& inputName)
        : juce::AudioIODevice (outputName, "Silent"), input (inputName) {}

    juce::StringArray getOutputChannelNames() override { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override { return { "In" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 480 }; }
    int getDefaultBufferSize() override { return 480; }

    juce::String open (const juce::BigInteger& ins, const juce::BigInteger& outs, double, int) override
    {
        activeIns = ins;
        activeOuts = outs;
        opened = true;
        return {};
    }

    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* cb) override { callback = cb; }
    void stop() override { callback = nullptr; }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 480; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOuts; }
    juce::BigInteger getActiveInputChannels() const override { return activeIns; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::String input;
    juce::BigInteger activeIns, activeOuts;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

class SilentDeviceType : public juce::AudioIODeviceType
{
public:
    static constexpr const char* typeName = "Silent";

    SilentDeviceType() : juce::AudioIODeviceType (typeName) {}

    void scanForDevices() override {}

    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        if (wantInputNames)
            return { "Microphone" };

        return { "CABLE Input (VB-Audio Virtual Cable)", "Speakers", "cable input lower case" };
    }

    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool asInput) const override
    {
        return d == nullptr ? -1 : getDeviceNames (asInput).indexOf (asInput ? "Microphone" : d->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override
    {
        return new SilentDevice (outputName, inputName);
    }
};

/** Puts a component on the desktop as a shown window of its own: its pages' parts that live
    only while they show can come.
*/
inline void showOnDesktop (juce::Component& component)
{
    component.addToDesktop (0);
    component.setVisible (true);
}

/** Every component of a kind inside a component, its own children's first, in their order. */
template <typename ComponentType>
std::vector<ComponentType*> descendantsOf (juce::Component& parent)
{
    std::vector<ComponentType*> found;

    for (auto* child : parent.getChildren())
    {
        if (auto* c = dynamic_cast<ComponentType*> (child))
            found.push_back (c);

        for (auto* c : descendantsOf<ComponentType> (*child))
            found.push_back (c);
    }

    return found;
}

/** The texts of a dialog's buttons, in their order. */
inline juce::StringArray buttonTexts (juce::AlertWindow& window)
{
    juce::StringArray texts;

    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());

    return texts;
}

/** Opens the silent device with the given output on the manager; fails the test otherwise. */
inline void openSilentDevice (juce::AudioDeviceManager& manager, const juce::String& outputName)
{
    auto known = false;

    for (auto* type : manager.getAvailableDeviceTypes())
        known = known || type->getTypeName() == SilentDeviceType::typeName;

    if (! known)
        manager.addAudioDeviceType (std::make_unique<SilentDeviceType>());

    manager.setCurrentAudioDeviceType (SilentDeviceType::typeName, true);

    auto setup = manager.getAudioDeviceSetup();
    setup.outputDeviceName = outputName;
    setup.inputDeviceName = "Microphone";
    setup.sampleRate = 48000.0;
    setup.bufferSize = 480;
    // The microphone's channel open, as the program asks for one input.
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.inputChannels.setBit (0);
    setup.useDefaultOutputChannels = true;
    const auto error = manager.setAudioDeviceSetup (setup, true);
    ASSERT_TRUE (error.isEmpty()) << error;
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
}
}
