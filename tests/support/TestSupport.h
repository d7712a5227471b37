#pragma once

#include "engine/AudioEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

// Readable failure messages for the framework's strings.
namespace juce
{
inline void PrintTo (const String& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo (const StringArray& a, std::ostream* os) { *os << '[' << a.joinIntoString ("|").toStdString() << ']'; }
}

namespace testing_support
{
/** What the test plug-ins report about their own lifetimes. */
struct FixtureCounters
{
    std::atomic<int> created { 0 };
    std::atomic<int> destroyed { 0 };
    std::atomic<int> destroyedOffMessageThread { 0 };
    std::atomic<int> lastCreatedSerial { 0 };
    std::atomic<int> longestBlock { 0 };   // the longest block any instance was handed
};

FixtureCounters& fixtureCounters();

/** What a test gain set to identify itself adds to its output: its serial / 1024. */
inline float dcOf (int serial)
{
    return (float) serial / 1024.0f;
}

/** The folder of the test plug-ins, and one of them by product name ("Orlenza Test Gain"). */
juce::File fixtureFolder();
juce::File fixtureFile (const juce::String& productName);

/** The folder of the third-party effects. */
juce::File zamFolder();

/** Scans one plug-in file into the engine's known list and returns its first description;
    fails the test when nothing is found.
*/
juce::PluginDescription scanInto (AudioEngine& engine, const juce::File& file);

/** Scans a test plug-in by product name. */
juce::PluginDescription scanFixture (AudioEngine& engine, const juce::String& productName);

/** Scans a zam-plugins effect by name ("ZamComp"). */
juce::PluginDescription scanZam (AudioEngine& engine, const juce::String& name);

/** A slot made by the engine, failing the test on error. */
std::shared_ptr<PluginSlot> makeSlot (AudioEngine& engine, const juce::PluginDescription& desc);

/** Publishes the engine's chain with one more slot at its end. */
void appendToChain (AudioEngine& engine, std::shared_ptr<PluginSlot> slot);

/** A parameter of a hosted plug-in by its id (or name); null when it has none such. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id);

/** Sets a parameter of a hosted plug-in by its id (or name) to a plain value. */
void setParameter (juce::AudioPluginInstance& instance, const juce::String& id, float plainValue);

/** Runs one block through the engine's device callback, as the device would. */
void runBlock (AudioEngine& engine, const float* input, float* left, float* right, int numSamples);

/** Writes the element's attributes again in the reverse order, as another program might. */
void reverseAttributeOrder (juce::XmlElement& element);

/** Lets the message loop run for a while. */
void pumpMessages (int milliseconds);

/** Lets the message loop run until a condition holds, for at most timeoutMs; whether it held. */
bool pumpUntil (int timeoutMs, const std::function<bool()>& condition);

/** Lets the message loop run until every message posted before the call has been handled,
    for at most timeoutMs; whether they were. Messages are handled in the order they were
    posted, so what a click or a close would do later has been done, or never will be.
*/
bool pumpPostedMessages (int timeoutMs = 10000);

/** Sets the simulated devices back to their start and asks for them, so that the shared types
    list them (after the machine's own devices, if any) and open them by default. Every test
    that needs them calls this first: a machine with a sound card (or ALSA's PulseAudio
    plug-in) would otherwise list only its own devices.
*/
void useSimulatedAudio();
}
