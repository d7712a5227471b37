// The chain XML (a "PLUGINS" or "PRESET" element's "SLOT" children) through the checked path
// into the engine's chain reader, which keeps entries it cannot load; the chain it writes back
// must read again and be written the same.

#include "engine/AudioEngine.h"
#include "settings/OutsideText.h"

#include "FuzzSupport.h"

namespace
{
juce::String savedChain()
{
    juce::XmlElement parent ("PLUGINS");
    fuzzing::engine().saveChainToXml (parent);
    return parent.toString();
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto read = OutsideText::parse (data, size, OutsideText::maxSettingsBytes);

    if (read.document == nullptr)
        return 0;

    fuzzing::engine().loadChainFromXml (*read.document);
    const auto written = savedChain();
    fuzzing::require (fuzzing::snapshot (*juce::parseXML (written)).isNotEmpty(), "the chain renders to nothing");

    const auto back = OutsideText::parse (written.toRawUTF8(), written.getNumBytesAsUTF8(), OutsideText::maxSettingsBytes);
    fuzzing::require (back.document != nullptr, "a chain the program wrote does not read");
    fuzzing::engine().loadChainFromXml (*back.document);
    fuzzing::require (savedChain() == written, "a chain changes when written and read again");

    juce::XmlElement empty ("PLUGINS");
    fuzzing::engine().loadChainFromXml (empty);
    return 0;
}
