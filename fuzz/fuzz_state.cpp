// The plug-in state text ("count.chars", as a "SLOT" keeps it): through the checked text path
// and the state reader. A state that reads must read again the same after it is written.

#include "engine/AudioEngine.h"
#include "settings/OutsideText.h"

#include "FuzzSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::String text;

    if (! OutsideText::readText (data, size, OutsideText::maxPresetBytes, text))
        return 0;

    juce::MemoryBlock state;

    if (! AudioEngine::readStateText (text, state))
        return 0;

    juce::MemoryBlock again;
    fuzzing::require (AudioEngine::readStateText (state.toBase64Encoding(), again), "a written state does not read");
    // Compared byte by byte: the framework's comparison hands an empty block's null data to memcmp.
    fuzzing::require (again.getSize() == state.getSize()
                          && (state.isEmpty() || std::memcmp (again.getData(), state.getData(), state.getSize()) == 0),
                      "a state changes when written and read");
    return 0;
}
