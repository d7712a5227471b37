// The audio settings page, the monitor page and opening the monitor output on the simulated
// devices.

#include "SimulatedMainFixture.h"

#include "look/Palette.h"
#include "settings/AppSettings.h"

#include <cstdlib>

using namespace ui_testing;

namespace
{
using R = juce::Rectangle<int>;

// Adds helpers over the simulated-device fixture: a gain that marks the voice, clicks that wait
// for their handler, the monitor box's item texts and a check that the monitor is fully off.
struct MonitorPage : public SimulatedMain
{
    /** A test gain in the chain that adds its mark to the voice; returns the mark. */
    float addIdentifyingGain()
    {
        const auto desc = testing_support::scanFixture (*engine, "Orlenza Test Gain");
        auto slot = testing_support::makeSlot (*engine, desc);
        testing_support::setParameter (*slot->instance, "identify", 1.0f);
        // The mark is read from the serial of the instance just created, before the slot joins the
        // chain.
        const auto dc = testing_support::dcOf (testing_support::fixtureCounters().lastCreatedSerial.load());
        testing_support::appendToChain (*engine, slot);
        return dc;
    }

    /** A user's click on a switch. */
    static void click (juce::Button& button)
    {
        button.triggerClick();
        // triggerClick only posts the click; pumping runs its handler before the test checks
        // state, and the assertion fails if the pump does not complete.
        ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
    }

    juce::StringArray boxItems() const
    {
        juce::StringArray items;

        for (int i = 0; i < main->monitorDeviceBox.getNumItems(); ++i)
            items.add (main->monitorDeviceBox.getItemText (i));

        return items;
    }

    // The monitor is off only when both switches, the engine flag and the monitor device manager
    // all agree.
    void expectMonitorOff()
    {
        EXPECT_FALSE (main->monitorSwitch.getToggleState());
        EXPECT_FALSE (main->monitorPageSwitch.getToggleState());
        EXPECT_FALSE (engine->monitorOn.load());
        EXPECT_EQ (engine->monitorDeviceManager.getCurrentAudioDevice(), nullptr);
    }
};
}

//==============================================================================
TEST_F (MonitorPage, AudioPageOffersEveryTypeOfTheMainManagerInTheDarkTheme)
{
    create();
    openMainDevice();
    showOnDesktop (*main);
    // Shown on the desktop first, since the selector is only created while its page is visible.
    main->showPage (MainComponent::audioPage);

    auto& page = main->pages[MainComponent::audioPage];
    ASSERT_NE (main->deviceSelector, nullptr);
    EXPECT_EQ (main->deviceSelector->getParentComponent(), &page);
    EXPECT_EQ (main->deviceSelector->getItemHeight(), 30);
    EXPECT_EQ (main->audioInfoLabel.getText(),
               utf8 ("入力 = マイク、出力 = 「CABLE Input (VB-Audio Virtual Cable)」を選んでください。Discord / OBS 側のマイクは「CABLE Output」を選びます。\n"
                     "おすすめの方式は「Windows Audio (安定モード)」です（マイクと CABLE の時計のズレを補正して、音切れを防ぎます）。"));
    EXPECT_EQ (main->cableVendorButton.getButtonText(), utf8 ("VB-CABLE の公式ページを開く"));
    EXPECT_EQ (main->cableVendorButton.getTooltip(), MainComponent::cableVendorPage().toString (false));

    // Page 972 x 676: the button top right, the text left of it, the card below.
    EXPECT_EQ (main->cableVendorButton.getBounds(), R (752, 0, 220, 32));
    EXPECT_EQ (main->audioInfoLabel.getBounds(), R (0, 0, 740, 48));
    ASSERT_EQ (page.panels.size(), 1);
    EXPECT_EQ (page.panels[0], R (0, 56, 760, 420));
    // The framework's selector takes the height its rows need, up to the card's.
    EXPECT_EQ (main->deviceSelector->getBounds().withHeight (388), R (16, 72, 728, 388));
    EXPECT_LE (main->deviceSelector->getHeight(), 388);

    // The type box lists the stable-mode types after the framework's shared ones.
    juce::StringArray types;

    // The type box is found as the combo box listing the shared type name; other selector boxes
    // list devices.
    for (auto* box : descendantsOf<juce::ComboBox> (*main->deviceSelector))
    {
        juce::StringArray items;

        for (int i = 0; i < box->getNumItems(); ++i)
            items.add (box->getItemText (i));

        if (items.contains (PlatformAudio::sharedTypeName))
            types = items;
    }

    EXPECT_TRUE (types.contains (stableTypeName)) << types.joinIntoString ("|");
    EXPECT_TRUE (types.contains (stableLowLatencyTypeName)) << types.joinIntoString ("|");
    // Order: the shared type, then the low-latency stable type, then the stable type.
    EXPECT_LT (types.indexOf (PlatformAudio::sharedTypeName), types.indexOf (stableLowLatencyTypeName));
    EXPECT_LT (types.indexOf (stableLowLatencyTypeName), types.indexOf (stableTypeName));

    // Dark: hardly a light pixel on the card.
    main->setBounds (0, 0, 1240, 800);
    const auto image = paintComponent (page, Palette::window);
    const auto card = page.panels[0];
    int light = 0;

    for (int y = card.getY(); y < card.getBottom(); ++y)
        for (int x = card.getX(); x < card.getRight(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > 0.8f)
                ++light;

    // Fewer than one pixel in twenty may be light: for the 760 x 420 card that is under 15960.
    EXPECT_LT (light, card.getWidth() * card.getHeight() / 20);
}

TEST_F (MonitorPage, TheSelectorAndTheTextEditorsLiveOnlyWhileTheirPagesShow)
{
    // The selector's input meter makes the device manager measure every block and polls it 20
    // times a second; a text editor listens to the whole desktop's mouse, which the framework
    // polls 10 times a second. Nothing of either is left over while nobody sees it.
    create();
    openMainDevice();
    // The level getter's reference count before any page is shown is the baseline; the selector's
    // meter adds one while it exists.
    auto& levels = *engine->deviceManager.getInputLevelGetter();
    const auto holders = levels.getReferenceCount();
    showOnDesktop (*main);

    const auto selectors = [this] { return (int) descendantsOf<juce::AudioDeviceSelectorComponent> (*main).size(); };
    const auto editors = [this] { return (int) descendantsOf<juce::TextEditor> (*main).size(); };

    for (int index = 0; index < MainComponent::numPages; ++index)
    {
        SCOPED_TRACE (MainComponent::pageTitle (index));
        main->showPage (index);
        // Index 3 is the audio page with the selector and index 6 the help page with a text
        // editor; no other page may hold either.
        EXPECT_EQ (selectors(), index == 3 ? 1 : 0);
        EXPECT_EQ (editors(), index == 6 ? 1 : 0);
        EXPECT_EQ (levels.getReferenceCount(), holders + (index == 3 ? 1 : 0)) << "the input meter holds the level";
    }

    struct Case { int page; std::function<void()> hide; };
    // The main window hides first and lets go of its native window after.
    const Case cases[] { { MainComponent::audioPage, [this] { main->setVisible (false); } },
                         { MainComponent::helpPage, [this] { main->setVisible (false); } },
                         { MainComponent::audioPage, [this] { main->setVisible (false); main->removeFromDesktop(); } } };

    for (const auto& c : cases)
    {
        showOnDesktop (*main);
        main->showPage (c.page);
        ASSERT_EQ (selectors() + editors(), 1);
        c.hide();
        // After either way of hiding, no selector or editor may remain, and the level's reference
        // count is back at its baseline.
        EXPECT_EQ (selectors() + editors(), 0) << "the window closed on page " << c.page;
        EXPECT_EQ (levels.getReferenceCount(), holders);
    }

    // Shown again, the window's page has its part back, at work at once.
    showOnDesktop (*main);
    EXPECT_EQ (selectors(), 1);
    ASSERT_NE (main->deviceSelector, nullptr);
    // The rebuilt selector is placed at once, at the same 16, 72 as before.
    EXPECT_EQ (main->deviceSelector->getBounds().getPosition(), juce::Point<int> (16, 72)) << "laid out";
    int meters = 0;

    // Running timers among the selector's descendants show the input meter polling again.
    for (auto* component : descendantsOf<juce::Component> (*main->deviceSelector))
        if (auto* timer = dynamic_cast<juce::Timer*> (component); timer != nullptr && timer->isTimerRunning())
            ++meters;

    EXPECT_GT (meters, 0) << "the input level meter runs";
}

TEST_F (MonitorPage, TooltipsRunOnlyWhileThePointerIsOverTheShownWindow)
{
    // The tooltip window looks under the mouse 8 times a second and has the framework poll the
    // pointer 10 times a second.
    create();
    showOnDesktop (*main);
    auto* peer = main->getPeer();
    ASSERT_NE (peer, nullptr);

    // Sends a mouse move to the native peer, then runs the timer callback, which decides whether
    // the tooltip window should exist.
    const auto pointerAt = [this, peer] (juce::Point<int> at)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
        main->timerCallback();
    };

    struct Case { const char* where; juce::Point<int> at; bool windowShown; bool tooltips; };
    // A tooltip window exists only while the window is shown and the pointer is over it; hiding
    // the window removes it even with the pointer still over the page.
    const Case cases[] {
        { "over a button", main->quitButton.getBounds().getCentre(), true, true },
        { "beside the window", { -40, 300 }, true, false },
        { "over the page", main->pages[MainComponent::dashboardPage].getBounds().getCentre(), true, true },
        { "over the hidden window", main->pages[MainComponent::dashboardPage].getBounds().getCentre(), false, false },
        { "over the window shown again", main->statusBar.getBounds().getCentre(), true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        main->setVisible (c.windowShown);
        pointerAt (c.at);
        EXPECT_EQ (main->tooltipWindow.has_value(), c.tooltips);
    }
}

TEST_F (MonitorPage, VendorButtonOpensThePageThroughTheOneSeam)
{
    create();
    main->cableVendorButton.triggerClick();
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
    // opened records every page the app asked to open; exactly one entry, the vendor address, is
    // expected.
    EXPECT_EQ (opened, juce::StringArray (MainComponent::cableVendorPage().toString (false)));
}

TEST_F (MonitorPage, MonitorPageLayoutAndTexts)
{
    create();
    main->showPage (MainComponent::monitorPage);
    auto& page = main->pages[MainComponent::monitorPage];

    ASSERT_EQ (page.panels.size(), 1);
    // The panel is 760 wide; the label and switch span 720 inside a 20 margin, ending at 740.
    EXPECT_EQ (page.panels[0], R (0, 0, 760, 190));
    EXPECT_EQ (main->monitorInfoLabel.getBounds(), R (20, 16, 720, 46));
    EXPECT_EQ (main->monitorTargetLabel.getBounds(), R (20, 72, 100, 32));
    EXPECT_EQ (main->monitorRefreshButton.getBounds(), R (630, 72, 110, 32));
    // The box ends at 622, 8 before the refresh button, which ends at 740 like the label.
    EXPECT_EQ (main->monitorDeviceBox.getBounds(), R (120, 72, 502, 32));
    EXPECT_EQ (main->monitorPageSwitch.getBounds(), R (20, 122, 720, 30));

    EXPECT_EQ (main->monitorTargetLabel.getText(), utf8 ("モニター先"));
    EXPECT_EQ (main->monitorRefreshButton.getButtonText(), utf8 ("一覧を更新"));
    EXPECT_EQ (main->monitorDeviceBox.getTextWhenNothingSelected(), utf8 ("モニター先（ヘッドホン）を選択"));
    EXPECT_EQ (main->monitorPageSwitch.getButtonText(), utf8 ("モニターをオンにする（自分の声を聞く）"));
    // The page switch is marked with a "switch" property that the look and feel reads.
    EXPECT_TRUE ((bool) main->monitorPageSwitch.getProperties()["switch"]);
}

//==============================================================================
TEST_F (MonitorPage, ListLeavesOutEveryCableAndKeepsTheChoice)
{
    create();
    // The engine itself does list the cable among monitor outputs; only the page's box leaves it
    // out.
    ASSERT_TRUE (engine->getMonitorOutputNames().contains (SimulatedAudio::cableInputName));

    main->showPage (MainComponent::monitorPage);
    auto items = boxItems();
    EXPECT_TRUE (items.contains (SimulatedAudio::headphonesName)) << items.joinIntoString ("|");

    for (int i = 0; i < items.size(); ++i)
    {
        EXPECT_FALSE (items[i].containsIgnoreCase ("cable")) << items[i];
        // Item IDs are 1-based: the item at index i has ID i + 1.
        EXPECT_EQ (main->monitorDeviceBox.getItemId (i), i + 1);
    }

    // A chosen device that is still there stays selected after a refresh.
    main->monitorDeviceBox.setText (SimulatedAudio::headphonesName, juce::dontSendNotification);
    main->monitorRefreshButton.triggerClick();
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
    EXPECT_EQ (main->monitorDeviceBox.getText(), SimulatedAudio::headphonesName);
    EXPECT_GT (main->monitorDeviceBox.getSelectedId(), 0);

    // One that has gone keeps its name as the box's text.
    SimulatedAudio::setDeviceAvailable (SimulatedAudio::headphonesName, false);
    main->monitorRefreshButton.triggerClick();
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
    // The vanished device drops out of the list, yet its name stays as the box's text.
    EXPECT_FALSE (boxItems().contains (SimulatedAudio::headphonesName));
    EXPECT_EQ (main->monitorDeviceBox.getText(), SimulatedAudio::headphonesName);
}

/** The simulated outputs that start while it lives: they record into a folder of its own. */
struct StartedOutputs
{
    StartedOutputs()
    {
        // The directory is created before the variable names it, so outputs started after this can
        // record into it.
        folder.createDirectory();
        ::setenv (SimulatedAudio::recordVariable, folder.getFullPathName().toRawUTF8(), 1);
    }

    ~StartedOutputs()
    {
        ::unsetenv (SimulatedAudio::recordVariable);
        folder.deleteRecursively();
    }

    // An output counts as started once its rate file appears in the folder.
    bool cable() const       { return folder.getChildFile ("cable.rate").exists(); }
    bool headphones() const  { return folder.getChildFile ("headphones.rate").exists(); }

    // getNonexistentChildFile picks a fresh name, so each instance gets a folder no earlier
    // instance left behind.
    const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("started-outputs", {}) };
};

// fixes: switching the monitor on opened the monitor type's default output, the cable, before
// the chosen one.
TEST_F (MonitorPage, SwitchingOnOpensTheChosenOutputAndNothingOnTheWay)
{
    create();
    openMainDevice();
    // Created after the main device is open, so the cable the main device already runs leaves no
    // file here.
    const StartedOutputs started;   // the main device on the cable runs already

    chooseHeadphones();
    click (main->monitorPageSwitch);
    ASSERT_TRUE (monitorIsOpen());
    EXPECT_TRUE (started.headphones());
    EXPECT_FALSE (started.cable()) << "not even for a moment";

    // Again, after the monitor manager has its type.
    click (main->monitorPageSwitch);
    click (main->monitorPageSwitch);
    EXPECT_TRUE (monitorIsOpen());
    EXPECT_FALSE (started.cable());
}

// fixes: a settings file naming the cable as the monitor opened the monitor on it, so that the
// cable carried the voice twice, while the page's list hid the cable.
TEST_F (MonitorPage, TheCableNeverOpensAsTheMonitorNotEvenFromTheSettings)
{
    // Both cable names are tried, each on a fresh component and engine that the loop tears down at
    // its end.
    for (const auto& cable : { SimulatedAudio::cableInputName, SimulatedAudio::cableOutputName })
    {
        SCOPED_TRACE (cable);
        create();
        openMainDevice();
        const StartedOutputs started;

        AppSettings settings;
        settings.monitorOn = true;
        settings.monitorDevice = cable;
        // Settings naming a cable with the monitor on must leave the monitor off and report one
        // message box asking for a device.
        main->applySettings (&settings);
        ASSERT_TRUE (testing_support::pumpPostedMessages());

        expectMonitorOff();
        EXPECT_FALSE (started.cable());
        EXPECT_TRUE (main->monitorDeviceBox.getText().isEmpty()) << "the page shows what runs";
        const auto boxes = takeMessageBoxes();
        ASSERT_EQ (boxes.size(), 1u);
        EXPECT_EQ (boxes[0].message, utf8 ("モニター先のデバイスを選んでください"));

        main->showPage (MainComponent::monitorPage);
        EXPECT_FALSE (boxItems().contains (cable));
        EXPECT_TRUE (main->monitorDeviceBox.getText().isEmpty());

        // Nor when it reaches the box some other way.
        main->monitorDeviceBox.setText (cable, juce::dontSendNotification);
        click (main->monitorPageSwitch);
        expectMonitorOff();
        EXPECT_FALSE (started.cable());
        EXPECT_EQ (takeMessageBoxes().size(), 1u);
        main->showPage (MainComponent::monitorPage);
        EXPECT_TRUE (main->monitorDeviceBox.getText().isEmpty());

        // The component goes before the engine's device closes, and the engine last, before the
        // next iteration builds new ones.
        main = nullptr;
        engine->deviceManager.closeAudioDevice();
        engine = nullptr;
    }
}

//==============================================================================
struct FailureCase
{
    // Each case says whether to open the main device, choose headphones, which switch to click,
    // what to arrange first, the expected message and whether the monitor page is shown.
    const char* name;
    bool openMain, choose, pageSwitch;
    std::function<void()> arrange;
    const char* message;
    bool showsMonitorPage;
};

// Prints only the case name, so failures and test names stay readable.
void PrintTo (const FailureCase& c, std::ostream* os) { *os << c.name; }

struct MonitorFailure : public MonitorPage, public ::testing::WithParamInterface<FailureCase> {};

TEST_P (MonitorFailure, SwitchingOnReportsAndTurnsBothSwitchesOff)
{
    const auto& c = GetParam();

    // Conditions on the simulated devices are arranged before create, so the component sees them
    // from the start.
    if (c.arrange)
        c.arrange();

    create();

    if (c.openMain)
        openMainDevice (PlatformAudio::sharedTypeName);

    if (c.choose)
        chooseHeadphones();

    main->showPage (MainComponent::dashboardPage);
    // Zeroed so that a restarted countdown proves the failure still schedules a settings save.
    main->settingsSaveCountdown = 0;
    click (c.pageSwitch ? main->monitorPageSwitch : main->monitorSwitch);

    const auto boxes = takeMessageBoxes();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, "Orlenza");
    EXPECT_EQ (boxes[0].message, utf8 (c.message));
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::WarningIcon);

    expectMonitorOff();
    EXPECT_EQ (main->currentPage, c.showsMonitorPage ? MainComponent::monitorPage : MainComponent::dashboardPage);
    // The failed attempt schedules a save; both switches are already back off.
    EXPECT_EQ (main->settingsSaveCountdown, MainComponent::saveDelayTicks);
}

// Only EmptyBox, with no device chosen, moves to the monitor page so the user can pick one; the
// other failures stay on the dashboard.
INSTANTIATE_TEST_SUITE_P (
    MonitorPage, MonitorFailure,
    ::testing::Values (
        FailureCase { "EmptyBox", true, false, false, {}, "モニター先のデバイスを選んでください", true },
        FailureCase { "NoMainDevice", false, true, true, {}, "先にオーディオ設定を完了してください", false },
        FailureCase { "FrameworkError", true, true, false,
                      [] { SimulatedAudio::setOpenFailure (SimulatedAudio::headphonesName, "The device is in use."); },
                      "The device is in use.", false },
        FailureCase { "DeviceGone", true, true, true,
                      [] { SimulatedAudio::setDeviceAvailable (SimulatedAudio::headphonesName, false); },
                      "No such device: Simulated Headphones", false },
        FailureCase { "OtherRate", true, true, false,
                      [] { SimulatedAudio::setSampleRates (SimulatedAudio::headphonesName, { 44100.0 }); },
                      "モニター先のサンプルレートがマイク側と違います。Windowsのサウンド設定で同じ値（例: 48000Hz）に揃えてください",
                      false }),
    [] (const auto& info) { return std::string (info.param.name); });

// Without the shared type the framework would report success with nothing open.
TEST_F (MonitorPage, NothingOpenedIsAFailureToo)
{
    // Without the shared type the monitor has no type to open; the main device uses the
    // low-latency type instead.
    PlatformAudio::setSharedModeAvailable (false);
    create();
    openMainDevice (PlatformAudio::lowLatencyTypeName);
    chooseHeadphones();
    click (main->monitorSwitch);

    const auto boxes = takeMessageBoxes();
    ASSERT_EQ (boxes.size(), 1u);
    // A result with no open device and no error gets its own message rather than passing as
    // success.
    EXPECT_EQ (boxes[0].message, utf8 ("モニター先を開けませんでした"));
    EXPECT_EQ (boxes[0].icon, juce::MessageBoxIconType::WarningIcon);
    expectMonitorOff();
}

//==============================================================================
struct RateCase
{
    // rates are the sample rates the simulated headphones offer; empty leaves the simulation's
    // default.
    const char* name;
    juce::Array<double> rates;
};

void PrintTo (const RateCase& c, std::ostream* os) { *os << c.name; }

struct MonitorRate : public MonitorPage, public ::testing::WithParamInterface<RateCase> {};

// A working monitor plays the voice as the chain made it, the same as the cable carries.
TEST_P (MonitorRate, WorkingMonitorPlaysTheProcessedVoice)
{
    SimulatedAudio::setSineSignal (440.0);
    // The half-hertz case shows a rate 0.5 Hz off 48000 is still taken as the main side's rate.
    SimulatedAudio::setSampleRates (SimulatedAudio::headphonesName, GetParam().rates);
    // The recorders exist before the devices open, so they capture from the first block.
    Recorder headphones (SimulatedAudio::headphonesName), cable (SimulatedAudio::cableInputName);

    create();
    const auto mark = addIdentifyingGain();
    openMainDevice();
    chooseHeadphones();
    click (main->monitorPageSwitch);

    EXPECT_TRUE (takeMessageBoxes().empty());
    EXPECT_TRUE (main->monitorSwitch.getToggleState());
    EXPECT_TRUE (main->monitorPageSwitch.getToggleState());
    ASSERT_TRUE (monitorIsOpen());
    // The monitor always opens on the shared type, output only, with no input device.
    EXPECT_EQ (engine->monitorDeviceManager.getCurrentAudioDeviceType(), PlatformAudio::sharedTypeName);
    EXPECT_EQ (engine->monitorDeviceManager.getAudioDeviceSetup().outputDeviceName, SimulatedAudio::headphonesName);
    EXPECT_TRUE (engine->monitorDeviceManager.getAudioDeviceSetup().inputDeviceName.isEmpty());

    // Advances the virtual clock one second so both outputs render audio.
    SimulatedAudio::advance (1.0);

    // Half a second of 440 Hz at half of full scale, carrying the chain's mark.
    const auto n = (size_t) 24000;

    for (auto* out : { &headphones, &cable })
    {
        for (auto* channel : { &out->left, &out->right })
        {
            ASSERT_GE (channel->size(), n);
            // The mean matching the gain's mark shows the monitor plays the voice after the chain,
            // the same as the cable.
            EXPECT_NEAR (lastFigures (*channel, n).mean, mark, 0.002);
            EXPECT_NEAR (toneLevel (*channel, n, 440.0, 48000.0), 0.5, 0.02);
        }
    }

    // Off again from the dashboard: both switches follow, the device closes.
    click (main->monitorSwitch);
    EXPECT_FALSE (main->monitorPageSwitch.getToggleState());
    expectMonitorOff();
    // Cleared before advancing 0.2 s, so any new samples would come from a device still running.
    headphones.clear();
    SimulatedAudio::advance (0.2);
    EXPECT_TRUE (headphones.left.empty());
}

INSTANTIATE_TEST_SUITE_P (MonitorPage, MonitorRate,
                          ::testing::Values (RateCase { "SameRate", {} },
                                             RateCase { "HalfHertzAway", { 48000.5 } }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (MonitorPage, ChangingTheBoxReopensOnlyWhileOn)
{
    create();
    openMainDevice();
    main->showPage (MainComponent::monitorPage);

    main->settingsSaveCountdown = 0;
    // Sync notification runs the box's handler immediately: while off it only schedules a save and
    // opens nothing.
    main->monitorDeviceBox.setText (SimulatedAudio::headphonesName, juce::sendNotificationSync);
    EXPECT_EQ (main->settingsSaveCountdown, MainComponent::saveDelayTicks);
    EXPECT_EQ (engine->monitorDeviceManager.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (takeMessageBoxes().empty());

    click (main->monitorSwitch);
    ASSERT_TRUE (monitorIsOpen());

    // While on, a new choice is opened at once: here one that is not there.
    main->monitorDeviceBox.setText ("Nowhere Headphones", juce::sendNotificationSync);
    const auto boxes = takeMessageBoxes();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].message, "No such device: Nowhere Headphones");
    expectMonitorOff();
}
