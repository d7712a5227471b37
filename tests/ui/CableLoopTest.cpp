// The cable's own output as the microphone while the program plays into the cable: refused on
// the dashboard and on the audio page, in every mode, while the cable's output stays an input
// like any other beside another output.

#include "SimulatedMainFixture.h"

#include "ScanTestSupport.h"

#include "engine/StableDeviceManager.h"
#include "ui/CableDevices.h"

using namespace ui_testing;

namespace
{
// The microphone's tone before a change and the one it speaks while cableTones measures.
constexpr double voiceHz = 440.0, laterVoiceHz = 1000.0;
constexpr int boxTimeoutMs = 5000;

// Starts the simulated microphone on voiceHz and records the cable's render side.
struct CableLoop : public SimulatedMain
{
    CableLoop() { SimulatedAudio::setSineSignal (voiceHz); }

    /** The item of a box with that text, picked as the user does. */
    static void pick (juce::ComboBox& box, const juce::String& text)
    {
        // Selects by text with synchronous notification, so the box's handler has run when pick
        // returns. A missing text counts as a test failure.
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
            {
                box.setSelectedId (box.getItemId (i), juce::sendNotificationSync);
                return;
            }

        ADD_FAILURE() << "no item " << text;
    }

    /** The box of the audio page's selector that lists a device. */
    juce::ComboBox* selectorBoxListing (const juce::String& device)
    {
        // The selector is only built once the audio page shows on the desktop, so it is polled.
        showOnDesktop (*main);
        main->showPage (MainComponent::audioPage);
        juce::ComboBox* found = nullptr;

        // Any box listing the device counts; the last match found in the walk wins.
        pumpUntil (boxTimeoutMs, [&]
        {
            if (main->deviceSelector != nullptr)
                for (auto* box : descendantsOf<juce::ComboBox> (*main->deviceSelector))
                    for (int i = 0; i < box->getNumItems(); ++i)
                        if (box->getItemText (i) == device)
                            found = box;

            return found != nullptr;
        });

        return found;
    }

    /** The message boxes shown, once the first of them is there. */
    std::vector<ShownBox> boxesShown()
    {
        // Waits up to five seconds for a modal to appear, then takes every recorded box. The
        // vector is empty if none came in time.
        pumpUntil (boxTimeoutMs, [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; });
        return takeMessageBoxes();
    }

    /** How loud each tone is on the cable over the last 0.2 s of half a second, the microphone
        speaking the later one.
    */
    std::pair<double, double> cableTones()
    {
        // Clears the recording, switches the microphone to laterVoiceHz and advances half a
        // second. Both tones are then measured over the last 9600 samples, which is 0.2 s at 48000
        // Hz.
        cable.clear();
        SimulatedAudio::setSineSignal (laterVoiceHz);
        SimulatedAudio::advance (0.5);

        // Fewer samples means the cable did not play for the whole half second.
        if (cable.left.size() < 9600)
            ADD_FAILURE() << "the cable played " << cable.left.size() << " samples";

        return { toneLevel (cable.left, 9600, voiceHz, 48000.0), toneLevel (cable.left, 9600, laterVoiceHz, 48000.0) };
    }

    // Asserts a playing device with these input and output names. The dashboard's boxes must show
    // the same names, and any saved state must name the same input.
    void expectRuns (const juce::String& input, const juce::String& output)
    {
        auto* device = engine->deviceManager.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_TRUE (device->isPlaying());
        EXPECT_EQ (engine->deviceManager.getAudioDeviceSetup().inputDeviceName, input);
        EXPECT_EQ (engine->deviceManager.getAudioDeviceSetup().outputDeviceName, output);
        EXPECT_EQ (main->inputDeviceBox.getText(), input);
        EXPECT_EQ (main->outputDeviceBox.getText(), output);

        // What the next save writes; nothing when no choice was ever made.
        if (const auto chosen = engine->deviceManager.createStateXml())
        {
            EXPECT_EQ (chosen->getStringAttribute ("audioInputDeviceName"), input);
        }
    }

    /** Taken by the cable's render side whenever it starts. */
    Recorder cable { SimulatedAudio::cableInputName };
};
}

TEST_F (CableLoop, TheCablesOutputAsTheInputIsRefusedOnEveryPathAndTheMicrophoneComesBack)
{
    struct Case
    {
        const char* name;
        juce::String type;
        std::function<void (CableLoop&)> change;
        bool opensNothing;   // refused before anything closes
    };

    // Chooses the cable's output in the dashboard's input box.
    const auto onDashboard = [] (CableLoop& t) { pick (t.main->inputDeviceBox, SimulatedAudio::cableOutputName); };
    // Finds the selector box that lists the cable's output and chooses it there.
    const auto onAudioPage = [] (CableLoop& t)
    {
        auto* box = t.selectorBoxListing (SimulatedAudio::cableOutputName);
        ASSERT_NE (box, nullptr);
        pick (*box, SimulatedAudio::cableOutputName);
    };

    // Each path is tried in the shared type and in stable mode. Only the dashboard refuses before
    // anything closes.
    const Case cases[] {
        { "the dashboard's input box", PlatformAudio::sharedTypeName, onDashboard, true },
        { "the dashboard's input box in stable mode", stableTypeName, onDashboard, true },
        { "the audio page's input box", PlatformAudio::sharedTypeName, onAudioPage, false },
        { "the audio page's input box in stable mode", stableTypeName, onAudioPage, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SimulatedAudio::setSineSignal (voiceHz);
        // Each case gets a fresh main component and engine, released at the end of the loop.
        create();
        openMainDevice (c.type);
        // The start count is taken first, to tell whether the refused choice restarted the device.
        const auto starts = engine->deviceStartCount.load();

        c.change (*this);
        const auto boxes = boxesShown();

        // One warning that names the loop and says the previous setup came back.
        EXPECT_EQ (boxes.size(), 1u);

        for (const auto& box : boxes)
        {
            EXPECT_EQ (box.message, utf8 ("このデバイスでは開始できませんでした:\n")
                                        + DeviceFallback::describeLoop (SimulatedAudio::cableOutputName,
                                                                        SimulatedAudio::cableInputName)
                                        + utf8 ("\n\n前の設定に戻しました。"));
            EXPECT_EQ (box.icon, juce::MessageBoxIconType::WarningIcon);
        }
        // The device type is kept, and the microphone with the cable's input runs again.
        EXPECT_EQ (engine->deviceManager.getCurrentAudioDeviceType(), c.type);
        expectRuns (SimulatedAudio::microphoneName, SimulatedAudio::cableInputName);

        if (c.opensNothing)
        {
            EXPECT_EQ (engine->deviceStartCount.load(), starts) << "the voice ran on without a gap";
        }

        // After the fallback, the cable carries only the microphone's later tone and nothing of
        // the earlier one.
        const auto [earlier, later] = cableTones();
        EXPECT_GT (later, 0.3) << "the cable carries the microphone";
        EXPECT_LT (earlier, 0.01) << "and nothing of what it played before";

        // The main component is released before the engine it uses.
        main = nullptr;
        engine = nullptr;
    }
}

TEST_F (CableLoop, PlayingIntoTheCableWhileItsOutputRecordsIsRefused)
{
    create();
    openMainDevice();

    // The cable's output records beside the headphones: no loop, nothing to tell.
    pick (main->outputDeviceBox, SimulatedAudio::headphonesName);
    // The cable's output recording while the program plays to headphones is no loop, so nothing is
    // told.
    pick (main->inputDeviceBox, SimulatedAudio::cableOutputName);
    EXPECT_TRUE (takeMessageBoxes().empty());
    expectRuns (SimulatedAudio::cableOutputName, SimulatedAudio::headphonesName);
    // Counted here, so the refused output change can be shown not to restart the device.
    const auto starts = engine->deviceStartCount.load();

    // Making the cable's input the output would close the loop, so the choice is refused and the
    // headphones stay.
    pick (main->outputDeviceBox, SimulatedAudio::cableInputName);
    const auto boxes = boxesShown();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_TRUE (boxes[0].message.contains (DeviceFallback::describeLoop (SimulatedAudio::cableOutputName,
                                                                          SimulatedAudio::cableInputName)))
        << boxes[0].message;
    expectRuns (SimulatedAudio::cableOutputName, SimulatedAudio::headphonesName);
    EXPECT_EQ (engine->deviceStartCount.load(), starts);
}

// makeLoop is true only for the cable's output as input with the cable's input as output. Names
// compare without regard to case; swapped sides or an empty name on either side is no loop.
TEST (CableDevices, TheLoopIsTheCablesOutputRecordingWhatTheProgramPlaysIntoTheCable)
{
    struct Case { const char* input; const char* output; bool loop; };
    const Case cases[] {
        { "CABLE Output (VB-Audio Virtual Cable)", "CABLE Input (VB-Audio Virtual Cable)", true },
        { "cable output (vb-audio virtual cable)", "CABLE INPUT (VB-Audio Virtual Cable)", true },
        { "CABLE Output (VB-Audio Virtual Cable)", "Speakers (Realtek High Definition Audio)", false },
        { "Microphone (USB Audio)", "CABLE Input (VB-Audio Virtual Cable)", false },
        { "CABLE Input (VB-Audio Virtual Cable)", "CABLE Output (VB-Audio Virtual Cable)", false },
        { "", "CABLE Input (VB-Audio Virtual Cable)", false },
        { "CABLE Output (VB-Audio Virtual Cable)", "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CableDevices::makeLoop (c.input, c.output), c.loop) << c.input << " -> " << c.output;
}
