/*
 * Shared test helpers for loading plug-ins into an AudioEngine, driving it, and waiting on the
 * message loop. Plug-in files are located, scanned into the engine's known list, made into slots
 * and appended to the published chain, and their parameters are then found and set by id or name.
 * runBlock stands in for the audio device. pumpUntil and pumpPostedMessages run the message loop
 * until a condition holds or a deadline passes.
 */
#include "support/TestSupport.h"

#include "platform/SimulatedAudio.h"

namespace testing_support
{
FixtureCounters& fixtureCounters()
{
    // A function-local static is made on the first call and is the only one in the process, so the
    // plug-ins' callbacks and the tests all read the same counts.
    static FixtureCounters counters;
    return counters;
}

juce::File fixtureFolder()
{
    return juce::File (ORLENZA_FIXTURE_DIR);
}

juce::File fixtureFile (const juce::String& productName)
{
    return fixtureFolder().getChildFile (productName + ".vst3");
}

juce::File zamFolder()
{
    return juce::File ("/usr/lib/vst3");
}

juce::PluginDescription scanInto (AudioEngine& engine, const juce::File& file)
{
    juce::OwnedArray<juce::PluginDescription> found;

    // Only a format named VST3 scans the file; if no such format is registered, found stays empty
    // and the check below fails.
    for (auto* format : engine.formatManager.getFormats())
        if (format->getName() == "VST3")
            engine.knownPlugins.scanAndAddFile (file.getFullPathName(), true, found, *format);

    EXPECT_FALSE (found.isEmpty()) << "no plug-in in " << file.getFullPathName();
    // An empty description lets the caller go on after the failure; when a file holds several
    // plug-ins, only the first is returned.
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

juce::PluginDescription scanFixture (AudioEngine& engine, const juce::String& productName)
{
    return scanInto (engine, fixtureFile (productName));
}

juce::PluginDescription scanZam (AudioEngine& engine, const juce::String& name)
{
    return scanInto (engine, zamFolder().getChildFile (name + ".vst3"));
}

std::shared_ptr<PluginSlot> makeSlot (AudioEngine& engine, const juce::PluginDescription& desc)
{
    juce::String error;
    auto slot = engine.createSlot (desc, nullptr, false, error);
    EXPECT_NE (slot, nullptr) << error;
    EXPECT_TRUE (error.isEmpty()) << error;
    return slot;
}

void appendToChain (AudioEngine& engine, std::shared_ptr<PluginSlot> slot)
{
    // Works on a copy of the published chain and hands the whole new chain to setChain, leaving
    // engine.slots itself untouched.
    auto chain = engine.slots;
    chain.push_back (std::move (slot));
    engine.setChain (chain);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id)
{
    for (auto* parameter : instance.getParameters())
    {
        // Only hosted parameters carry an id; any parameter can also match by its name, compared
        // case-insensitively and cut to 100 characters.
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);

        if ((hosted != nullptr && hosted->getParameterID() == id) || parameter->getName (100).equalsIgnoreCase (id))
            return parameter;
    }

    return nullptr;
}

void setParameter (juce::AudioPluginInstance& instance, const juce::String& id, float plainValue)
{
    auto* parameter = findParameter (instance, id);

    if (parameter == nullptr)
    {
        ADD_FAILURE() << "no parameter " << id;
        return;
    }

    // Plain values are given through the text form so each kind maps its own range.
    parameter->setValueNotifyingHost (parameter->getValueForText (juce::String (plainValue)));
}

void reverseAttributeOrder (juce::XmlElement& element)
{
    juce::StringArray names, values;

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        names.add (element.getAttributeName (i));
        values.add (element.getAttributeValue (i));
    }

    element.removeAllAttributes();

    // Walks backwards, so attributes a, b, c are set again as c, b, a.
    for (int i = names.size(); --i >= 0;)
        element.setAttribute (names[i], values[i]);
}

void runBlock (AudioEngine& engine, const float* input, float* left, float* right, int numSamples)
{
    const float* inputs[] = { input };
    float* outputs[] = { left, right };
    // A null input is reported as zero input channels; there are always two outputs, left then
    // right.
    engine.audioDeviceIOCallbackWithContext (inputs, input != nullptr ? 1 : 0, outputs, 2, numSamples, {});
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpUntil (int timeoutMs, const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        // The condition is checked first, so one that already holds returns true even with a zero
        // timeout.
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        pumpMessages (10);
    }

    return true;
}

bool pumpPostedMessages (int timeoutMs)
{
    // Shared, so that a message handled after a timeout finds its flag still there.
    auto handled = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([handled] { *handled = true; });
    return pumpUntil (timeoutMs, [handled] { return handled->load(); });
}

void useSimulatedAudio()
{
    // Reset before forcing, so each test starts from the simulated devices' initial state.
    SimulatedAudio::reset();
    SimulatedAudio::setForced (true);
}
}
