/*
 * Rebuilds elements read from outside as new ones that hold only the attributes and children the
 * program reads. The preset and chain builders both copy their slots through appendSlots. Each
 * slot's plug-in description goes through plugin(), and knownPlugins uses plugin() for its
 * descriptions too. Nothing is taken from the read element itself; every kept element is newly
 * built. textBytes then measures the kept result.
 */
#include "settings/KeptXml.h"

#include "settings/AppSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
/** Copies the named attributes that read has, in the order given. */
void copyAttributes (const juce::XmlElement& read, juce::XmlElement& kept, std::initializer_list<const char*> names)
{
    // An attribute the read element lacks is left out rather than written empty; the values are
    // copied as text without checking.
    for (auto* name : names)
        if (read.hasAttribute (name))
            kept.setAttribute (name, read.getStringAttribute (name));
}
}

std::unique_ptr<juce::XmlElement> KeptXml::preset (const juce::XmlElement& read)
{
    auto kept = std::make_unique<juce::XmlElement> ("PRESET");

    if (read.hasAttribute ("name"))
        kept->setAttribute ("name", read.getStringAttribute ("name"));

    // A missing gain reads as 0; limitGain clamps it, so 30 becomes 24 and -40 becomes -24.
    kept->setAttribute ("inputGain", (double) AppSettings::limitGain (read.getDoubleAttribute ("inputGain", 0.0)));
    kept->setAttribute ("outputGain", (double) AppSettings::limitGain (read.getDoubleAttribute ("outputGain", 0.0)));

    appendSlots (read, *kept);
    return kept;
}

std::unique_ptr<juce::XmlElement> KeptXml::chain (const juce::XmlElement& read, const juce::String& tag)
{
    auto kept = std::make_unique<juce::XmlElement> (tag);
    appendSlots (read, *kept);
    return kept;
}

void KeptXml::appendSlots (const juce::XmlElement& read, juce::XmlElement& kept)
{
    for (auto* slot : read.getChildWithTagNameIterator ("SLOT"))
    {
        auto* keptSlot = kept.createNewChildElement ("SLOT");
        // Whatever the framework takes for true is written as 1, so "true" becomes 1, and a
        // missing bypass becomes 0.
        keptSlot->setAttribute ("bypass", slot->getBoolAttribute ("bypass", false) ? 1 : 0);

        // The text is kept as it was read: the chain reader decides whether it is a state.
        copyAttributes (*slot, *keptSlot, { "state" });

        // Only the first "PLUGIN" child of a slot is kept.
        if (auto* description = slot->getChildByName ("PLUGIN"))
            keptSlot->addChildElement (plugin (*description).release());
    }
}

std::unique_ptr<juce::XmlElement> KeptXml::plugin (const juce::XmlElement& read)
{
    juce::PluginDescription description;
    // Anything the description does not read from the element is absent from the element createXml
    // writes.
    description.loadFromXml (read);
    return description.createXml();
}

std::unique_ptr<juce::XmlElement> KeptXml::knownPlugins (const juce::XmlElement& read)
{
    auto kept = std::make_unique<juce::XmlElement> ("KNOWNPLUGINS");

    for (auto* child : read.getChildIterator())
    {
        // Children with any other tag are dropped.
        if (child->hasTagName ("BLACKLISTED"))
            copyAttributes (*child, *kept->createNewChildElement ("BLACKLISTED"), { "id", "modified", "size" }); // CrashedPlugins' stamps
        else if (child->hasTagName ("PLUGIN"))
            kept->addChildElement (plugin (*child).release());
    }

    return kept;
}

std::unique_ptr<juce::XmlElement> KeptXml::deviceSetup (const juce::XmlElement& read)
{
    auto kept = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    copyAttributes (read, *kept, { "deviceType", "audioDeviceName", "audioOutputDeviceName", "audioInputDeviceName",
                                   "audioDeviceRate", "audioDeviceBufferSize", "audioDeviceInChans",
                                   "audioDeviceOutChans", "defaultMidiOutput", "defaultMidiOutputDevice" });

    // Each "MIDIINPUT" keeps only its name and identifier.
    for (auto* midi : read.getChildWithTagNameIterator ("MIDIINPUT"))
        copyAttributes (*midi, *kept->createNewChildElement ("MIDIINPUT"), { "name", "identifier" });

    return kept;
}

juce::int64 KeptXml::textBytes (const juce::XmlElement& element)
{
    juce::int64 bytes = 0;

    // Only attribute values are counted, not names or tags: name="ab" with a child holding
    // state="xyz" gives 5.
    for (int i = 0; i < element.getNumAttributes(); ++i)
        bytes += (juce::int64) element.getAttributeValue (i).getNumBytesAsUTF8();

    for (auto* child : element.getChildIterator())
        bytes += textBytes (*child);

    return bytes;
}
