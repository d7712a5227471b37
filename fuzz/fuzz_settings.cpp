// The settings file from its bytes to the start-up's use of it: the checked read, the values
// with their limits, the known plug-ins, the chain and the presets; what it keeps is saved and
// must read back the same.

#include "engine/AudioEngine.h"
#include "settings/AppSettings.h"
#include "settings/SettingsFile.h"

#include "FuzzSupport.h"

#include <cmath>

namespace
{
juce::String text (const AppSettings& settings)
{
    return settings.toXml()->toString();
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto file = fuzzing::writeFile ("settings.xml", data, size);
    const auto loaded = SettingsFile::load (file, false);
    auto settings = AppSettings::fromXml (loaded.document.get());

    // What start-up hands on.
    fuzzing::require (std::isfinite (settings.inputGainDb) && std::abs (settings.inputGainDb) <= AppSettings::maxGainDb,
                      "an input gain beyond the limits");
    fuzzing::require (settings.miniX < 0 || (settings.miniX <= AppSettings::maxMiniCoordinate
                                             && std::abs (settings.miniY) <= AppSettings::maxMiniCoordinate),
                      "a mini-window position beyond the limits");

    if (settings.knownPlugins != nullptr)
        fuzzing::engine().knownPlugins.recreateFromXml (*settings.knownPlugins);

    if (settings.plugins != nullptr)
        fuzzing::engine().loadChainFromXml (*settings.plugins);

    for (const auto& preset : settings.presets)
        fuzzing::require (fuzzing::snapshot (*preset).isNotEmpty(), "a preset renders to nothing");

    // Saved from what was kept, and read at the next start.
    const auto first = text (settings);
    const auto again = fuzzing::folder().getChildFile ("again.xml");
    fuzzing::require (SettingsFile::save (*settings.toXml(), again).wasOk(), "the settings cannot be saved");
    const auto reloaded = SettingsFile::load (again, false);
    fuzzing::require (reloaded.document != nullptr, "a settings file the program wrote does not read");
    fuzzing::require (text (AppSettings::fromXml (reloaded.document.get())) == first, "the settings change when saved and read");

    fuzzing::engine().knownPlugins.clear();
    juce::XmlElement empty ("PLUGINS");
    fuzzing::engine().loadChainFromXml (empty);
    return 0;
}
