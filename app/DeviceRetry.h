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

    /** Whether the user has picked devices by hand since the retry began. */
    bool userChoseAnother() const;

    /** One attempt to open the wanted devices; true when there is nothing more to retry: the
        wanted devices run, or the user has picked others by hand. Looks for them afresh, and
        only closes a fallback device once they are listed; when they do not open after all,
        the fallback comes back.
    */
    bool attempt();

private:
    juce::AudioIODeviceType* findType (const juce::String& name) const;

    juce::AudioDeviceManager& manager;
    std::unique_ptr<juce::XmlElement> wanted;
    juce::String wantedType, wantedInput, wantedOutput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceRetry)
};
