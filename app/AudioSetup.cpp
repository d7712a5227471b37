#include "app/AudioSetup.h"
#include "engine/StableDeviceManager.h"
#include "look/Utf8.h"
#include "ui/CableDevices.h"
#include "ui/DeviceFallback.h"

#include <algorithm>

juce::String AudioSetup::restore (juce::AudioDeviceManager& manager, const juce::XmlElement* saved,
                                  bool tryMigration)
{
    // Errors are not shown here: the status bar says whether a device runs.
    if (saved == nullptr)
    {
        // A first start goes straight to the stable type: started on the manager's first type,
        // the framework would first try every device that type lists (on Linux every ALSA
        // plug-in, JACK's with its complaints included).
        juce::XmlElement first ("DEVICESETUP");
        first.setAttribute ("deviceType", stableTypeName);
        const auto& types = manager.getAvailableDeviceTypes();
        const auto hasStableType = std::any_of (types.begin(), types.end(),
                                                [] (auto* t) { return t->getTypeName() == stableTypeName; });

        manager.initialise (1, 2, hasStableType ? &first : nullptr, true);
        chooseFirstRunDevices (manager);
        return {};
    }

    // Mended before anything opens, and kept so: the next save writes the microphone.
    juce::String told;
    const auto mended = withoutLoop (manager, *saved);

    if (mended != nullptr)
    {
        const auto microphone = mended->getStringAttribute ("audioInputDeviceName");
        told = utf8 ("設定にあるデバイスでは開始できませんでした:\n")
             + DeviceFallback::describeLoop (saved->getStringAttribute ("audioInputDeviceName"),
                                             saved->getStringAttribute ("audioOutputDeviceName"))
             + (microphone.isNotEmpty() ? utf8 ("\n\n入力を「") + microphone + utf8 ("」にして開始しました。")
                                        : utf8 ("\n\n入力なしで開始しました。入力にはマイクを選んでください。"));
        saved = mended.get();
    }

    manager.initialise (1, 2, saved, true);

    if (tryMigration)
        migrateToStable (manager, *saved);

    // A saved device that opens with one side only (an entry that cannot carry sound, beside a
    // microphone that works) fails as one that does not open at all: the framework's fallback
    // runs, and the saved choice stays the chosen one.
    if (const auto shortfall = DeviceFallback::shortfallOf (manager);
        shortfall == DeviceFallback::Shortfall::input || shortfall == DeviceFallback::Shortfall::output)
        manager.initialise (1, 2, nullptr, false);

    // The framework's fallback to the type's default devices may make the loop all the same;
    // the saved choice stays the chosen one.
    CableDevices::breakLoop (manager, false);
    return told;
}

std::unique_ptr<juce::XmlElement> AudioSetup::withoutLoop (juce::AudioDeviceManager& manager,
                                                           const juce::XmlElement& saved)
{
    if (! CableDevices::makeLoop (saved.getStringAttribute ("audioInputDeviceName"),
                                  saved.getStringAttribute ("audioOutputDeviceName")))
        return nullptr;

    // The saved type; one that is not offered any more leaves the framework to choose, and
    // the first is as good a guess as any (what it opens is checked once more afterwards).
    const auto& types = manager.getAvailableDeviceTypes();
    auto* type = types.getFirst();

    for (auto* t : types)
        if (t->getTypeName() == saved.getStringAttribute ("deviceType"))
            type = t;

    juce::String microphone;

    if (type != nullptr)
    {
        type->scanForDevices();
        microphone = CableDevices::microphoneOf (*type);
    }

    auto mended = std::make_unique<juce::XmlElement> (saved);
    mended->setAttribute ("audioInputDeviceName", microphone);
    mended->removeAttribute ("audioDeviceInChans");
    return mended;
}

juce::String AudioSetup::stableMigrationTarget (const juce::String& oldType)
{
    if (oldType == "Windows Audio")
        return stableTypeName;

    if (oldType == "Windows Audio (Low Latency Mode)")
        return stableLowLatencyTypeName;

    return {};
}

juce::String AudioSetup::findCableOutput (juce::AudioDeviceManager& manager)
{
    if (auto* type = manager.getCurrentDeviceTypeObject())
    {
        type->scanForDevices();

        for (const auto& name : type->getDeviceNames (false))
            if (CableDevices::isCableInput (name))
                return name;
    }

    return {};
}

void AudioSetup::chooseFirstRunDevices (juce::AudioDeviceManager& manager)
{
    manager.setCurrentAudioDeviceType (stableTypeName, true);
    auto setup = manager.getAudioDeviceSetup();
    const auto cable = findCableOutput (manager);

    // Already on the stable type, the manager has opened nothing yet: the type's defaults.
    const auto defaultDevice = [type = manager.getCurrentDeviceTypeObject()] (bool isInput)
    {
        return type != nullptr ? type->getDeviceNames (isInput)[type->getDefaultDeviceIndex (isInput)] : juce::String();
    };

    if (cable.isNotEmpty())
        setup.outputDeviceName = cable;
    else if (setup.outputDeviceName.isEmpty())
        setup.outputDeviceName = defaultDevice (false);

    // Where the system records from the cable by default, the microphone is another input.
    if (setup.inputDeviceName.isEmpty() || CableDevices::makeLoop (setup))
        if (auto* type = manager.getCurrentDeviceTypeObject())
            setup.inputDeviceName = CableDevices::microphoneOf (*type);

    setup.useDefaultInputChannels = true;
    setup.useDefaultOutputChannels = true;
    manager.setAudioDeviceSetup (setup, true);
}

void AudioSetup::migrateToStable (juce::AudioDeviceManager& manager, const juce::XmlElement& saved)
{
    // Everything comes from the saved state: when its devices did not open at this start,
    // the manager runs on a fallback whose names must not become the user's choice.
    const auto oldType = saved.getStringAttribute ("deviceType");
    const auto newType = stableMigrationTarget (oldType);

    const auto& types = manager.getAvailableDeviceTypes();

    if (newType.isEmpty()
        || std::none_of (types.begin(), types.end(), [&] (auto* t) { return t->getTypeName() == newType; }))
        return;

    // The manager keeps a running device whose setup looks the same, whatever its type.
    manager.closeAudioDevice();

    juce::XmlElement moved (saved);
    moved.setAttribute ("deviceType", newType);
    moved.removeAttribute ("audioDeviceInChans");
    moved.removeAttribute ("audioDeviceOutChans");

    // Saved devices that are not there yet (a virtual cable whose driver comes up after the
    // program) keep the move: the fallback runs meanwhile, and the moved state is what the
    // next save writes and what the autostart retry waits for.
    if (! savedDevicesListed (manager, moved))
    {
        manager.initialise (1, 2, &moved, true);
        return;
    }

    // Devices that are there but do not open in the stable type: back to the saved state.
    if (manager.initialise (1, 2, &moved, false).isNotEmpty() || manager.getCurrentAudioDevice() == nullptr)
        manager.initialise (1, 2, &saved, true);
}

bool AudioSetup::savedDevicesListed (juce::AudioDeviceManager& manager, const juce::XmlElement& state)
{
    for (auto* type : manager.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != state.getStringAttribute ("deviceType"))
            continue;

        type->scanForDevices();

        const auto listed = [type] (const juce::String& name, bool isInput)
        {
            return name.isEmpty() || type->getDeviceNames (isInput).contains (name);
        };

        return listed (state.getStringAttribute ("audioInputDeviceName"), true)
            && listed (state.getStringAttribute ("audioOutputDeviceName"), false);
    }

    return false;
}
