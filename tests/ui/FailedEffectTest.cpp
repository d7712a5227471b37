// An effect whose plug-in throws on the audio thread, as the user meets it: one message with
// its name, a status without effects, and the voice still on the cable.

#include "SimulatedMainFixture.h"

using namespace ui_testing;

// A gain effect on the simulated device, with a 440 Hz sine as input and a recorder on the cable's
// input.
TEST_F (SimulatedMain, AnEffectThatThrowsIsNamedOnceAndTheVoiceGoesOn)
{
    create();
    const auto gain = testing_support::scanFixture (*engine, "Orlenza Test Gain");
    testing_support::appendToChain (*engine, testing_support::makeSlot (*engine, gain));
    auto& slot = *engine->slots[0];
    SimulatedAudio::setSineSignal (440.0);
    Recorder cable (SimulatedAudio::cableInputName);
    openMainDevice();

    // Advances simulated time in steps of 1/30 s and runs main's timer after each step: 0.5 s is
    // lround(15.0) = 15 steps, and 0.2 s is 6. Posted messages are then handled, so what the audio
    // blocks posted reaches the UI.
    const auto play = [this] (double seconds)
    {
        for (int i = 0; i < (int) std::lround (seconds * 30.0); ++i)
        {
            SimulatedAudio::advance (1.0 / 30.0);
            main->timerCallback();
        }

        ASSERT_TRUE (testing_support::pumpPostedMessages()) << "what the blocks told is handled";
    };

    play (0.2);
    main->updateStatus();
    ASSERT_EQ (main->statusBar.stateText, utf8 ("稼働中（エフェクト適用中）"));
    ASSERT_TRUE (takeMessageBoxes().empty());

    // Turns on the fixture's fault parameter, which makes the effect throw on the audio thread.
    testing_support::setParameter (*slot.instance, "fault", 1.0f);

    // The second round switches the failed effect back on, so its next failure must be told once
    // again.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "first failure" : "failed again after switching it on");
        play (0.5);
        EXPECT_TRUE (slot.failed.load());

        const auto boxes = takeMessageBoxes();
        ASSERT_EQ (boxes.size(), 1u);
        EXPECT_EQ (boxes[0].title, "Orlenza");
        EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_TRUE (boxes[0].message.contains ("Orlenza Test Gain")) << boxes[0].message;
        EXPECT_EQ (main->statusBar.stateText, utf8 ("稼働中（エフェクトなし）"));

        // Cleared so that the level measured covers only the half second after the message.
        cable.clear();
        play (0.5);
        EXPECT_TRUE (takeMessageBoxes().empty()) << "told once";
        EXPECT_GT (lastFigures (cable.left, 4800).rms, 0.2) << "the voice reaches the cable without the effect";

        // Switches the slot on again with fault still set, so the next round fails again.
        slot.setSwitchedOn (true);
    }
}
