#include "ui/PresetFile.h"

#include "engine/AudioEngine.h"
#include "settings/KeptXml.h"
#include "settings/OutsideText.h"

#include <cmath>

juce::Result PresetFile::write (const juce::XmlElement& preset, const juce::File& file)
{
    const juce::TemporaryFile temp (file);

    {
        juce::FileOutputStream out (temp.getFile());

        if (out.openedOk())
        {
            preset.writeTo (out, juce::XmlElement::TextFormat());
            out.flush();
        }

        // The system's own reason ("No such file or directory", "Permission denied", a full
        // disk), which is what the user needs to put it right.
        if (out.getStatus().failed())
            return out.getStatus();
    }

    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The file could not be replaced: " + file.getFullPathName());

    return juce::Result::ok();
}

std::unique_ptr<juce::XmlElement> PresetFile::read (const juce::File& file, bool* tooLarge)
{
    const auto read = OutsideText::readFile (file, OutsideText::maxPresetBytes);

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
    for (auto* gain : { "inputGain", "outputGain" })
        if (! std::isfinite (preset.getDoubleAttribute (gain, 0.0)))
            return false;

    for (auto* slot : preset.getChildWithTagNameIterator ("SLOT"))
    {
        juce::MemoryBlock state;

        if (slot->getChildByName ("PLUGIN") == nullptr
            || ! AudioEngine::readStateText (slot->getStringAttribute ("state"), state))
            return false;
    }

    return true;
}
