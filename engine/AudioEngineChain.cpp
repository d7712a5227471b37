// The chain's slots, their publication to the audio thread, the chain's XML form and the
// effect list.

#include "engine/AudioEngine.h"
#include "platform/PlatformFolders.h"

namespace
{
int workingChannels (const juce::AudioPluginInstance& instance)
{
    const auto ins = instance.getTotalNumInputChannels();
    const auto outs = instance.getTotalNumOutputChannels();
    return ins >= 3 ? juce::jmax (ins, outs) : juce::jmax (outs, 2);
}

/*  Reads the framework's memory-block text form ("count.chars") of a saved state. The text
    travels in presets from other people, so the count is checked against what the characters
    can carry before anything is allocated: a count that is negative, not a number, or larger
    than the text can hold makes the state unreadable.
*/
bool decodeState (const juce::String& text, juce::MemoryBlock& state)
{
    state.reset();

    if (text.isEmpty())
        return true;

    const auto dot = text.indexOfChar ('.');

    if (dot <= 0)
        return false;

    const auto countText = text.substring (0, dot);

    if (! countText.containsOnly ("0123456789") || countText.length() > 10)
        return false;

    const auto count = countText.getLargeIntValue();

    // Only the characters the decoder accepts carry six bits each.
    juce::int64 carriedBits = 0;

    for (auto p = text.getCharPointer() + dot + 1; ! p.isEmpty(); ++p)
        if (juce::isPositiveAndBelow ((int) *p - 43, 80))
            carriedBits += 6;

    if (count > carriedBits / 8)
        return false;

    return state.fromBase64Encoding (text);
}

/** One "SLOT" element as the chain reads it. */
struct StoredEntry
{
    const juce::XmlElement* pluginXml = nullptr;
    juce::PluginDescription desc;
    juce::String stateText;
    juce::MemoryBlock state;
    bool stateReadable = false;
    bool bypass = false;

    /** An element that names no plug-in, or whose state cannot be read, is no entry at all. */
    bool isEntry() const    { return pluginXml != nullptr && stateReadable; }
};

StoredEntry readEntry (const juce::XmlElement& slotXml)
{
    StoredEntry entry;
    entry.pluginXml = slotXml.getChildByName ("PLUGIN");

    if (entry.pluginXml != nullptr)
        entry.desc.loadFromXml (*entry.pluginXml);

    entry.stateText = slotXml.getStringAttribute ("state");
    entry.bypass = slotXml.getBoolAttribute ("bypass", false);
    entry.stateReadable = decodeState (entry.stateText, entry.state);
    return entry;
}

/** A chain may only bring plug-ins that the scanner has seen, never a module of its own, and
    only effects: an instrument is never added to the chain, so a preset or a settings file
    cannot bring one either.
*/
bool findLoadable (const AudioEngine& engine, const juce::PluginDescription& stored, juce::PluginDescription& known)
{
    return engine.resolveKnownPlugin (stored, known) && ! known.isInstrument;
}

void writeEntry (juce::XmlElement& parent, bool bypass, const juce::String& state, juce::XmlElement* plugin)
{
    auto* element = parent.createNewChildElement ("SLOT");
    element->setAttribute ("bypass", bypass ? 1 : 0);
    element->setAttribute ("state", state);
    element->addChildElement (plugin);
}
}

//==============================================================================
bool pluginSortLess (const juce::PluginDescription& a, const juce::PluginDescription& b)
{
    const auto lessByCodePoint = [] (const juce::String& x, const juce::String& y)
    {
        auto p = x.getCharPointer();
        auto q = y.getCharPointer();

        for (;;)
        {
            const auto c = *p;
            const auto d = *q;

            if (c != d)
                return c < d; // the end of a proper prefix (0) sorts first

            if (c == 0)
                return false;

            ++p;
            ++q;
        }
    };

    const auto ma = a.manufacturerName.toLowerCase();
    const auto mb = b.manufacturerName.toLowerCase();

    if (ma != mb)
        return lessByCodePoint (ma, mb);

    return lessByCodePoint (a.name.toLowerCase(), b.name.toLowerCase());
}

juce::Array<juce::PluginDescription> AudioEngine::getVst3Effects() const
{
    std::vector<juce::PluginDescription> effects;

    for (const auto& type : knownPlugins.getTypes())
        if (type.pluginFormatName == "VST3" && ! type.isInstrument)
            effects.push_back (type);

    std::sort (effects.begin(), effects.end(), pluginSortLess);

    juce::Array<juce::PluginDescription> result;
    result.ensureStorageAllocated ((int) effects.size());

    for (auto& effect : effects)
        result.add (std::move (effect));

    return result;
}

juce::FileSearchPath AudioEngine::getDefaultVst3Paths() const
{
    juce::FileSearchPath path;

    for (auto* format : formatManager.getFormats())
    {
        if (format->getName() != "VST3")
            continue;

        const auto defaults = format->getDefaultLocationsToSearch();

        for (int i = 0; i < defaults.getNumPaths(); ++i)
            if (! defaults[i].getFullPathName().contains ("(x86)"))
                path.addIfNotAlreadyThere (defaults[i]);

        break;
    }

    for (const auto& folder : PlatformFolders::vst3Folders())
        path.addIfNotAlreadyThere (folder);

    return path;
}

//==============================================================================
void AudioEngine::configureBuses (juce::AudioPluginInstance& instance)
{
    if (instance.getBusCount (true) <= 0)
        return;

    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());

    if (instance.checkBusesLayoutSupported (stereo))
        instance.setBusesLayout (stereo);
}

std::shared_ptr<PluginSlot> AudioEngine::createSlot (const juce::PluginDescription& desc,
                                                     const juce::MemoryBlock* state,
                                                     bool bypass,
                                                     juce::String& error)
{
    auto instance = formatManager.createPluginInstance (desc, sampleRate.load(), blockSize.load(), error);

    if (instance == nullptr)
    {
        if (error.isEmpty())
            error = juce::String::fromUTF8 ("プラグインを読み込めませんでした");

        return {};
    }

    auto slot = std::make_shared<PluginSlot>();
    slot->description = desc;
    slot->bypassed.store (bypass);

    configureBuses (*instance);

    // The chain runs on eight channels. The framework's host reads as many channels as the
    // plug-in was prepared for, so a wider plug-in would read past the view it is given.
    const auto channels = workingChannels (*instance);

    if (channels > maxWorkChannels)
    {
        error = juce::String::fromUTF8 ("このエフェクトは入出力が ") + juce::String (channels)
              + juce::String::fromUTF8 (" チャンネルあり、8 チャンネルまでしか扱えないため読み込めません");
        return {};
    }

    if (state != nullptr && state->getSize() > 0)
        instance->setStateInformation (state->getData(), (int) state->getSize());

    instance->prepareToPlay (sampleRate.load(), blockSize.load());

    slot->instance = std::move (instance);
    slot->numChannels = channels;
    return slot;
}

void AudioEngine::setChain (std::vector<std::shared_ptr<PluginSlot>>& chain)
{
    slots = chain;

    const juce::SpinLock::ScopedLockType lock (chainLock);
    chain.swap (activeSlots);
}

void AudioEngine::moveSlot (int from, int to)
{
    const auto size = (int) slots.size();

    if (from == to || ! juce::isPositiveAndBelow (from, size) || ! juce::isPositiveAndBelow (to, size))
        return;

    auto copy = slots;
    auto moved = copy[(size_t) from];
    copy.erase (copy.begin() + from);
    copy.insert (copy.begin() + to, std::move (moved));

    setChain (copy);
}

//==============================================================================
bool AudioEngine::resolveKnownPlugin (const juce::PluginDescription& stored, juce::PluginDescription& known) const
{
    bool found = false;

    for (const auto& type : knownPlugins.getTypes())
    {
        if (type.pluginFormatName != stored.pluginFormatName || type.uniqueId != stored.uniqueId)
            continue;

        if (type.fileOrIdentifier == stored.fileOrIdentifier)
        {
            known = type;
            return true;
        }

        if (! found)
        {
            known = type;
            found = true;
        }
    }

    return found;
}

juce::StringArray AudioEngine::loadChainFromXml (const juce::XmlElement& parent)
{
    juce::StringArray failed;
    std::vector<std::shared_ptr<PluginSlot>> chain;

    for (auto* slotXml : parent.getChildWithTagNameIterator ("SLOT"))
    {
        auto entry = readEntry (*slotXml);

        if (! entry.isEntry())
        {
            failed.add (entry.desc.name);
            continue;
        }

        juce::PluginDescription known;
        std::shared_ptr<PluginSlot> slot;

        if (findLoadable (*this, entry.desc, known))
        {
            juce::String error;
            slot = createSlot (known, &entry.state, entry.bypass, error);
        }

        if (slot == nullptr)
        {
            // The plug-in may only be missing for now (a folder not mounted, a list cleared):
            // the entry keeps its place and is written back with what was read of it.
            slot = std::make_shared<PluginSlot>();
            slot->description = entry.desc;
            slot->bypassed.store (entry.bypass);
            // Rebuilt from what was read of it, so that nothing else the element held (text,
            // foreign children) is ever written again.
            slot->storedPlugin = entry.desc.createXml();
            slot->storedState = entry.stateText;
            failed.add (entry.desc.name);
        }

        chain.push_back (std::move (slot));
    }

    setChain (chain);
    return failed;
}

void AudioEngine::saveChainToXml (juce::XmlElement& parent) const
{
    for (const auto& slot : slots)
    {
        const auto bypass = slot->bypassed.load();

        if (slot->instance == nullptr && slot->storedPlugin != nullptr)
        {
            writeEntry (parent, bypass, slot->storedState, new juce::XmlElement (*slot->storedPlugin));
            continue;
        }

        juce::MemoryBlock state;

        if (slot->instance != nullptr)
            slot->instance->getStateInformation (state);

        writeEntry (parent, bypass, state.toBase64Encoding(), slot->description.createXml().release());
    }
}

void AudioEngine::renderStoredChain (const juce::XmlElement& stored, juce::XmlElement& parent) const
{
    for (auto* slotXml : stored.getChildWithTagNameIterator ("SLOT"))
    {
        const auto entry = readEntry (*slotXml);

        if (! entry.isEntry())
            continue;

        juce::PluginDescription known;

        // A loaded slot writes the known description, and its plug-in's state: taken to be
        // the stored one, written in this program's text form.
        if (findLoadable (*this, entry.desc, known))
            writeEntry (parent, entry.bypass, entry.state.toBase64Encoding(), known.createXml().release());
        else
            writeEntry (parent, entry.bypass, entry.stateText, entry.desc.createXml().release()); // as such a slot keeps it
    }
}

juce::StringArray AudioEngine::takeNewFailures()
{
    juce::StringArray names;

    for (const auto& slot : slots)
    {
        if (slot != nullptr && slot->failed.load() && ! slot->failureShown)
        {
            slot->failureShown = true;
            names.add (slot->description.name);
        }
    }

    return names;
}

juce::String AudioEngine::describeSlotFailures (const juce::StringArray& failedEffects)
{
    return juce::String::fromUTF8 ("次のエフェクトでエラーが起きたため、オフにしました。"
                                   "スイッチをオンにすると、もう一度使います:\n")
         + failedEffects.joinIntoString ("\n");
}

juce::String AudioEngine::describeNotLoaded (const PluginSlot& slot)
{
    return juce::String::fromUTF8 ("「") + slot.description.name
         + juce::String::fromUTF8 ("」のプラグインは読み込まれていません"
                                   "（見つからないか、読み込みに失敗しました）");
}

bool AudioEngine::readStateText (const juce::String& text, juce::MemoryBlock& state)
{
    return decodeState (text, state);
}
