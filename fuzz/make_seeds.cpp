// Writes the fuzz targets' seed corpus with the program's own writers: a settings file, a
// preset file, a chain and state texts, each holding entries the chain reader keeps without
// loading them (no plug-in is known here). Usage: make_seeds FOLDER

#include "engine/AudioEngine.h"
#include "settings/AppSettings.h"
#include "settings/SettingsFile.h"
#include "ui/PresetFile.h"

#include <cstdio>

namespace
{
juce::PluginDescription effect (const juce::String& name, int id)
{
    juce::PluginDescription d;
    d.name = d.descriptiveName = name;
    d.pluginFormatName = "VST3";
    d.category = "Fx|Dynamics";
    d.manufacturerName = "Damien Zammit";
    d.version = "4.1";
    d.fileOrIdentifier = "/usr/lib/vst3/" + name + ".vst3";
    d.uniqueId = d.deprecatedUid = id;
    d.numInputChannels = d.numOutputChannels = 2;
    return d;
}

void writeText (const juce::File& file, const juce::String& text)
{
    file.replaceWithText (text, false, false, nullptr);
}
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    for (auto* kind : { "settings", "preset", "chain", "state" })
        root.getChildFile (kind).createDirectory();

    // A chain of two effects whose plug-ins are not here: the reader keeps them as read.
    const juce::MemoryBlock state ("\x01\x02settings of the effect\xff", 25);
    juce::XmlElement stored ("PLUGINS");

    for (int i = 0; i < 2; ++i)
    {
        auto* slot = stored.createNewChildElement ("SLOT");
        slot->setAttribute ("bypass", i);
        slot->setAttribute ("state", state.toBase64Encoding());
        slot->addChildElement (effect (i == 0 ? "ZamComp" : "ZamEQ2", 0x1234 + i).createXml().release());
    }

    AudioEngine engine;
    engine.loadChainFromXml (stored);
    engine.knownPlugins.addType (effect ("ZamComp", 0x1234));
    engine.knownPlugins.addToBlacklist ("/usr/lib/vst3/Crashed.vst3");

    juce::XmlElement chain ("PLUGINS");
    engine.saveChainToXml (chain);
    writeText (root.getChildFile ("chain/chain.xml"), chain.toString());
    writeText (root.getChildFile ("state/state.txt"), state.toBase64Encoding());
    writeText (root.getChildFile ("state/empty.txt"), juce::MemoryBlock().toBase64Encoding());

    // A preset of the live state, as the program renders and exports it.
    auto preset = std::make_unique<juce::XmlElement> ("PRESET");
    preset->setAttribute ("name", juce::String::fromUTF8 ("配信用 & <声>"));
    preset->setAttribute ("inputGain", (double) -3.5f);
    preset->setAttribute ("outputGain", (double) 6.0f);
    engine.saveChainToXml (*preset);
    PresetFile::write (*preset, root.getChildFile ("preset/preset.orlzpreset"));

    // A settings file with every part the program writes.
    AppSettings s;
    s.inputGainDb = 2.0f;
    s.monitorDevice = juce::String::fromUTF8 ("ヘッドホン");
    s.monitorOn = true;
    s.deviceSetup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    s.deviceSetup->setAttribute ("deviceType", juce::String::fromUTF8 ("Windows Audio (安定モード)"));
    s.deviceSetup->setAttribute ("audioOutputDeviceName", "CABLE Input (VB-Audio Virtual Cable)");
    s.deviceSetup->setAttribute ("audioDeviceRate", 48000);
    s.deviceSetup->createNewChildElement ("MIDIINPUT")->setAttribute ("name", "keys");
    s.scanPath = "/usr/lib/vst3;/usr/local/lib/vst3";
    s.knownPlugins = engine.knownPlugins.createXml();
    s.knownPlugins->setTagName ("KNOWNPLUGINS");
    s.plugins = std::make_unique<juce::XmlElement> (chain);
    s.presets.push_back (std::make_unique<juce::XmlElement> (*preset));
    preset->setAttribute ("name", "second");
    s.presets.push_back (std::move (preset));
    s.currentPreset = 1;
    s.presetDirty = true;
    s.miniX = 1604;
    s.miniY = 908;
    SettingsFile::save (*s.toXml(), root.getChildFile ("settings/settings.xml"));
    return 0;
}
