// The trial controls on the simulated devices, with real third-party effects in the chain.

#include "SimulatedMainFixture.h"

#include "look/Palette.h"
#include "engine/TrialPhase.h"

using namespace ui_testing;

namespace
{
// Drives the main component on simulated audio devices through the trial's record, loop, dry and
// stop controls, with two scanned effects in the chain. The fixture's click enables-checks a
// button, clicks it, pumps the posted messages and then ticks the main timer once, so every check
// after it sees the state the timer has drawn. play advances the simulated devices in thirtieths
// of a second with one timer tick each. The take is recorded from one tone and the live microphone
// then speaks another, so toneOf can tell from any recorded output which of the two it carries.
constexpr double takeHz = 300.0, liveHz = 1000.0, rate = 48000.0;
// toneLevel is measured over this many of an output's newest samples, so the tone reported is the
// one the output carried most recently.
constexpr size_t window = 12000; // a quarter of a second

struct TrialControls : public SimulatedMain
{
    // The effects are appended in this order, so the second one is the one the refusal test
    // reaches as slots[1].
    void addZamChain()
    {
        for (auto* name : { "ZamComp", "ZamEQ2" })
            testing_support::appendToChain (*engine, testing_support::makeSlot (*engine, testing_support::scanZam (*engine, name)));
    }

    /** The user's click on a control, then one tick of the main timer. */
    void click (juce::Button& button)
    {
        // A fatal assertion in this helper returns only from the helper: the test goes on, but
        // without the click or the tick.
        ASSERT_TRUE (button.isEnabled()) << button.getButtonText();
        button.triggerClick();
        // The click's handling is posted, so it must be pumped before the timer ticks, or the tick
        // would draw the state from before the click.
        ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
        main->timerCallback();
    }

    /** Lets the devices play, the main timer ticking at its pace. */
    void play (double seconds)
    {
        // Thirty ticks per simulated second: 1.0 s gives 30 ticks, 0.5 s gives 15 and 10.5 s gives
        // 315.
        for (int i = 0; i < (int) std::lround (seconds * 30.0); ++i)
        {
            SimulatedAudio::advance (1.0 / 30.0);
            main->timerCallback();
        }
    }

    /** Records a take of the given length with the microphone speaking the take's tone. */
    void recordTake (double seconds)
    {
        // The tone is set before the first click so the take holds it from its first sample;
        // switching to the live tone after the second click keeps the take's tone and the live
        // voice apart in every output.
        SimulatedAudio::setSineSignal (takeHz);
        click (main->recordButton);
        play (seconds);
        click (main->recordButton);
        SimulatedAudio::setSineSignal (liveHz);
    }

    // The trial's states as the controls show them; the monitor is checked on its own by
    // expectMonitor.
    enum class State { noTake, recording, takeReady, playing };

    void expectState (State state, const char* step)
    {
        SCOPED_TRACE (step);
        auto& record = main->recordButton;
        auto& loop = main->loopButton;
        const auto recording = state == State::recording, playing = state == State::playing;

        EXPECT_EQ (record.getButtonText(), recording ? utf8 ("■ 録音停止") : utf8 ("● 録音"));
        EXPECT_EQ (record.findColour (juce::TextButton::buttonColourId), recording ? Palette::danger : Palette::widget);
        EXPECT_EQ (record.findColour (juce::TextButton::textColourOffId),
                   recording ? Palette::text : Palette::danger.brighter (0.2f));

        EXPECT_EQ (loop.getButtonText(), playing ? utf8 ("■ 再生停止") : utf8 ("▶ ループ再生"));
        EXPECT_EQ (loop.findColour (juce::TextButton::buttonColourId), playing ? Palette::accent : Palette::widget);
        // The loop can be pressed only with a take ready or while it plays.
        EXPECT_EQ (loop.isEnabled(), state == State::takeReady || playing);

        EXPECT_EQ (main->dryButton.isEnabled(), playing);

        // Whenever the loop is not playing the dry toggle must be off, so stopping has to clear it
        // as well as disable it.
        if (! playing)
        {
            EXPECT_FALSE (main->dryButton.getToggleState());
        }

        const auto label = main->trialStatusLabel.getText();

        // Only the label's fixed start and end are checked, since the seconds in between change
        // with the take.
        switch (state)
        {
            case State::noTake:    EXPECT_EQ (label, ""); break;
            case State::recording: EXPECT_TRUE (label.startsWith (utf8 ("録音中 ")) && label.endsWith (utf8 (" / 10 秒"))) << label; break;
            case State::takeReady:
            case State::playing:   EXPECT_TRUE (label.startsWith (utf8 ("試し録り ")) && label.endsWith (utf8 (" 秒"))) << label; break;
        }
    }

    // Both switches and the opened monitor device must agree.
    void expectMonitor (bool on)
    {
        EXPECT_EQ (main->monitorSwitch.getToggleState(), on);
        EXPECT_EQ (main->monitorPageSwitch.getToggleState(), on);
        EXPECT_EQ (monitorIsOpen(), on);
    }

    /** Which tone an output carries in its last quarter second: takeHz, liveHz or 0. */
    static double toneOf (const std::vector<float>& samples)
    {
        // A tone counts only above 0.05 and at ten times the other: take 0.5 against live 0.01
        // gives takeHz, while 0.3 against 0.3 gives 0.
        const auto take = toneLevel (samples, window, takeHz, rate);
        const auto live = toneLevel (samples, window, liveHz, rate);

        if (take > 0.05 && take > 10.0 * live) return takeHz;
        if (live > 0.05 && live > 10.0 * take) return liveHz;
        return 0.0;
    }
};
}

//==============================================================================
// A whole trial: recorded from the microphone, looped through the chain on the headphones
// while the cable keeps the live voice, heard dry, stopped.
TEST_F (TrialControls, WholeTrialWithRealEffects)
{
    // The recorders exist before the devices open, so they capture each output from its first
    // block.
    Recorder headphones (SimulatedAudio::headphonesName), cable (SimulatedAudio::cableInputName);
    create();
    addZamChain();
    openMainDevice();
    chooseHeadphones();
    main->showPage (MainComponent::dashboardPage);
    main->timerCallback();
    expectState (State::noTake, "start");

    SimulatedAudio::setSineSignal (takeHz);
    click (main->recordButton);
    expectState (State::recording, "recording");
    EXPECT_TRUE (engine->recording.load());
    EXPECT_EQ (main->statusBar.stateText, utf8 ("試し録りを録音中"));

    play (1.0);
    EXPECT_EQ (main->trialStatusLabel.getText(), utf8 ("録音中 1.0 / 10 秒"));

    click (main->recordButton);
    SimulatedAudio::setSineSignal (liveHz);
    expectState (State::takeReady, "take ready");
    EXPECT_EQ (main->trialStatusLabel.getText(), utf8 ("試し録り 1.0 秒"));
    // Once recording stops, the take's length is exactly as far as it was written.
    EXPECT_EQ (engine->takeLength.load(), engine->takeWritePos.load());
    expectMonitor (false);

    // The loop switches the monitor on for the trial.
    click (main->loopButton);
    expectState (State::playing, "playing");
    expectMonitor (true);
    EXPECT_TRUE (main->monitorForTrial);
    // Two shadow pairs for the chain's two effects.
    EXPECT_EQ (engine->shadowPairs.size(), 2u);
    EXPECT_EQ (main->statusBar.stateText, utf8 ("試し録りを再生中（モニターだけで再生・配信はいつもどおり）"));

    play (2.0);
    // The tone checks below mean nothing unless the loop's trial phase has begun, so the test
    // stops here if it has not.
    ASSERT_EQ (engine->playbackPhase.load(), TrialPhase::trial);
    EXPECT_EQ (toneOf (headphones.left), takeHz);
    EXPECT_EQ (toneOf (headphones.right), takeHz);
    EXPECT_EQ (toneOf (cable.left), liveHz) << "the cable keeps the live voice";
    EXPECT_EQ (toneOf (cable.right), liveHz);

    // Dry: the take as it was recorded, half of full scale.
    click (main->dryButton);
    EXPECT_TRUE (main->dryButton.getToggleState());
    EXPECT_TRUE (engine->playDry.load());
    expectState (State::playing, "dry");
    play (1.0);
    EXPECT_EQ (toneOf (headphones.left), takeHz);
    EXPECT_NEAR (toneLevel (headphones.left, window, takeHz, rate), 0.5, 0.03);
    EXPECT_EQ (toneOf (cable.left), liveHz);

    click (main->dryButton);
    EXPECT_FALSE (engine->playDry.load());

    // Stopped: the monitor the trial switched on goes off with it.
    click (main->loopButton);
    expectState (State::takeReady, "stopped");
    EXPECT_FALSE (engine->playing.load());
    EXPECT_FALSE (engine->playDry.load());
    EXPECT_FALSE (main->monitorForTrial);
    expectMonitor (false);

    // Three seconds after the stop the engine has gone idle and the timer has had time to release
    // the cloned chain.
    play (3.0);
    EXPECT_EQ (engine->playbackPhase.load(), TrialPhase::idle);
    EXPECT_EQ (toneOf (cable.left), liveHz);
    EXPECT_TRUE (engine->shadowPairs.empty()) << "the timer let the cloned chain go";
}

TEST_F (TrialControls, LoopRefusedWhenAnEffectCannotBeCloned)
{
    create();
    addZamChain();

    // The second effect's module has gone since it was loaded.
    engine->slots[1]->description.fileOrIdentifier
        = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("gone.vst3").getFullPathName();
    const auto name = engine->slots[1]->description.name;

    openMainDevice();
    chooseHeadphones();
    recordTake (0.5);
    // This call discards the boxes from the earlier steps, so the count below holds only what the
    // loop button raised.
    takeMessageBoxes();

    click (main->loopButton);

    const auto boxes = takeMessageBoxes();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Orlenza");
    EXPECT_EQ (boxes[0].message, utf8 ("次のエフェクトを複製できないため、ループ再生を開始できません:\n") + name);
    EXPECT_TRUE (boxes[0].message.contains ("ZamEQ2")) << boxes[0].message;

    EXPECT_FALSE (engine->playing.load());
    expectState (State::takeReady, "refused");
    expectMonitor (false);
    EXPECT_FALSE (main->monitorForTrial);
}

//==============================================================================
TEST_F (TrialControls, LoopWithoutAMonitorDeviceSendsTheUserToThePage)
{
    create();
    openMainDevice();
    recordTake (0.5);
    // The dashboard is shown first so the move to the monitor page can be seen.
    main->showPage (MainComponent::dashboardPage);

    click (main->loopButton);

    const auto boxes = takeMessageBoxes();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].message, utf8 ("試し録りの声はモニター先（ヘッドホン）で聞きます。\n"
                                       "モニター先を選んでから、もう一度「ループ再生」を押してください。"));
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (main->currentPage, MainComponent::monitorPage);
    EXPECT_FALSE (engine->playing.load());
    expectMonitor (false);
}

TEST_F (TrialControls, MonitorAlreadyOnStaysOnAfterTheTrial)
{
    create();
    addZamChain();
    openMainDevice();
    chooseHeadphones();
    // This is clicked without the timer tick, as the user's own switch, so the trial that follows
    // does not take ownership of the monitor.
    main->monitorSwitch.triggerClick();
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
    expectMonitor (true);

    recordTake (0.5);
    click (main->loopButton);
    EXPECT_FALSE (main->monitorForTrial);
    play (1.0);

    // A new recording stops the loop in the same click; the user's monitor stays.
    click (main->recordButton);
    expectState (State::recording, "recording again");
    EXPECT_FALSE (engine->playing.load());
    expectMonitor (true);
}

TEST_F (TrialControls, TakeFillsUpAndAnEmptyTakeIsNoTake)
{
    create();
    openMainDevice();
    chooseHeadphones();

    // Two quick presses: nothing recorded, nothing to loop.
    click (main->recordButton);
    click (main->recordButton);
    EXPECT_EQ (engine->takeLength.load(), 0);
    expectState (State::noTake, "empty take");

    click (main->recordButton);
    // Half a second past the ten-second limit: recording stops by itself and the label shows the
    // full 10.0 seconds.
    play (10.5);
    EXPECT_FALSE (engine->recording.load()) << "the take filled up";
    expectState (State::takeReady, "full take");
    EXPECT_EQ (main->trialStatusLabel.getText(), utf8 ("試し録り 10.0 秒"));
}

TEST_F (TrialControls, LoopWithoutATakeAsksForOneAndTheNextRecordingUndoesTheMonitor)
{
    create();
    openMainDevice();
    chooseHeadphones();

    // The loop button is disabled without a take; its handler still answers.
    main->loopClicked();
    ASSERT_TRUE (testing_support::pumpPostedMessages());
    const auto boxes = takeMessageBoxes();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].message, utf8 ("先に録音してください"));
    expectMonitor (true);
    EXPECT_TRUE (main->monitorForTrial);

    // The new recording turns off the monitor the refused loop switched on.
    click (main->recordButton);
    expectMonitor (false);
    EXPECT_FALSE (main->monitorForTrial);
}
