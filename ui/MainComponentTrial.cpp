// The trial take's share of the main component: the record, loop and dry buttons, their
// states, and the timer's care of the cloned chain that carries the live voice while a take
// loops.

#include "ui/MainComponent.h"

#include "look/Palette.h"
#include "look/Utf8.h"
#include "look/Alerts.h"

namespace
{
constexpr int takeSecondsShown = 10;
}

void MainComponent::connectTrialControls()
{
    recordButton.onClick = [this] { recordClicked(); };
    loopButton.onClick = [this] { loopClicked(); };
    dryButton.setClickingTogglesState (true);
    dryButton.onClick = [this] { dryClicked(); };
    updateTrialUi();
}

void MainComponent::stopTrialPlayback()
{
    const auto wasActive = engine.playing.load() || monitorForTrial;

    engine.stopLoop();
    dryButton.setToggleState (false, juce::dontSendNotification);

    // A monitor that the loop switched on for the trial goes off with it.
    if (monitorForTrial)
    {
        monitorForTrial = false;
        monitorSwitch.setToggleState (false, juce::dontSendNotification);
        monitorPageSwitch.setToggleState (false, juce::dontSendNotification);
        applyMonitor();
    }

    if (wasActive)
    {
        updateTrialUi();
        updateStatus();
    }
}

void MainComponent::recordClicked()
{
    if (engine.recording)
    {
        engine.stopRecording();
    }
    else
    {
        stopTrialPlayback();
        engine.startRecording();
    }

    updateTrialUi();
    updateStatus();
}

void MainComponent::loopClicked()
{
    if (engine.playing)
    {
        stopTrialPlayback();
        return;
    }

    // The take is heard on the monitor only, never on the cable.
    if (monitorDeviceBox.getText().isEmpty())
    {
        showPage (monitorPage);
        showNotice (utf8 ("試し録りの声はモニター先（ヘッドホン）で聞きます。\n"
                          "モニター先を選んでから、もう一度「ループ再生」を押してください。"));
        return;
    }

    if (! monitorSwitch.getToggleState())
    {
        setMonitorSwitches (true);

        // applyMonitor has told the user why and turned both switches off.
        if (! monitorSwitch.getToggleState())
            return;

        monitorForTrial = true;
    }

    engine.stopRecording();

    if (engine.isTakeUsable())
    {
        const auto failed = engine.startLoop();

        if (! failed.isEmpty())
        {
            // Nothing plays, so a monitor switched on for the loop goes off again.
            stopTrialPlayback();
            showWarning (AudioEngine::describeCloneFailures (failed));
        }
    }
    else
    {
        showNotice (utf8 ("先に録音してください"));
    }

    updateTrialUi();
    updateStatus();
}

void MainComponent::dryClicked()
{
    engine.playDry = dryButton.getToggleState();
}

void MainComponent::updateTrialUi()
{
    const bool recordingNow = engine.recording;
    const bool playingNow = engine.playing;
    const bool usable = engine.isTakeUsable();

    recordButton.setButtonText (recordingNow ? utf8 ("■ 録音停止") : utf8 ("● 録音"));
    recordButton.setColour (juce::TextButton::buttonColourId, recordingNow ? Palette::danger : Palette::widget);
    recordButton.setColour (juce::TextButton::textColourOffId,
                            recordingNow ? Palette::text : Palette::danger.brighter (0.2f));

    loopButton.setButtonText (playingNow ? utf8 ("■ 再生停止") : utf8 ("▶ ループ再生"));
    loopButton.setColour (juce::TextButton::buttonColourId, playingNow ? Palette::accent : Palette::widget);
    loopButton.setEnabled (! recordingNow && usable);
    dryButton.setEnabled (playingNow);

    const auto rate = engine.takeSampleRate;
    const auto samples = recordingNow ? engine.takeWritePos.load() : engine.takeLength.load();
    const auto seconds = juce::String (rate > 0.0 ? samples / rate : 0.0, 1);

    juce::String status;

    if (recordingNow)
        status = utf8 ("録音中 ") + seconds + " / " + juce::String (takeSecondsShown) + utf8 (" 秒");
    else if (usable)
        status = utf8 ("試し録り ") + seconds + utf8 (" 秒");

    trialStatusLabel.setText (status, juce::dontSendNotification);
}

void MainComponent::mirrorCloneParameters()
{
    engine.mirrorShadowParameters();
}

void MainComponent::releaseClonedChain()
{
    engine.releaseShadowChain();
}
