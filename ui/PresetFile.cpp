/*
 * Writes presets through WholeFile::replace and reads them through OutsideText with the preset
 * size limit. A read document is accepted only when its root is a PRESET element that passes
 * isUsable, and it is returned rewritten by KeptXml::preset.
 */
#include "ui/PresetFile.h"

#include "engine/AudioEngine.h"
#include "settings/KeptXml.h"
#include "settings/OutsideText.h"
#include "settings/WholeFile.h"

#include <cmath>

juce::Result PresetFile::write (const juce::XmlElement& preset, const juce::File& file)
{
    juce::MemoryOutputStream text;
    preset.writeTo (text, juce::XmlElement::TextFormat());
    return WholeFile::replace (file, text.getData(), text.getDataSize());
}

std::unique_ptr<juce::XmlElement> PresetFile::read (const juce::File& file, bool* tooLarge)
{
    const auto read = OutsideText::readFile (file, OutsideText::maxPresetBytes);

    // Set whether or not the file was otherwise readable, so a caller can tell a size refusal from
    // any other null.
    if (tooLarge != nullptr)
        *tooLarge = read.refusal == OutsideText::Refusal::tooLarge;

    const auto& preset = read.document;

    if (preset == nullptr || ! preset->hasTagName ("PRESET") || ! isUsable (*preset))
        return {};

    // The tag is read in any letter case, but the settings file and the comparisons of the
    // unsaved mark know only one spelling; KeptXml writes it so.
    return KeptXml::preset (*preset);
}

bool PresetFile::isUsable (const juce::XmlElement& preset)
{
    // A missing gain reads as 0.0 and passes; only a value read as not finite, such as NaN or
    // infinity, refuses the preset.
    for (auto* gain : { "inputGain", "outputGain" })
        if (! std::isfinite (preset.getDoubleAttribute (gain, 0.0)))
            return false;

    for (auto* slot : preset.getChildWithTagNameIterator ("SLOT"))
    {
        juce::MemoryBlock state;

        // One slot without a PLUGIN child, or with state text readStateText rejects, refuses the
        // whole preset; a preset with no slots is usable.
        if (slot->getChildByName ("PLUGIN") == nullptr
            || ! AudioEngine::readStateText (slot->getStringAttribute ("state"), state))
            return false;
    }

    return true;
}
