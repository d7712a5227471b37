#include "ui/DeviceFallback.h"

#include "look/Utf8.h"
#include "ui/CableDevices.h"

DeviceFallback::DeviceFallback (juce::AudioDeviceManager& m)
    : manager (m)
{
    noteRunning();
}

DeviceFallback::Shortfall DeviceFallback::shortfallOf (juce::AudioDeviceManager& manager)
{
    auto* device = manager.getCurrentAudioDevice();

    if (device == nullptr || ! device->isOpen() || ! device->isPlaying())
        return Shortfall::device;

    const auto setup = manager.getAudioDeviceSetup();

    if (setup.inputDeviceName.isNotEmpty() && device->getActiveInputChannels().isZero())
        return Shortfall::input;

    if (setup.outputDeviceName.isNotEmpty() && device->getActiveOutputChannels().isZero())
        return Shortfall::output;

    return Shortfall::none;
}

juce::String DeviceFallback::describe (Shortfall shortfall)
{
    switch (shortfall)
    {
        case Shortfall::input:   return utf8 ("入力デバイスが開いていません");
        case Shortfall::output:  return utf8 ("出力デバイスが開いていません");
        case Shortfall::device:  return utf8 ("デバイスが開きませんでした");
        case Shortfall::none:    break;
    }

    return {};
}

juce::String DeviceFallback::describeLoop (const juce::String& inputName, const juce::String& outputName)
{
    return utf8 ("入力の「") + inputName + utf8 ("」には、出力の「") + outputName
         + utf8 ("」へ送った声がそのまま戻ってくるため、声がエフェクトを何度も通ってハウリングになります。");
}

juce::String DeviceFallback::describeFallback (const Outcome& outcome, const juce::String& what)
{
    if (outcome.loop)
    {
        if (outcome.restored)
            return utf8 ("\n\n前の設定に戻しました。");

        juce::String text;

        if (outcome.restoreError.isNotEmpty())
            text << utf8 ("\n\n前の設定には戻せませんでした:\n") << outcome.restoreError;

        if (outcome.microphone.isNotEmpty())
            text << (text.isEmpty() ? "\n\n" : "\n") << utf8 ("入力を「") << outcome.microphone << utf8 ("」にしました。");

        return text;
    }

    if (outcome.restored)
        return "\n\n" + what + utf8 ("は開けなかったため、前の設定に戻しました。");

    if (outcome.restoreError.isNotEmpty())
        return "\n\n" + what + utf8 ("は開けず、前の設定にも戻せませんでした:\n") + outcome.restoreError;

    return {};
}

void DeviceFallback::noteRunning()
{
    if (shortfallOf (manager) != Shortfall::none || CableDevices::makeLoop (manager.getAudioDeviceSetup()))
        return;

    runningType = manager.getCurrentAudioDeviceType();
    running = manager.getAudioDeviceSetup();
}

DeviceFallback::Outcome DeviceFallback::apply (const juce::AudioDeviceManager::AudioDeviceSetup& wanted)
{
    const auto wasRunning = shortfallOf (manager) == Shortfall::none;
    noteRunning();

    Outcome outcome;

    // Refused before anything closes: what runs keeps running.
    if (CableDevices::makeLoop (wanted))
    {
        outcome.loop = true;
        outcome.error = describeLoop (wanted.inputDeviceName, wanted.outputDeviceName);
        outcome.restored = wasRunning;
        return outcome;
    }

    outcome.error = manager.setAudioDeviceSetup (wanted, true);

    if (outcome.error.isEmpty())
        outcome.error = describe (shortfallOf (manager));

    if (outcome.error.isEmpty())
        noteRunning();
    else if (wasRunning && shortfallOf (manager) != Shortfall::none)
        outcome.restored = restore (outcome.restoreError);

    return outcome;
}

DeviceFallback::Outcome DeviceFallback::restoreAfterFailedChange()
{
    if (CableDevices::makeLoop (manager.getAudioDeviceSetup()))
        return refuseLoop();

    Outcome outcome;
    const auto shortfall = shortfallOf (manager);

    if (shortfall == Shortfall::none)
    {
        noteRunning();
        return outcome;
    }

    const auto setup = manager.getAudioDeviceSetup();

    if (shortfall == Shortfall::device)
    {
        // A device that went away leaves the setup naming it (the device retry deals with it);
        // a failed open leaves no name at all.
        if (setup.inputDeviceName.isNotEmpty() || setup.outputDeviceName.isNotEmpty())
        {
            running.reset();   // nothing runs to go back to
            return outcome;
        }

        if (! running.has_value())
            return outcome;

        // The chosen state is only rewritten by a change that worked: when it names no device,
        // the user chose none.
        if (const auto chosen = manager.createStateXml())
            if (chosen->getStringAttribute ("audioInputDeviceName").isEmpty()
                && chosen->getStringAttribute ("audioOutputDeviceName").isEmpty())
                return outcome;

        // The selector has shown why a device, rate or buffer size did not open; of a type
        // whose devices did not, it says nothing.
        if (manager.getCurrentAudioDeviceType() != runningType)
        {
            outcome.error = describe (shortfall);
            outcome.what = manager.getCurrentAudioDeviceType();
        }
    }
    else
    {
        // Only a choice that differs from what ran opened one side; the devices that ran are
        // not given up for a side that went quiet later.
        if (! running.has_value()
            || (manager.getCurrentAudioDeviceType() == runningType
                && setup.inputDeviceName == running->inputDeviceName
                && setup.outputDeviceName == running->outputDeviceName))
            return outcome;

        outcome.error = describe (shortfall);
        outcome.what = shortfall == Shortfall::input ? setup.inputDeviceName : setup.outputDeviceName;
    }

    outcome.restored = restore (outcome.restoreError);
    return outcome;
}

DeviceFallback::Outcome DeviceFallback::refuseLoop()
{
    const auto setup = manager.getAudioDeviceSetup();

    Outcome outcome;
    outcome.loop = true;
    outcome.error = describeLoop (setup.inputDeviceName, setup.outputDeviceName);
    outcome.what = setup.inputDeviceName;

    // The change message comes after the devices started: not a block more than that.
    manager.closeAudioDevice();

    if (running.has_value())
        outcome.restored = restore (outcome.restoreError);

    if (! outcome.restored)
    {
        outcome.microphone = CableDevices::breakLoop (manager, true);
        noteRunning();
    }

    return outcome;
}

bool DeviceFallback::restore (juce::String& error)
{
    // Tried once: when it fails as well, nothing more is tried until something runs again,
    // or every change message of a failed attempt would start the next one.
    const auto setup = *running;
    const auto type = runningType;
    running.reset();

    // A device with one side open is closed first: the framework keeps an open device whose
    // setup looks the same, and pauses a second and a half before it changes the type under one.
    if (shortfallOf (manager) != Shortfall::none)
        manager.closeAudioDevice();

    if (manager.getCurrentAudioDeviceType() != type)
        manager.setCurrentAudioDeviceType (type, true);

    if (manager.getCurrentAudioDevice() == nullptr || manager.getAudioDeviceSetup() != setup)
        error = manager.setAudioDeviceSetup (setup, true);

    if (const auto shortfall = shortfallOf (manager); shortfall != Shortfall::none)
    {
        if (error.isEmpty())
            error = describe (shortfall);

        return false;
    }

    noteRunning();
    error.clear();
    return true;
}
