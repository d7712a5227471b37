// The dashboard: gain texts and entry, the buffer-size list, the FFT sizes, the layout, and the
// device boxes, gains and switches driving the engine on the simulated devices.

#include "MainComponentRig.h"

#include "settings/AppSettings.h"
#include "support/TestSupport.h"
#include "look/Utf8.h"

using namespace ui_testing;
using testing_support::pumpPostedMessages;
using testing_support::pumpUntil;

namespace
{
using R = juce::Rectangle<int>;

struct DashboardPage : public MainComponentRig {};

// Collects the box's item texts in index order, so a test can compare the whole list, order
// included, with one StringArray equality; a box with no items gives an empty array.
juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;

    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));

    return texts;
}

/** The audio page selector's box that offers the item id (a rate or a buffer size). */
juce::ComboBox* selectorBoxOffering (juce::Component& parent, int id)
{
    // Searches depth first and checks each child before descending into it, so the first ComboBox
    // in child order that has the id wins; nullptr means no such box exists yet, which the caller
    // polls on until the selector has built its boxes.
    for (auto* child : parent.getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (child); box != nullptr && box->indexOfItemId (id) >= 0)
            return box;

        if (auto* found = selectorBoxOffering (*child, id))
            return found;
    }

    return nullptr;
}

/** The peak of the first channel of everything the cable plays while the virtual clock runs. */
struct CableMeter
{
    // Taps what the simulated cable receives; the lambda captures this, so the meter must stay
    // alive for as long as the virtual clock runs.
    CableMeter()
    {
        SimulatedAudio::setOutputTap (SimulatedAudio::cableInputName, [this] (const float* const* ch, int n, int samples)
        {
            // Only the first channel is read; a block with no channels or a null first channel
            // leaves the peak as it was.
            if (n > 0 && ch[0] != nullptr)
                for (int i = 0; i < samples; ++i)
                    peak = juce::jmax (peak, std::abs (ch[0][i]));
        });
    }

    // Returns the largest absolute sample on the first channel during the given stretch of virtual
    // time; a 0.5 amplitude sine at unity gain reads about 0.5.
    float measure (double seconds)
    {
        SimulatedAudio::advance (0.1);  // the gain's first block and the chain settle
        // Resetting after the settling advance keeps the transient of a gain change out of the
        // reading.
        peak = 0.0f;
        SimulatedAudio::advance (seconds);
        return peak;
    }

    float peak = 0.0f;
};
}

// Rounds to one decimal and signs only nonzero results: 0.05 becomes +0.1, 6.26 becomes +6.3, and
// -0.04 rounds to zero, which shows as "0.0 dB" with no minus sign.
TEST (DashboardGainText, FormatsOneDecimalWithItsSign)
{
    const std::pair<double, const char*> cases[] {
        { 0.0, "0.0 dB" }, { 0.04, "0.0 dB" }, { -0.04, "0.0 dB" }, { 0.05, "+0.1 dB" }, { 3.0, "+3.0 dB" },
        { -12.0, "-12.0 dB" }, { 24.0, "+24.0 dB" }, { -24.0, "-24.0 dB" }, { 6.26, "+6.3 dB" }, { -3.5, "-3.5 dB" }
    };

    for (const auto& [db, text] : cases)
        EXPECT_EQ (formatGainDb (db), text) << db;
}

// Each typed text goes through the label, and both the label and the engine must show the result;
// out of range values clamp to the ±24 dB limits (30 gives +24.0), and a lone sign or point reads
// as zero.
TEST_F (DashboardPage, GainEntryMeansWhatWasTyped)
{
    // The label starts at +3.0 dB each time; a refused entry keeps it.
    const std::pair<const char*, const char*> cases[] {
        { "+6", "+6.0 dB" },        { "-3.5", "-3.5 dB" },      { "12 dB", "+12.0 dB" },
        { "30", "+24.0 dB" },       { "-30", "-24.0 dB" },      { "-", "0.0 dB" },
        { ".", "0.0 dB" },          { "abc", "+3.0 dB" },       { "", "+3.0 dB" },
        // What a Japanese input method types.
        { "\xe2\x88\x92" "6", "-6.0 dB" },                                   // U+2212 minus sign
        { "\xef\xbc\x8d\xef\xbc\x96", "-6.0 dB" },                           // full-width "－６"
        { "\xef\xbc\x8b\xef\xbc\x91\xef\xbc\x92\xef\xbc\x8e\xef\xbc\x95", "+12.5 dB" },  // "＋１２．５"
        { "\xef\xbc\x96 dB", "+6.0 dB" },                                    // "６ dB"
        // The minus key in hiragana mode gives the long vowel mark: "ー６" is -6.
        { "\xe3\x83\xbc\xef\xbc\x96", "-6.0 dB" },                           // "ー６"
        { "\xef\xbd\xb0" "6", "-6.0 dB" },                                   // U+FF70 half-width "ｰ"
        { "\xe2\x80\x90" "6", "-6.0 dB" },     { "\xe2\x80\x91" "6", "-6.0 dB" },   // U+2010, U+2011
        { "\xe2\x80\x92" "6", "-6.0 dB" },     { "\xe2\x80\x93" "6", "-6.0 dB" },   // U+2012, U+2013
        { "\xe2\x80\x94" "6", "-6.0 dB" },     { "\xe2\x80\x95" "6", "-6.0 dB" },   // U+2014, U+2015
        { "\xef\xb9\xa3" "6", "-6.0 dB" },                                   // U+FE63 small hyphen-minus
        // Two signs are no number, not 0.0 dB.
        { "+-6", "+3.0 dB" },       { "--6", "+3.0 dB" },       { "-+6", "+3.0 dB" },
        { "\xe3\x83\xbc-6", "+3.0 dB" },                                     // "ー-6"
        // Digits split by anything but one point, or a sign after a digit: refused.
        { "1,5", "+3.0 dB" },       { "1 5", "+3.0 dB" },       { "1e-3", "+3.0 dB" },
        { "6-", "+3.0 dB" },        { "1.5.2", "+3.0 dB" },     { "\xef\xbc\x91\xef\xbc\x8c\xef\xbc\x95", "+3.0 dB" },  // "１，５"
        { "1.5", "+1.5 dB" },       { "- 6", "-6.0 dB" },
    };

    for (const auto& [typed, shown] : cases)
    {
        SCOPED_TRACE (utf8 (typed));
        // Setting the slider back to +3.0 before each entry makes a refused entry recognisable,
        // because the label then keeps "+3.0 dB".
        main->inputGainSlider.setValue (3.0, juce::sendNotificationSync);
        main->inputGainValue.setText (utf8 (typed), juce::sendNotificationSync);

        EXPECT_EQ (main->inputGainValue.getText(), shown);
        // Formatting the engine's value with the same function shows the engine received the
        // number the label shows, not only that the text changed.
        EXPECT_EQ (formatGainDb (engine.inputGainDb), shown);
    }
}

// A gain change or a new spectrum source restarts the save countdown at saveDelayTicks; a gain
// change also marks the preset for a check; mute and the all-off switch leave the countdown alone.
TEST_F (DashboardPage, GainsAndSourceStartTheSaveCountdownButMuteAndAllOffDoNot)
{
    main->outputGainSlider.setValue (-6.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (engine.outputGainDb, -6.0f);
    EXPECT_EQ (main->outputGainValue.getText(), "-6.0 dB");
    EXPECT_TRUE (main->presetCheckPending);
    EXPECT_EQ (main->settingsSaveCountdown, MainComponent::saveDelayTicks);

    // The countdown is zeroed before each step, so a restart to saveDelayTicks can only come from
    // that step.
    main->settingsSaveCountdown = 0;
    main->spectrumOutputButton.triggerClick();
    // triggerClick delivers the click through the message queue, so the test pumps for up to five
    // seconds until the engine's source reads 1; the input button then has to be off, so the two
    // buttons act as a pair.
    EXPECT_TRUE (pumpUntil (5000, [&] { return engine.spectrumSource.load() == 1; })) << "the click comes as a message";
    EXPECT_FALSE (main->spectrumInputButton.getToggleState());
    EXPECT_EQ (main->settingsSaveCountdown, MainComponent::saveDelayTicks);

    main->settingsSaveCountdown = 0;
    main->muteSwitch.setToggleState (true, juce::sendNotificationSync);
    main->bypassAllSwitch.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (engine.mute);
    EXPECT_TRUE (engine.bypassAll);
    EXPECT_EQ (main->settingsSaveCountdown, 0);

    // A preset being applied does not mark the preset as changed.
    main->presetCheckPending = false;
    // While applyingPreset is set, a gain change must not set presetCheckPending; the flag, mute
    // and all-off are restored afterwards so later steps see the usual state.
    main->applyingPreset = true;
    main->inputGainSlider.setValue (2.0, juce::sendNotificationSync);
    EXPECT_FALSE (main->presetCheckPending);
    main->applyingPreset = false;
    engine.mute = false;
    engine.bypassAll = false;
}

TEST_F (DashboardPage, FftSizesSetTheSpectrumsOrderAndTheSettings)
{
    // Each item id equals the FFT order, so id 10 is the "1024" item; the spectrum then has
    // 2^order / 2 + 1 levels and an FFT buffer of 2 << order floats.
    struct Case { int id; int order; int bins; };
    // Order 10 gives 1024 / 2 + 1 = 513 bins and a 2048 float buffer; the list ends on 11, the
    // default, so the dashboard is left at its starting size.
    const Case cases[] { { 10, 10, 513 }, { 12, 12, 2049 }, { 11, 11, 1025 } };

    // The ids below only mean something once the items are known to be these three sizes, so this
    // check stops the test if they differ.
    ASSERT_EQ (itemTexts (main->fftSizeBox), juce::StringArray ("1024", "2048", "4096"));
    EXPECT_EQ (main->fftSizeBox.getSelectedId(), 11);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        main->settingsSaveCountdown = 0;
        main->fftSizeBox.setSelectedId (c.id, juce::sendNotificationSync);
        EXPECT_EQ (main->spectrum.fftOrder, c.order);
        EXPECT_EQ ((int) main->spectrum.levels.size(), c.bins);
        EXPECT_EQ ((int) main->spectrum.fftData.size(), 2 << c.order);
        EXPECT_EQ (main->settingsSaveCountdown, MainComponent::saveDelayTicks);

        AppSettings written;
        // storeSettings writes the order of the current selection into the settings.
        main->storeSettings (written);
        EXPECT_EQ (written.fftOrder, c.order);
    }

    // The settings restore the size through the box, which the spectrum follows.
    AppSettings read;
    read.fftOrder = 12;
    // applySettings sets the box, and the spectrum follows the box, so both the selected id and
    // the spectrum's order become 12.
    main->applySettings (&read);
    EXPECT_EQ (main->fftSizeBox.getSelectedId(), 12);
    EXPECT_EQ (main->spectrum.fftOrder, 12);
}

//==============================================================================
TEST_F (DashboardPage, LayoutAtTheDefaultSize)
{
    // At the default window size the dashboard page is 972 x 676; every bound below is in page
    // coordinates.
    auto& page = main->pages[MainComponent::dashboardPage];
    ASSERT_EQ (page.getBounds().getWidth(), 972);
    ASSERT_EQ (page.getBounds().getHeight(), 676);

    // Devices, bottom, chain, then the middle row: input meter, output meter, spectrum.
    const juce::Array<R> cards { R (0, 0, 972, 58), R (0, 586, 972, 90), R (0, 406, 972, 166),
                                 R (0, 72, 148, 320), R (804, 72, 168, 320), R (162, 72, 628, 320) };
    // The rows leave 14 px gaps: the devices card ends at 58 and the middle row starts at 72; the
    // middle row ends at 392 and the chain card starts at 406; the chain card ends at 572 and the
    // bottom card starts at 586, ending at 676, the page height; across the middle row 148 + 14 +
    // 628 + 14 + 168 = 972.
    EXPECT_EQ (page.panels, cards);

    EXPECT_EQ (main->inputIconArea, R (19, 18, 22, 22));
    // The two device boxes split the devices card around the divider at x 486, half of 972; they
    // get 324 and 323 px.
    EXPECT_EQ (main->inputDeviceBox.getBounds(), R (146, 12, 324, 34));
    EXPECT_EQ (main->outputIconArea, R (504, 18, 22, 22));
    EXPECT_EQ (main->outputDeviceBox.getBounds(), R (631, 12, 323, 34));

    // Each widget of the middle row is inset 14 px from its card: the input card is 148 wide, so
    // its meter is 148 - 28 = 120; the spectrum card starts at 162, so the spectrum starts at 176
    // and is 628 - 28 = 600 wide.
    EXPECT_EQ (main->inputMeter.getBounds(), R (14, 112, 120, 270));
    EXPECT_EQ (main->outputMeter.getBounds(), R (818, 112, 140, 270));
    EXPECT_EQ (main->spectrumInputButton.getBounds(), R (214, 82, 124, 32));
    EXPECT_EQ (main->spectrumOutputButton.getBounds(), R (338, 82, 124, 32));
    EXPECT_EQ (main->fftSizeBox.getBounds(), R (684, 82, 92, 32));
    EXPECT_EQ (main->spectrum.getBounds(), R (176, 120, 600, 262));

    // The chain row's buttons are laid out from the right: add effect ends at 956, 16 px in from
    // the page's edge; an 18 px gap separates it from dry, and 6 px gaps separate dry, loop,
    // record and the trial status in turn.
    EXPECT_EQ (main->addEffectButton.getBounds(), R (784, 418, 172, 32));
    EXPECT_EQ (main->dryButton.getBounds(), R (666, 418, 100, 32));
    EXPECT_EQ (main->loopButton.getBounds(), R (542, 418, 118, 32));
    EXPECT_EQ (main->recordButton.getBounds(), R (436, 418, 100, 32));
    EXPECT_EQ (main->trialStatusLabel.getBounds(), R (320, 416, 110, 36));
    // The card strip is 94 px tall inside a viewport of 104 px.
    EXPECT_EQ (main->cardViewport.getBounds(), R (16, 458, 940, 104));
    EXPECT_EQ (main->cardStrip.getBounds(), R (0, 0, 940, 94));

    EXPECT_EQ (main->inputGainValue.getBounds(), R (105, 599, 86, 28));
    EXPECT_EQ (main->inputGainSlider.getBounds(), R (18, 634, 173, 26));
    EXPECT_EQ (main->outputGainSlider.getBounds(), R (216, 634, 173, 26));
    EXPECT_EQ (main->bufferSizeBox.getBounds(), R (414, 630, 188, 30));
    EXPECT_EQ (main->monitorSwitch.getBounds(), R (627, 630, 60, 30));
    EXPECT_EQ (main->muteSwitch.getBounds(), R (742, 630, 60, 30));
    EXPECT_EQ (main->bypassAllSwitch.getBounds(), R (850, 630, 60, 30));

    // Each divider is 1 px wide: one between the device boxes and five between the bottom row's
    // six controls.
    const juce::Array<R> dividers { R (486, 14, 1, 30), R (203, 602, 1, 58), R (401, 602, 1, 58),
                                    R (614, 602, 1, 58), R (729, 602, 1, 58), R (837, 602, 1, 58) };
    EXPECT_EQ (main->dashboardDividers, dividers);
}

// The window's frame takes 268 x 124 px around the page. Against the default layout the middle row
// loses 80 px of height and the spectrum card loses 160 px of width, while the meter cards keep
// theirs.
TEST_F (DashboardPage, LayoutAtTheSmallestWindow)
{
    // The main window's smallest size, 1080 x 720, leaves the page 812 x 596.
    main->setSize (1080, 720);
    auto& page = main->pages[MainComponent::dashboardPage];
    ASSERT_EQ (page.getWidth(), 812);
    ASSERT_EQ (page.getHeight(), 596);

    const juce::Array<R> cards { R (0, 0, 812, 58), R (0, 506, 812, 90), R (0, 326, 812, 166),
                                 R (0, 72, 148, 240), R (644, 72, 168, 240), R (162, 72, 468, 240) };
    EXPECT_EQ (page.panels, cards);

    // The input device box loses 80 px, half of the 160 px the page lost in width.
    EXPECT_EQ (main->inputDeviceBox.getBounds(), R (146, 12, 244, 34));
    EXPECT_EQ (main->spectrum.getBounds(), R (176, 120, 440, 182));
    // Less room beside the heading: the trial's status gets the narrow width.
    EXPECT_EQ (main->recordButton.getBounds(), R (276, 338, 100, 32));
    // The heading ends at 206, the status then takes 64 px up to 270, and the record button starts
    // 6 px later at 276.
    EXPECT_EQ (main->trialStatusLabel.getBounds(), R (206, 336, 64, 36));
    EXPECT_EQ (main->chainHeading.getBounds(), R (16, 336, 190, 36));
    // The all-off column keeps the width of its label, taken from the others.
    EXPECT_EQ (main->bufferSizeBox.getBounds(), R (344, 550, 144, 30));
    EXPECT_EQ (main->bypassAllSwitch.getBounds(), R (695, 550, 60, 30));
}

// For every size down to zero there are still six cards. Each card lies inside the page or is
// empty, no two cards overlap, and no child gets a negative size. The page is also painted at each
// size, so its drawing code meets the emptied pieces.
TEST_F (DashboardPage, TooSmallAPageEmptiesPiecesInsteadOfOverlapping)
{
    for (auto size : { juce::Point<int> (400, 300), juce::Point<int> (300, 120), juce::Point<int> (10, 10), juce::Point<int> (0, 0) })
    {
        SCOPED_TRACE (size.toString());
        main->pages[MainComponent::dashboardPage].setSize (size.x, size.y);
        const auto& cards = main->pages[MainComponent::dashboardPage].panels;
        ASSERT_EQ (cards.size(), 6);

        for (int i = 0; i < cards.size(); ++i)
        {
            // An emptied card may lie anywhere; only a card with area has to fit inside the page.
            EXPECT_TRUE (main->pages[MainComponent::dashboardPage].getLocalBounds().contains (cards[i]) || cards[i].isEmpty()) << i;

            for (int j = i + 1; j < cards.size(); ++j)
                EXPECT_FALSE (cards[i].intersects (cards[j])) << i << " " << j;
        }

        for (auto* child : main->pages[MainComponent::dashboardPage].getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }

        paintComponent (main->pages[MainComponent::dashboardPage], Palette::window);
    }
}

//==============================================================================
TEST_F (DashboardPage, BufferSizeListOfTheOpenDevice)
{
    // The sizes the simulated devices offer, the size and rate that are opened, and the items the
    // box must then list; each item's id is its sample count.
    struct Case
    {
        juce::Array<int> offered;
        int current;
        double rate;
        juce::StringArray items;
    };

    const auto ms = [] (const char* text) { return utf8 (text); };
    // The milliseconds are the size divided by the rate, to one decimal: 256 / 48000 is 5.3 ms,
    // and at 44100 a 1024-sample buffer is 23.2 ms. 4096 and 3000 are offered but not listed, so
    // sizes above 2048 are dropped; in the second case the current 480 is slotted in between 256
    // and 1024.
    const Case cases[] {
        { { 128, 256, 480, 1024, 2048, 4096 }, 256, 48000.0,
          { ms ("128 サンプル (約 2.7 ms)"), ms ("256 サンプル (約 5.3 ms)"), ms ("480 サンプル (約 10.0 ms)"),
            ms ("1024 サンプル (約 21.3 ms)"), ms ("2048 サンプル (約 42.7 ms)") } },
        // The current size joins the list, in order.
        { { 1024, 256, 3000 }, 480, 44100.0,
          { ms ("256 サンプル (約 5.8 ms)"), ms ("480 サンプル (約 10.9 ms)"), ms ("1024 サンプル (約 23.2 ms)") } },
        // Every offered size is too large: the current one is the only item.
        { { 4096, 8192 }, 480, 48000.0, { ms ("480 サンプル (約 10.0 ms)") } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.current);
        // Both simulated devices get the same list, so the result does not depend on which side of
        // the open device supplies it.
        SimulatedAudio::setBufferSizes (SimulatedAudio::cableInputName, c.offered);
        SimulatedAudio::setBufferSizes (SimulatedAudio::microphoneName, c.offered);
        // Each case starts from a closed device, so the opened size and rate are exactly those of
        // the case.
        engine.deviceManager.closeAudioDevice();
        openSimulated ("Windows Audio", c.current, c.rate);

        EXPECT_EQ (itemTexts (main->bufferSizeBox), c.items);
        EXPECT_EQ (main->bufferSizeBox.getSelectedId(), c.current);
    }

    // Without a device the box is empty.
    engine.deviceManager.closeAudioDevice();
    // The dashboard is refreshed by hand after the close, and it must then show the no-device text
    // with no items.
    main->updateStatus();
    EXPECT_EQ (main->bufferSizeBox.getNumItems(), 0);
    EXPECT_EQ (main->bufferSizeBox.getTextWhenNothingSelected(), utf8 ("（デバイス未選択）"));
}

TEST_F (DashboardPage, BufferSizeBoxReopensTheDeviceOnlyForAnotherSize)
{
    openSimulated();
    // deviceStartCount counts device starts, so an unchanged count means the device was not
    // reopened.
    const auto starts = engine.deviceStartCount.load();
    main->settingsSaveCountdown = 0;

    // 480 is the size already running, so picking it neither reopens the device nor starts the
    // save countdown.
    main->bufferSizeBox.setSelectedId (480, juce::sendNotificationSync);
    EXPECT_EQ (engine.deviceStartCount.load(), starts);
    EXPECT_EQ (main->settingsSaveCountdown, 0);

    main->bufferSizeBox.setSelectedId (1024, juce::sendNotificationSync);
    ASSERT_NE (engine.deviceManager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (engine.deviceManager.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 1024);
    EXPECT_GT (engine.deviceStartCount.load(), starts);
    EXPECT_EQ (main->settingsSaveCountdown, MainComponent::saveDelayTicks);
}

TEST_F (DashboardPage, DeviceBoxesListTheTypesDevicesAndSwitchDevices)
{
    openSimulated();
    auto* type = engine.deviceManager.getCurrentDeviceTypeObject();
    ASSERT_NE (type, nullptr);
    // The box items are the current device type's names, the inputs for the input box and the
    // outputs for the output box.
    EXPECT_EQ (itemTexts (main->inputDeviceBox), type->getDeviceNames (true));
    EXPECT_EQ (itemTexts (main->outputDeviceBox), type->getDeviceNames (false));
    EXPECT_EQ (main->outputDeviceBox.getText(), SimulatedAudio::cableInputName);
    EXPECT_EQ (main->inputDeviceBox.getText(), SimulatedAudio::microphoneName);

    // The device that is open already: nothing happens.
    const auto starts = engine.deviceStartCount.load();
    main->settingsSaveCountdown = 0;
    // Setting the text without a notification and then calling switchDevice directly runs the same
    // step a box change runs, without the box reporting a change.
    main->outputDeviceBox.setText (SimulatedAudio::cableInputName, juce::dontSendNotification);
    main->switchDevice (false);
    EXPECT_EQ (engine.deviceStartCount.load(), starts);
    EXPECT_EQ (main->settingsSaveCountdown, 0);

    // Another output reopens the device with it.
    const auto headphones = itemTexts (main->outputDeviceBox).indexOf (SimulatedAudio::headphonesName) + 1;
    main->outputDeviceBox.setSelectedId (headphones, juce::sendNotificationSync);
    ASSERT_NE (engine.deviceManager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (engine.deviceManager.getAudioDeviceSetup().outputDeviceName, SimulatedAudio::headphonesName);
    EXPECT_GT (engine.deviceStartCount.load(), starts);
    EXPECT_EQ (main->settingsSaveCountdown, MainComponent::saveDelayTicks);
    // Once the output is something other than the cable, the status bar warns about it.
    EXPECT_EQ (main->statusBar.warningText, utf8 ("⚠ 出力先が CABLE Input ではありません"));
}

TEST_F (DashboardPage, SwitchingToTheDeviceTheSetupNamesReopensItWhenNothingIsOpen)
{
    openSimulated();

    // What a device that went away leaves behind, and closing the device: the setup still
    // names the cable, but nothing is open. The box shows the cable, so picking it in the box
    // is no change; what a box change calls must still open it.
    engine.deviceManager.closeAudioDevice();
    main->updateStatus();
    ASSERT_EQ (engine.deviceManager.getAudioDeviceSetup().outputDeviceName, SimulatedAudio::cableInputName);
    EXPECT_EQ (main->statusBar.stateText, utf8 ("停止中"));

    // Picking the cable again opens it.
    main->outputDeviceBox.setText (SimulatedAudio::cableInputName, juce::dontSendNotification);
    // switchDevice opens the named device even though the setup already names it, because nothing
    // is open.
    main->switchDevice (false);
    ASSERT_NE (engine.deviceManager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (engine.deviceManager.getCurrentAudioDevice()->getName(), SimulatedAudio::cableInputName);
    EXPECT_NE (main->statusBar.stateText, utf8 ("停止中"));
    // The successful reopen also starts the save countdown.
    EXPECT_EQ (main->settingsSaveCountdown, MainComponent::saveDelayTicks);

    // So does the microphone, through its own box.
    engine.deviceManager.closeAudioDevice();
    main->inputDeviceBox.setText (SimulatedAudio::microphoneName, juce::dontSendNotification);
    main->switchDevice (true);
    EXPECT_NE (engine.deviceManager.getCurrentAudioDevice(), nullptr);
}

// Each case makes one change fail in the simulation. Afterwards the previous microphone, cable,
// 480 samples and 48 kHz must be running again, the dashboard must show them, and a message box
// must say what happened.
TEST_F (DashboardPage, AFailedChangeIsToldAndTheDevicesThatRanComeBack)
{
    // The dashboard's boxes, and the audio page's selector, which changes the device manager
    // itself and is caught by the change listener.
    struct Case
    {
        const char* name;
        // A reference to one of the simulation's device names, whose open is made to fail; a case
        // also gives a failing size or rate, or neither.
        const juce::String& failing;
        int failingSize;
        double failingRate;
        std::function<void (DashboardPage&)> change;
        const char* told;
    };

    const auto pickInBox = [] (juce::ComboBox& box, int id) { box.setSelectedId (id, juce::sendNotificationSync); };
    // The selector only builds its boxes while the window is on the desktop and the audio page is
    // shown; the lambda then waits up to five seconds for a box that offers the id.
    const auto pickOnAudioPage = [] (DashboardPage& t, int id)
    {
        showOnDesktop (*t.main);
        t.main->showPage (MainComponent::audioPage);
        juce::ComboBox* box = nullptr;
        ASSERT_TRUE (pumpUntil (5000, [&] { return (box = selectorBoxOffering (*t.main->deviceSelector, id)) != nullptr; }))
            << "the selector shows the device, offering " << id;
        box->setSelectedId (id, juce::sendNotificationSync);
    };

    // The dashboard's own boxes lead to a message naming what was picked; for the audio page's
    // selector only the simulation's "refused" text is expected in the message.
    const Case cases[] {
        { "output device", SimulatedAudio::headphonesName, 0, 0.0,
          [pickInBox] (DashboardPage& t)
          { pickInBox (t.main->outputDeviceBox, itemTexts (t.main->outputDeviceBox).indexOf (SimulatedAudio::headphonesName) + 1); },
          "このデバイスでは開始できませんでした:\nrefused\n\n「Simulated Headphones」は開けなかったため、前の設定に戻しました。" },
        { "buffer size", SimulatedAudio::cableInputName, 1024, 0.0,
          [pickInBox] (DashboardPage& t) { pickInBox (t.main->bufferSizeBox, 1024); },
          "このバッファサイズでは開始できませんでした:\nrefused\n\n1024 サンプルは開けなかったため、前の設定に戻しました。" },
        { "audio page rate", SimulatedAudio::cableInputName, 0, 44100.0,
          [pickOnAudioPage] (DashboardPage& t) { pickOnAudioPage (t, 44100); }, "refused" },
        { "audio page buffer size", SimulatedAudio::cableInputName, 2048, 0.0,
          [pickOnAudioPage] (DashboardPage& t) { pickOnAudioPage (t, 2048); }, "refused" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        openSimulated();
        // The failure is set after a successful open, so only the change under test fails.
        SimulatedAudio::setOpenFailure (c.failing, "refused", c.failingSize, c.failingRate);

        c.change (*this);
        // The audio page's change comes back through the device manager's change message.
        ASSERT_TRUE (pumpPostedMessages()) << "the change listener has run";

        auto* device = engine.deviceManager.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        const auto setup = engine.deviceManager.getAudioDeviceSetup();
        EXPECT_EQ (setup.inputDeviceName, SimulatedAudio::microphoneName);
        EXPECT_EQ (setup.outputDeviceName, SimulatedAudio::cableInputName);
        // The size and rate that were running before the change.
        EXPECT_EQ (device->getCurrentBufferSizeSamples(), 480);
        EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
        EXPECT_EQ (main->inputDeviceBox.getText(), SimulatedAudio::microphoneName);
        EXPECT_EQ (main->outputDeviceBox.getText(), SimulatedAudio::cableInputName);
        EXPECT_EQ (main->bufferSizeBox.getSelectedId(), 480);
        EXPECT_EQ (main->statusBar.stateText, utf8 ("稼働中（エフェクトなし）"));

        // The message box is the topmost modal component, at index 0.
        auto* box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        ASSERT_NE (box, nullptr);
        EXPECT_TRUE (box->getDescription().contains (utf8 (c.told))) << box->getDescription();

        // Cleanup order matters for the next case: the box is dismissed and the queue pumped until
        // it is gone, the failure is cleared, and the device is closed so that openSimulated
        // starts from nothing.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        ASSERT_TRUE (pumpPostedMessages()) << "the box has gone";
        SimulatedAudio::setOpenFailure (c.failing, {});
        engine.deviceManager.closeAudioDevice();
    }
}

TEST_F (DashboardPage, WhenNothingCameBackTheStatusRunsOnlyWithBothSidesOpen)
{
    openSimulated();

    // The switch fails, and so does the way back: nothing is open.
    SimulatedAudio::setOpenFailure (SimulatedAudio::headphonesName, "refused");
    // With the microphone failing as well, the way back fails too, so nothing is left open.
    SimulatedAudio::setOpenFailure (SimulatedAudio::microphoneName, "gone");
    main->outputDeviceBox.setSelectedId (itemTexts (main->outputDeviceBox).indexOf (SimulatedAudio::headphonesName) + 1,
                                         juce::sendNotificationSync);
    ASSERT_TRUE (pumpPostedMessages()) << "the change listener has run";
    EXPECT_EQ (engine.deviceManager.getCurrentAudioDevice(), nullptr);
    for (auto* box : { &main->inputDeviceBox, &main->outputDeviceBox })
    {
        EXPECT_EQ (box->getText(), "");
        EXPECT_EQ (box->getSelectedId(), 0) << "so that picking any device is a change";
    }

    auto* box = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (box, nullptr);
    // The message must carry the microphone's failure text, "gone", as the reason the previous
    // setup could not come back.
    EXPECT_TRUE (box->getDescription().contains (utf8 ("は開けず、前の設定にも戻せませんでした:\ngone"))) << box->getDescription();
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    // Only the microphone's failure is cleared; the headphones are not opened again below.
    SimulatedAudio::setOpenFailure (SimulatedAudio::microphoneName, {});

    // Picked again in the boxes, one side at a time: only both together run.
    const struct { juce::ComboBox& box; const juce::String& name; const char* state; const char* warning; } steps[] {
        { main->outputDeviceBox, SimulatedAudio::cableInputName, "停止中",
          "⚠ 入力デバイスが開いていません。「オーディオ設定」を確認してください" },
        { main->inputDeviceBox, SimulatedAudio::microphoneName, "稼働中（エフェクトなし）", "" },
    };

    // The output side is picked first: a device opens, yet the status stays stopped with an input
    // warning and the danger dot; only after the input is picked as well does the status show
    // running with no warning.
    for (const auto& step : steps)
    {
        SCOPED_TRACE (utf8 (step.state));
        step.box.setSelectedId (itemTexts (step.box).indexOf (step.name) + 1, juce::sendNotificationSync);
        ASSERT_NE (engine.deviceManager.getCurrentAudioDevice(), nullptr);
        EXPECT_EQ (step.box.getText(), step.name);
        EXPECT_EQ (main->statusBar.stateText, utf8 (step.state));
        EXPECT_EQ (main->statusBar.warningText, utf8 (step.warning));
        // The dot is the running colour exactly when there is no warning, and the danger colour
        // otherwise.
        EXPECT_EQ (main->statusBar.dotColour, juce::String (step.warning).isEmpty() ? Palette::running : Palette::danger);
    }

    // An output closed by hand reads the same way.
    auto setup = engine.deviceManager.getAudioDeviceSetup();
    setup.outputDeviceName = {};
    // setAudioDeviceSetup returns an empty error string on success; with the output name cleared,
    // the status must report a missing output.
    ASSERT_TRUE (engine.deviceManager.setAudioDeviceSetup (setup, true).isEmpty());
    main->updateStatus();
    EXPECT_EQ (main->statusBar.stateText, utf8 ("停止中"));
    EXPECT_EQ (main->statusBar.warningText, utf8 ("⚠ 出力デバイスが開いていません。「オーディオ設定」を確認してください"));
}

TEST_F (DashboardPage, MetersAndSpectrumFallToSilenceWhenNothingRuns)
{
    SimulatedAudio::setSineSignal (1000.0);
    openSimulated();

    // Runs the analysis 60 times over the engine's ring at the current write position and returns
    // the loudest bin of the resulting levels.
    const auto spectrumPeak = [this]
    {
        for (int i = 0; i < 60; ++i)
            main->spectrum.analyse (engine.spectrumRing, engine.spectrumWritePos.load(), engine.sampleRate);

        return *std::max_element (main->spectrum.levels.begin(), main->spectrum.levels.end());
    };

    SimulatedAudio::advance (0.5);
    // A tick carries the engine's levels into the meters.
    tick();
    EXPECT_GT (main->inputMeter.levels[0], 0.5f);
    EXPECT_GT (main->outputMeter.levels[0], 0.5f);
    EXPECT_GT (spectrumPeak(), -30.0f);

    engine.deviceManager.closeAudioDevice();
    // After the close, 100 ticks give the levels and the peak markers time to reach zero, and the
    // spectrum falls below -90.
    tick (100);
    EXPECT_EQ (main->inputMeter.levels[0], 0.0f);
    EXPECT_EQ (main->outputMeter.levels[0], 0.0f);
    EXPECT_EQ (main->outputMeter.levels[1], 0.0f);
    EXPECT_EQ (main->inputMeter.peaks[0], 0.0f) << "the marker falls as well";
    EXPECT_LT (spectrumPeak(), -90.0f);
}

TEST_F (DashboardPage, TheGainChangesWhatReachesTheCable)
{
    SimulatedAudio::setSineSignal (1000.0);
    // The meter is created before the device opens, so its tap is in place for the device's first
    // block.
    CableMeter cable;
    openSimulated();

    const auto unity = cable.measure (0.2);
    EXPECT_NEAR (unity, 0.5f, 0.01f);

    // The output gain is typed into its label, so the value goes through the same text parsing a
    // user's entry does.
    main->outputGainValue.setText ("-12", juce::sendNotificationSync);
    EXPECT_NEAR (cable.measure (0.2), 0.5f * juce::Decibels::decibelsToGain (-12.0f), 0.01f);

    main->inputGainSlider.setValue (6.0, juce::sendNotificationSync);
    EXPECT_NEAR (cable.measure (0.2), 0.5f * juce::Decibels::decibelsToGain (-6.0f), 0.01f);

    main->muteSwitch.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (cable.measure (0.2), 0.0f);
    EXPECT_EQ (main->statusBar.stateText, utf8 ("稼働中（ミュート中）"));
    // Mute is switched off again at the end, so the muted state does not carry past this test.
    main->muteSwitch.setToggleState (false, juce::sendNotificationSync);
}
