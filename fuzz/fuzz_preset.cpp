// A preset file through import, the apply step's reading (the chain and the gains), the
// snapshot the unsaved mark compares, export, and a settings file holding it saved and read
// again. Whatever the program keeps of a file must go the whole way.

#include "engine/AudioEngine.h"
#include "settings/AppSettings.h"
#include "settings/SettingsFile.h"
#include "ui/PresetFile.h"

#include "FuzzSupport.h"

#include <cmath>

namespace
{
/** The preset of the live state, as the presets are rendered from it. */
std::unique_ptr<juce::XmlElement> livePreset (const juce::String& name, float in, float out)
{
    auto preset = std::make_unique<juce::XmlElement> ("PRESET");
    preset->setAttribute ("name", name);
    preset->setAttribute ("inputGain", (double) in);
    preset->setAttribute ("outputGain", (double) out);
    fuzzing::engine().saveChainToXml (*preset);
    return preset;
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = fuzzing::writeFile ("in.orlzpreset", data, size);
    auto preset = PresetFile::read (file);

    if (preset == nullptr)
        return 0;

    const auto stored = fuzzing::snapshot (*preset);

    // Applied: the chain and the gains as the program takes them.
    fuzzing::engine().loadChainFromXml (*preset);
    const auto in = AppSettings::limitGain (preset->getDoubleAttribute ("inputGain", 0.0));
    const auto out = AppSettings::limitGain (preset->getDoubleAttribute ("outputGain", 0.0));
    fuzzing::require (std::isfinite (in) && std::abs (in) <= AppSettings::maxGainDb, "a gain beyond the limits");
    for (auto* gain : { "inputGain", "outputGain" })
    {
        const auto stored = preset->getDoubleAttribute (gain);
        fuzzing::require (std::isfinite (stored) && std::abs (stored) <= AppSettings::maxGainDb, "the stored gain is not the limited one");
    }

    fuzzing::require (fuzzing::snapshot (*livePreset (preset->getStringAttribute ("name"), in, out)).isNotEmpty(),
                      "the live state renders to nothing");

    // Exported and imported again.
    const auto exported = fuzzing::folder().getChildFile ("out.orlzpreset");
    fuzzing::require (PresetFile::write (*preset, exported).wasOk(), "a preset cannot be exported");
    const auto again = PresetFile::read (exported);
    fuzzing::require (again != nullptr, "an exported preset does not import");
    fuzzing::require (fuzzing::snapshot (*again) == stored, "a preset changes through export and import");

    // Kept in the settings file, saved and read at the next start.
    AppSettings settings;
    settings.presets.push_back (std::move (preset));
    settings.plugins = std::make_unique<juce::XmlElement> ("PLUGINS");
    fuzzing::engine().saveChainToXml (*settings.plugins);
    const auto settingsFile = fuzzing::folder().getChildFile ("settings.xml");
    fuzzing::require (SettingsFile::save (*settings.toXml(), settingsFile).wasOk(), "the settings cannot be saved");
    const auto loaded = SettingsFile::load (settingsFile, false);
    fuzzing::require (loaded.document != nullptr, "a settings file holding the preset does not read");
    const auto back = AppSettings::fromXml (loaded.document.get());
    fuzzing::require (back.presets.size() == 1 && fuzzing::snapshot (*back.presets[0]) == stored,
                      "the preset changes through the settings file");

    juce::XmlElement empty ("PLUGINS");
    fuzzing::engine().loadChainFromXml (empty);
    return 0;
}
