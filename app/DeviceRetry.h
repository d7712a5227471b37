#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/** Reopens the devices the settings asked for, after a start at logon that could not open
    them: the device may not exist yet (a virtual cable's driver comes up later than the
    program), or the framework may have fallen back to another device in the meantime.
*/
class DeviceRetry
{
public:
    /** Remembers what manager was asked to open, from its chosen state. */
    explicit DeviceRetry (juce::AudioDeviceManager& manager);

    /** Whether the wanted devices run: the wanted type with the wanted input and output, or
        any device when nothing in particular was asked for.
    */
    bool wantedIsOpen() const;

    /** One attempt to open the wanted devices; returns wantedIsOpen(). Looks for them afresh,
        and only closes a fallback device once they are listed; when they do not open after
        all, the fallback comes back.
    */
    bool attempt();

private:
    juce::AudioIODeviceType* findType (const juce::String& name) const;

    juce::AudioDeviceManager& manager;
    std::unique_ptr<juce::XmlElement> wanted;
    juce::String wantedType, wantedInput, wantedOutput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceRetry)
};
