// The monitor page: where the processed voice is heard (normally headphones), and opening and
// closing that output on the engine's second device manager.

#include "ui/MainComponent.h"

#include "look/Palette.h"
#include "platform/PlatformAudio.h"
#include "look/Utf8.h"
#include "look/Alerts.h"

namespace
{
/** Closes the monitor output: the audio callback stops feeding the FIFO before its reader goes. */
void closeMonitor (AudioEngine& engine)
{
    engine.monitorOn = false;
    engine.monitorDeviceManager.removeAudioCallback (&engine.monitorCallback);
    engine.monitorDeviceManager.closeAudioDevice();
}

juce::String cannotOpen()
{
    return utf8 ("モニター先を開けませんでした");
}

bool hasType (juce::AudioDeviceManager& manager, const juce::String& typeName)
{
    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == typeName)
            return true;

    return false;
}

/** Opens the named output under the shared type at the main device's rate and block size, and
    starts feeding it. Returns what to tell the user when it did not open, else nothing.
*/
juce::String openMonitor (AudioEngine& engine, const juce::String& name)
{
    auto& monitor = engine.monitorDeviceManager;

    // The list never offers the cable; a name from elsewhere (the settings file) is no choice.
    if (name.isEmpty() || ! MonitorDeviceManager::canServe (name))
        return utf8 ("モニター先のデバイスを選んでください");

    if (engine.deviceManager.getCurrentAudioDevice() == nullptr)
        return utf8 ("先にオーディオ設定を完了してください");

    // Without the shared type the framework would open the name under another type, or,
    // with no type at all, report success with nothing open.
    if (! hasType (monitor, PlatformAudio::sharedTypeName))
        return cannotOpen();

    const auto error = monitor.openOutput (name, engine.sampleRate.load(), engine.blockSize.load());

    if (error.isNotEmpty())
        return error;

    auto* device = monitor.getCurrentAudioDevice();

    if (device == nullptr || ! device->isOpen() || ! device->isPlaying())
    {
        monitor.closeAudioDevice();
        return cannotOpen();
    }

    if (std::abs (device->getCurrentSampleRate() - engine.sampleRate.load()) > 1.0)
    {
        monitor.closeAudioDevice();
        return utf8 ("モニター先のサンプルレートがマイク側と違います。"
                     "Windowsのサウンド設定で同じ値（例: 48000Hz）に揃えてください");
    }

    // Only the FIFO's reader may empty it: the callback does so before its first block.
    engine.requestMonitorFifoReset();
    monitor.addAudioCallback (&engine.monitorCallback);
    engine.monitorOn = true;
    return {};
}
}

void MainComponent::buildMonitorPage()
{
    auto& page = pages[monitorPage];

    monitorInfoLabel.setText (utf8 ("処理後の自分の声をヘッドホン等で聞きます。"
                                    "モニター先はマイク側と同じサンプルレート（例: 48000Hz）にしてください。"
                                    "CABLE はここには表示されません。"),
                              juce::dontSendNotification);
    monitorInfoLabel.setColour (juce::Label::textColourId, Palette::textDim);
    monitorInfoLabel.setJustificationType (juce::Justification::topLeft);
    page.addAndMakeVisible (monitorInfoLabel);

    monitorTargetLabel.setText (utf8 ("モニター先"), juce::dontSendNotification);
    page.addAndMakeVisible (monitorTargetLabel);

    monitorDeviceBox.setTextWhenNothingSelected (utf8 ("モニター先（ヘッドホン）を選択"));
    monitorDeviceBox.onChange = [this]
    {
        if (monitorSwitch.getToggleState())
            applyMonitor();
        else
            retryWishedMonitor();

        settingsSaveCountdown = saveDelayTicks;
    };
    page.addAndMakeVisible (monitorDeviceBox);

    monitorRefreshButton.setButtonText (utf8 ("一覧を更新"));
    monitorRefreshButton.onClick = [this] { refillMonitorDevices(); };
    page.addAndMakeVisible (monitorRefreshButton);

    monitorPageSwitch.getProperties().set ("switch", true);
    monitorPageSwitch.setButtonText (utf8 ("モニターをオンにする（自分の声を聞く）"));
    monitorPageSwitch.onClick = [this] { userSwitchedMonitor (monitorPageSwitch.getToggleState()); };
    page.addAndMakeVisible (monitorPageSwitch);

    // The dashboard's switch is the same switch seen from another page.
    monitorSwitch.onClick = [this] { userSwitchedMonitor (monitorSwitch.getToggleState()); };

    page.onLayout = [this] (juce::Rectangle<int> area)
    {
        const juce::Rectangle<int> card (area.getX(), area.getY(), juce::jmin (area.getWidth(), 760),
                                         juce::jmin (area.getHeight(), 190));
        pages[monitorPage].panels.add (card);

        auto inner = card.reduced (20, 16);
        const auto innerWidth = inner.getWidth();

        monitorInfoLabel.setBounds (inner.removeFromTop (46));
        inner.removeFromTop (10);

        auto row = inner.removeFromTop (32);
        monitorTargetLabel.setBounds (row.removeFromLeft (juce::jmin (innerWidth, 100)));
        monitorRefreshButton.setBounds (row.removeFromRight (110));
        monitorDeviceBox.setBounds (row.withTrimmedRight (8));

        inner.removeFromTop (18);
        monitorPageSwitch.setBounds (inner.removeFromTop (30));
    };
}

void MainComponent::setMonitorSwitches (bool on)
{
    monitorSwitch.setToggleState (on, juce::dontSendNotification);
    monitorPageSwitch.setToggleState (on, juce::dontSendNotification);
    applyMonitor();
}

void MainComponent::userSwitchedMonitor (bool on)
{
    // The user's own answer replaces a wish still waiting from the start.
    monitorAwaitsDevice = false;
    setMonitorSwitches (on);
}

void MainComponent::openWishedMonitor (bool atStart)
{
    monitorSwitch.setToggleState (true, juce::dontSendNotification);
    monitorPageSwitch.setToggleState (true, juce::dontSendNotification);
    closeMonitor (engine);

    const auto message = openMonitor (engine, monitorDeviceBox.getText());
    monitorAwaitsDevice = message.isNotEmpty();

    if (! monitorAwaitsDevice)
        return;

    // Nothing plays, and the switches say so; the settings keep the wish all the same.
    monitorSwitch.setToggleState (false, juce::dontSendNotification);
    monitorPageSwitch.setToggleState (false, juce::dontSendNotification);

    if (! atStart)
        return;

    if (onStartupWarning != nullptr)
        onStartupWarning (message);
    else
        showWarning (message);
}

void MainComponent::retryWishedMonitor()
{
    if (monitorAwaitsDevice && monitorDeviceBox.getText().isNotEmpty()
        && engine.getMonitorOutputNames().contains (monitorDeviceBox.getText()))
        openWishedMonitor (false);
}

void MainComponent::refillMonitorDevices()
{
    const auto chosen = monitorDeviceBox.getText();
    monitorDeviceBox.clear (juce::dontSendNotification);

    int id = 1;

    for (const auto& name : engine.getMonitorOutputNames())
        if (MonitorDeviceManager::canServe (name))
            monitorDeviceBox.addItem (name, id++);

    if (chosen.isNotEmpty() && MonitorDeviceManager::canServe (chosen))
        monitorDeviceBox.setText (chosen, juce::dontSendNotification);
}

void MainComponent::applyMonitor()
{
    closeMonitor (engine);

    if (monitorSwitch.getToggleState())
    {
        const auto message = openMonitor (engine, monitorDeviceBox.getText());

        if (message.isNotEmpty())
        {
            monitorSwitch.setToggleState (false, juce::dontSendNotification);
            monitorPageSwitch.setToggleState (false, juce::dontSendNotification);

            if (monitorDeviceBox.getText().isEmpty())
                showPage (monitorPage);

            showWarning (message);
        }
    }

    settingsSaveCountdown = saveDelayTicks;
}
