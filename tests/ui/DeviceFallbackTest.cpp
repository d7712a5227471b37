// What a failed device choice leaves running, whatever the type: a device that does not open,
// a type whose devices do not, and a device that opens with one of its sides only, as an ALSA
// entry that cannot carry sound does beside a microphone that works.

#include "MainComponentRig.h"

#include "FakeAlsaType.h"

#include "look/Utf8.h"
#include "support/TestSupport.h"
#include "ui/DeviceFallback.h"

#include <gtest/gtest.h>

using namespace ui_testing;

namespace
{
using fake_alsa::FakeAlsaType;
using fake_alsa::oneSided;

// The manager offers only these four fake types, in this order. "Fake" comes first, so initialise
// with no saved state opens it, with "CABLE Input" as output and "Mic", FakeAlsaType's default
// input, as input. Every case below expects that setup back after a failed change.
struct Manager : juce::AudioDeviceManager
{
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        types.add (new FakeAlsaType ("Fake", "CABLE Input"));
        // Its default output is the one-sided entry, whose device opens without error but reports
        // no active output channels.
        types.add (new FakeAlsaType ("Fake, one-sided by default", oneSided));
        // Its default output, "Refusing", is created with openError "refused", so opening it
        // fails.
        types.add (new FakeAlsaType ("Fake, refusing by default", "Refusing"));
        // Its default input, "CABLE Output", is the far end of the cable its default output plays
        // into, so switching to this type opens the loop without any device being named by hand.
        types.add (new FakeAlsaType ("Fake, recording from the cable by default", "CABLE Input", "CABLE Output"));
    }
};

// Reads an attribute of createStateXml, the state the next save writes. When the manager has no
// state at all it returns "(none)", which matches no name a test expects.
juce::String chosen (juce::AudioDeviceManager& manager, const char* attribute)
{
    const auto state = manager.createStateXml();
    return state != nullptr ? state->getStringAttribute (attribute) : juce::String ("(none)");
}
}

TEST (DeviceFallback, AFailedChoiceOnAnyTypeBringsBackWhatRanAndSaysWhatTheFrameworkDidNot)
{
    // One failed change per case. change makes the change and returns what the fallback reports,
    // told is the expected error text before utf8 conversion, and what is the expected
    // outcome.what.
    struct Case
    {
        const char* name;
        std::function<DeviceFallback::Outcome (Manager&, DeviceFallback&)> change;
        const char* told;   // the reason to tell; empty: the selector has told already
        const char* what;
    };

    // Copies the running setup and changes only the output name. useDefaultOutputChannels asks the
    // new device for its default outputs instead of keeping the channel set of the device running
    // now.
    const auto selectOutput = [] (Manager& manager, const juce::String& output)
    {
        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = output;
        setup.useDefaultOutputChannels = true;
        return setup;
    };

    // The one-sided entry chosen through the selector and through the dashboard differ in
    // outcome.what only: apply names nothing, while the selector path names the entry that did not
    // carry sound.
    const Case cases[] {
        { "a one-sided entry, chosen in the selector",
          [&] (Manager& m, DeviceFallback& f)
          {
              // The framework reports success for the one-sided entry. Only shortfallOf shows that
              // its output side is closed, so that is how the failure has to be found.
              EXPECT_EQ (m.setAudioDeviceSetup (selectOutput (m, oneSided), true), "") << "no word of error";
              EXPECT_EQ (DeviceFallback::shortfallOf (m), DeviceFallback::Shortfall::output);
              // The selector path changes the manager directly, then asks the fallback to bring
              // back what ran when the fallback was made.
              return f.restoreAfterFailedChange();
          },
          "出力デバイスが開いていません", "Open Sound System" },
        { "a one-sided entry, chosen on the dashboard",
          [&] (Manager& m, DeviceFallback& f) { return f.apply (selectOutput (m, oneSided)); },
          "出力デバイスが開いていません", "" },
        // The framework pauses before it changes the type under an open device; closing it
        // first changes nothing else.
        { "a type whose default device is one-sided",
          [] (Manager& m, DeviceFallback& f)
          {
              m.closeAudioDevice();
              // Passing true treats the type's defaults as chosen, so the manager opens the
              // one-sided entry and reports no error.
              m.setCurrentAudioDeviceType ("Fake, one-sided by default", true);
              return f.restoreAfterFailedChange();
          },
          "出力デバイスが開いていません", "Open Sound System" },
        { "a type whose default device does not open",
          [] (Manager& m, DeviceFallback& f)
          {
              m.closeAudioDevice();
              // The type's default output refuses to open, so the reason told is the generic one
              // and outcome.what names the type rather than a device.
              m.setCurrentAudioDeviceType ("Fake, refusing by default", true);
              return f.restoreAfterFailedChange();
          },
          "デバイスが開きませんでした", "Fake, refusing by default" },
        { "a device that does not open, chosen in the selector",
          [&] (Manager& m, DeviceFallback& f)
          {
              // Here the framework itself returns the device's error, and told is empty, so
              // restoreAfterFailedChange restores without giving a reason of its own.
              EXPECT_EQ (m.setAudioDeviceSetup (selectOutput (m, "Refusing"), true), "refused");
              return f.restoreAfterFailedChange();
          },
          "", "" },
    };

    // Each case builds its own manager and fallback, so nothing a case changed reaches the next
    // one.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Manager manager;
        // One input, two outputs, no saved state and no falling back to a default on failure: this
        // opens Fake's default CABLE Input and Mic.
        ASSERT_EQ (manager.initialise (1, 2, nullptr, false), "");
        ASSERT_EQ (DeviceFallback::shortfallOf (manager), DeviceFallback::Shortfall::none);
        // Made while the good setup runs; that setup is what every case expects to find again
        // afterwards.
        DeviceFallback fallback (manager);

        const auto outcome = c.change (manager, fallback);

        // utf8 of an empty literal gives an empty string, which is the expected error when the
        // selector has told already.
        EXPECT_EQ (outcome.error, utf8 (c.told));
        EXPECT_EQ (outcome.what, c.what);
        // restoreError is printed only when the restore failed.
        EXPECT_TRUE (outcome.restored) << outcome.restoreError;
        EXPECT_EQ (DeviceFallback::shortfallOf (manager), DeviceFallback::Shortfall::none);
        EXPECT_EQ (manager.getCurrentAudioDeviceType(), "Fake");
        EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, "CABLE Input");
        EXPECT_EQ (manager.getAudioDeviceSetup().inputDeviceName, "Mic");
        // What the next save writes, so the next start opens it too.
        EXPECT_EQ (chosen (manager, "deviceType"), "Fake");
        EXPECT_EQ (chosen (manager, "audioOutputDeviceName"), "CABLE Input");

        // Nothing more to do once it runs again.
        EXPECT_TRUE (fallback.restoreAfterFailedChange().error.isEmpty());
    }
}

// Recording from the cable's output while playing into its input forms a loop. Whichever box
// causes it, the fallback reports the loop and brings back what ran.
TEST (DeviceFallback, TheCablesOutputAsTheInputOfTheCableIsRefusedAndWhatRanComesBack)
{
    struct Case
    {
        const char* name;
        // The input and output running before the change, written into the saved state that
        // initialise opens.
        const char* runningInput;
        const char* runningOutput;
        std::function<DeviceFallback::Outcome (Manager&, DeviceFallback&)> change;
        bool reopens;   // the change opened the loop before it was caught
    };

    // Sets both names on a copy of the running setup, so every case ends with CABLE Output
    // recording and CABLE Input playing.
    const auto with = [] (Manager& manager, const juce::String& input, const juce::String& output)
    {
        auto setup = manager.getAudioDeviceSetup();
        setup.inputDeviceName = input;
        setup.outputDeviceName = output;
        return setup;
    };

    // The two dashboard cases go through apply, which refuses before opening anything. The
    // selector cases open the loop first and are caught afterwards, so they set reopens.
    const Case cases[] {
        { "the dashboard's input box", "Mic", "CABLE Input",
          [&] (Manager& m, DeviceFallback& f) { return f.apply (with (m, "CABLE Output", "CABLE Input")); }, false },
        { "the dashboard's output box, the cable's output recording", "CABLE Output", "Speakers",
          [&] (Manager& m, DeviceFallback& f) { return f.apply (with (m, "CABLE Output", "CABLE Input")); }, false },
        { "the selector's input box", "Mic", "CABLE Input",
          [&] (Manager& m, DeviceFallback& f)
          {
              // The framework opens the loop and reports no error. Only restoreAfterFailedChange,
              // run afterwards, catches it.
              EXPECT_EQ (m.setAudioDeviceSetup (with (m, "CABLE Output", "CABLE Input"), true), "");
              return f.restoreAfterFailedChange();
          }, true },
        { "the selector's type box, onto a type that records from the cable by default", "Mic", "CABLE Input",
          [] (Manager& m, DeviceFallback& f)
          {
              m.closeAudioDevice();
              m.setCurrentAudioDeviceType ("Fake, recording from the cable by default", true);
              // Confirms that the loop came from the type's defaults and not from a name given
              // here.
              EXPECT_EQ (m.getAudioDeviceSetup().inputDeviceName, "CABLE Output");
              return f.restoreAfterFailedChange();
          }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Manager manager;
        // A state of the form createStateXml writes, so initialise opens exactly this case's
        // running input and output on Fake.
        juce::XmlElement saved ("DEVICESETUP");
        saved.setAttribute ("deviceType", "Fake");
        saved.setAttribute ("audioInputDeviceName", c.runningInput);
        saved.setAttribute ("audioOutputDeviceName", c.runningOutput);
        ASSERT_EQ (manager.initialise (1, 2, &saved, false), "");
        DeviceFallback fallback (manager);
        // Kept so that, for the dashboard cases, the test can check the running device was never
        // closed.
        auto* const running = manager.getCurrentAudioDevice();

        const auto outcome = c.change (manager, fallback);

        EXPECT_TRUE (outcome.loop);
        // describeLoop takes the input name first, then the output name.
        EXPECT_EQ (outcome.error, DeviceFallback::describeLoop ("CABLE Output", "CABLE Input"));
        EXPECT_TRUE (outcome.restored) << outcome.restoreError;
        // With an empty second argument, describeFallback gives only the line saying the previous
        // settings were restored, after a blank line.
        EXPECT_EQ (DeviceFallback::describeFallback (outcome, {}), utf8 ("\n\n前の設定に戻しました。"));

        EXPECT_EQ (DeviceFallback::shortfallOf (manager), DeviceFallback::Shortfall::none);
        EXPECT_EQ (manager.getCurrentAudioDeviceType(), "Fake");
        EXPECT_EQ (manager.getAudioDeviceSetup().inputDeviceName, c.runningInput);
        EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, c.runningOutput);
        EXPECT_EQ (chosen (manager, "audioInputDeviceName"), c.runningInput) << "what the next save writes";
        EXPECT_EQ (chosen (manager, "audioOutputDeviceName"), c.runningOutput);

        // The selector cases closed the running device when they opened the loop, so the pointer
        // is compared only where nothing reopened.
        if (! c.reopens)
        {
            EXPECT_EQ (manager.getCurrentAudioDevice(), running) << "refused before anything closed";
        }

        EXPECT_TRUE (fallback.restoreAfterFailedChange().error.isEmpty()) << "nothing more to do";
    }
}

TEST (DeviceFallback, ALoopWithNothingToGoBackToTakesTheTypesMicrophone)
{
    // Nothing ran before the selector opened the loop: it may not stay, nor stay named, or
    // restarting the last device would open it again.
    Manager manager;
    // Initialise, then close, so that nothing is running when the fallback is made and there is no
    // setup to restore.
    manager.initialise (1, 2, nullptr, false);
    manager.closeAudioDevice();
    DeviceFallback fallback (manager);

    auto setup = manager.getAudioDeviceSetup();
    setup.inputDeviceName = "CABLE Output";
    // The loop's input against Fake's default output, opened without error.
    ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), "");
    const auto outcome = fallback.restoreAfterFailedChange();

    EXPECT_TRUE (outcome.loop);
    // With nothing to restore, the fallback switches the input to the type's microphone instead
    // and reports that microphone's name.
    EXPECT_FALSE (outcome.restored);
    EXPECT_EQ (outcome.microphone, "Mic");
    EXPECT_EQ (DeviceFallback::describeFallback (outcome, {}), utf8 ("\n\n入力を「Mic」にしました。"));
    EXPECT_EQ (DeviceFallback::shortfallOf (manager), DeviceFallback::Shortfall::none);
    EXPECT_EQ (manager.getAudioDeviceSetup().inputDeviceName, "Mic");
    // The saved state names the microphone as well.
    EXPECT_EQ (chosen (manager, "audioInputDeviceName"), "Mic");
}

TEST (DeviceFallback, ASideTheUserLeftEmptyIsNoFailure)
{
    Manager manager;
    ASSERT_EQ (manager.initialise (1, 2, nullptr, false), "");
    DeviceFallback fallback (manager);

    auto setup = manager.getAudioDeviceSetup();
    // An empty input name asks for no input side, so the device opens with its output only.
    setup.inputDeviceName = {};
    ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), "");

    // A side that was not asked for does not count as short.
    EXPECT_EQ (DeviceFallback::shortfallOf (manager), DeviceFallback::Shortfall::none);
    const auto outcome = fallback.restoreAfterFailedChange();
    EXPECT_TRUE (outcome.error.isEmpty());
    // Nothing failed, so nothing is restored and the empty input stays.
    EXPECT_FALSE (outcome.restored);
    EXPECT_TRUE (manager.getAudioDeviceSetup().inputDeviceName.isEmpty());
}

TEST (DeviceFallback, ADeviceThatRanIsNotGivenUpWhenASideGoesQuietLater)
{
    Manager manager;
    ASSERT_EQ (manager.initialise (1, 2, nullptr, false), "");
    DeviceFallback fallback (manager);

    // No choice was made: the same devices, one of whose sides has gone quiet since.
    auto* device = dynamic_cast<stable_fakes::FakeDevice*> (manager.getCurrentAudioDevice());
    // Fake's devices are stable_fakes::FakeDevice, so the cast succeeds for the device that
    // initialise opened.
    ASSERT_NE (device, nullptr);
    // Clearing the requested outputs makes shortfallOf report the output side without any change
    // of setup.
    device->requestedOutputs.clear();
    ASSERT_EQ (DeviceFallback::shortfallOf (manager), DeviceFallback::Shortfall::output);

    // The setup running is still the one the fallback was made with, so restoreAfterFailedChange
    // reports nothing and closes nothing.
    const auto outcome = fallback.restoreAfterFailedChange();
    EXPECT_TRUE (outcome.error.isEmpty());
    EXPECT_FALSE (outcome.restored);
    EXPECT_EQ (manager.getCurrentAudioDevice(), device) << "left open";
}

struct DeviceFallbackOnTheAudioPage : MainComponentRig {};

TEST_F (DeviceFallbackOnTheAudioPage, AOneSidedTypeIsToldAndTheSimulatedDevicesComeBack)
{
    auto& rig = *this;
    // Asking for the types makes the manager create its own types now; addAudioDeviceType then
    // appends "Fake" after them.
    rig.engine.deviceManager.getAvailableDeviceTypes();   // the program's own come first
    // This "Fake" type has the one-sided entry as its default output.
    rig.engine.deviceManager.addAudioDeviceType (std::make_unique<FakeAlsaType> ("Fake", oneSided));
    rig.openSimulated();
    // noteRunning records the simulated setup as what ran, so the fallback has something to come
    // back to.
    rig.main->deviceFallback.noteRunning();

    // What the selector's type box does.
    rig.engine.deviceManager.setCurrentAudioDeviceType ("Fake", true);
    // The change comes back through the device manager's change message.
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the change listener has run";

    // Once the change listener has run, the message box is the top modal component.
    auto* box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (box, nullptr);
    // The box gives the reason and names the entry that could not open, then says the previous
    // settings came back.
    EXPECT_TRUE (box->getDescription().contains (utf8 ("このデバイスでは開始できませんでした:\n出力デバイスが開いていません\n\n"
                                                       "「Open Sound System」は開けなかったため、前の設定に戻しました。")))
        << box->getDescription();

    // Back on the shared platform type, playing into the simulated cable's input.
    EXPECT_EQ (rig.engine.deviceManager.getCurrentAudioDeviceType(), PlatformAudio::sharedTypeName);
    EXPECT_EQ (rig.engine.deviceManager.getAudioDeviceSetup().outputDeviceName, SimulatedAudio::cableInputName);
    EXPECT_TRUE (rig.engine.carriesVoice());
    EXPECT_EQ (chosen (rig.engine.deviceManager, "deviceType"), PlatformAudio::sharedTypeName);
    rig.main->updateStatus();
    // The status no longer shows the stopped text.
    EXPECT_NE (rig.main->statusBar.stateText, utf8 ("停止中"));
}
