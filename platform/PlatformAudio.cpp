/*
 * Supplies the two shared device types under fixed names on every system and adds them to device
 * type lists. On Windows createWasapiType returns the framework's WASAPI type. Elsewhere it builds
 * SharedAudioDeviceType objects, each gated by an atomic flag that the two setters change at run
 * time. Both appendSharedTypes overloads go through addMissing, which creates a type for a mode
 * only when no listed type already has that mode's name. On Linux the list overload first removes
 * the ALSA type and sends ALSA's error reports to a handler that drops them.
 */
#include "platform/PlatformAudio.h"

#include <atomic>

#if ! JUCE_WINDOWS
 #include "platform/SharedAudioDeviceType.h"
#endif

#if JUCE_LINUX
 #include <alsa/asoundlib.h>
#endif

// hasType compares listed types against these names exactly, so a type already listed under either
// name is never added a second time.
const juce::String PlatformAudio::sharedTypeName { "Windows Audio" };
const juce::String PlatformAudio::lowLatencyTypeName { "Windows Audio (Low Latency Mode)" };

namespace
{
    // Atomic, so a setter on one thread and createWasapiType on another each see a whole value.
    // Both start true, so every mode is offered until it is switched off.
    std::atomic<bool> lowLatencyModeAvailable { true };
    std::atomic<bool> sharedModeAvailable { true };

   #if JUCE_LINUX
    // Matches ALSA's printf-style error handler signature and drops every report.
    void ignoreAlsaError (const char*, int, const char*, int, const char*, ...) {}
   #endif
}

void PlatformAudio::setLowLatencyModeAvailable (bool isAvailable)
{
    lowLatencyModeAvailable = isAvailable;
}

void PlatformAudio::setSharedModeAvailable (bool isAvailable)
{
    sharedModeAvailable = isAvailable;
}

std::unique_ptr<juce::AudioIODeviceType> PlatformAudio::createWasapiType (juce::WASAPIDeviceMode mode)
{
   #if JUCE_WINDOWS
    // Takes the framework's raw pointer into unique ownership for the caller.
    return std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_WASAPI (mode));
   #else
    switch (mode)
    {
        case juce::WASAPIDeviceMode::shared:
            if (sharedModeAvailable)
                return std::make_unique<SharedAudioDeviceType> (sharedTypeName, 480);

            break;

        case juce::WASAPIDeviceMode::sharedLowLatency:
            if (lowLatencyModeAvailable)
                return std::make_unique<SharedAudioDeviceType> (lowLatencyTypeName, 128);

            break;

        // Exclusive mode, and a mode whose flag is off, fall through to the empty return.
        case juce::WASAPIDeviceMode::exclusive:        break;
    }

    // A null pointer, so the if in addMissing adds nothing for this mode.
    return {};
   #endif
}

namespace
{
    bool hasType (const juce::OwnedArray<juce::AudioIODeviceType>& types, const juce::String& name)
    {
        for (auto* t : types)
            if (t->getTypeName() == name)
                return true;

        return false;
    }

    template <typename AddType>
    void addMissing (const juce::OwnedArray<juce::AudioIODeviceType>& existing, AddType&& add)
    {
        // Shared first, then low latency, so the two are appended in that order.
        for (auto mode : { juce::WASAPIDeviceMode::shared, juce::WASAPIDeviceMode::sharedLowLatency })
        {
            const auto& name = mode == juce::WASAPIDeviceMode::shared ? PlatformAudio::sharedTypeName
                                                                     : PlatformAudio::lowLatencyTypeName;

            // A name already present wins, which on Windows is the framework's own type. A mode
            // whose type comes back null is skipped.
            if (! hasType (existing, name))
                if (auto type = PlatformAudio::createWasapiType (mode))
                    add (std::move (type));
        }
    }
}

void PlatformAudio::appendSharedTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
   #if JUCE_LINUX
    // The shared types list the framework type's devices less those that lead nowhere.
    for (int i = types.size(); --i >= 0;)
    {
        // Walking from the end keeps the indexes of the entries not yet visited valid when one is
        // removed.
        if (types.getUnchecked (i)->getTypeName() == "ALSA")
        {
            types.remove (i);
            // Its destructor lets ALSA print its errors again, which the shared types' own
            // ALSA types keep quiet while they probe entries that do not open.
            snd_lib_error_set_handler (&ignoreAlsaError);
        }
    }
   #endif

    // Ownership passes to the OwnedArray, which deletes the types along with itself.
    addMissing (types, [&] (std::unique_ptr<juce::AudioIODeviceType> type) { types.add (type.release()); });
}

void PlatformAudio::appendSharedTypes (juce::AudioDeviceManager& manager)
{
    // Asking for the types first makes the manager build its defaults, which come first.
    addMissing (manager.getAvailableDeviceTypes(), [&] (std::unique_ptr<juce::AudioIODeviceType> type)
    {
        // Scanned before it is handed over, so its device lists are ready when the manager first
        // asks for them.
        type->scanForDevices();
        manager.addAudioDeviceType (std::move (type));
    });
}
