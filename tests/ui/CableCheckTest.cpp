// The cable check at start-up and its notice.

#include "SimulatedMainFixture.h"

#include "settings/AppSettings.h"

using namespace ui_testing;

namespace
{
// The notice's whole expected body, compared with the recorded message box.
const char* const noticeMessage =
    "Discord や OBS に声を届けるには、無料の仮想オーディオケーブル「VB-CABLE」が必要です。\n"
    "Orlenza には同梱していないので、公式ページからダウンロードしてインストールしてください。\n\n"
    "1. 「公式ページを開く」を押す\n"
    "2. VBCABLE_Driver_Pack をダウンロードして展開する\n"
    "3. VBCABLE_Setup_x64.exe を右クリック →「管理者として実行」→「Install Driver」\n"
    "4. PC を再起動して、Orlenza の出力デバイスに「CABLE Input」を選ぶ\n\n"
    "VB-CABLE は VB-Audio Software の別のソフトです。";

struct CableCheck : public SimulatedMain
{
    // Returns the notice only when it is the single modal component and an AlertWindow; otherwise
    // null.
    juce::AlertWindow* notice() const
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        return modal.getNumModalComponents() == 1 ? dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (0)) : nullptr;
    }
};

// One row of the start-up table: the devices the simulation removes, whether the check is forced,
// whether the notice is silenced, and whether the notice must show.
struct CheckCase
{
    const char* name;
    std::vector<juce::String> missingDevices;
    bool force, silenced, showsNotice;
};

// Lets gtest print a case by its name.
void PrintTo (const CheckCase& c, std::ostream* os) { *os << c.name; }

struct CableCheckTable : public CableCheck, public ::testing::WithParamInterface<CheckCase> {};
}

TEST_P (CableCheckTable, ShowsTheNoticeOnlyWithoutTheCable)
{
    const auto& c = GetParam();

    // The simulated audio starts without these devices.
    for (const auto& name : c.missingDevices)
        SimulatedAudio::setDeviceAvailable (name, false);

    // Created after the devices are removed, so the simulated audio starts without them.
    create();
    // The switch is on while the notice is allowed, so silenced cases turn it off.
    main->cableNoticeSwitch.setToggleState (! c.silenced, juce::dontSendNotification);
    main->checkVbCable (c.force);
    // Handles the messages the check posted before looking for a window.
    ASSERT_TRUE (testing_support::pumpPostedMessages());

    auto* window = notice();

    if (! c.showsNotice)
    {
        EXPECT_EQ (window, nullptr);
        EXPECT_EQ (main->cableNotice, nullptr);
        return;
    }

    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window, main->cableNotice.get());
    EXPECT_EQ (window->getName(), utf8 ("VB-CABLE が見つかりません"));
    EXPECT_EQ (window->getAlertType(), juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (takeMessageBoxes().front().message, utf8 (noticeMessage));
}

// The notice shows only when both cable devices are missing and it is not silenced, or when the
// check is forced, which overrides the switch. One missing side alone shows nothing.
INSTANTIATE_TEST_SUITE_P (
    CableCheck, CableCheckTable,
    ::testing::Values (
        CheckCase { "WithTheCable", {}, false, false, false },
        CheckCase { "WithoutTheCable", { SimulatedAudio::cableInputName, SimulatedAudio::cableOutputName }, false, false, true },
        CheckCase { "OnlyTheRenderSide", { SimulatedAudio::cableOutputName }, false, false, false },
        CheckCase { "OnlyTheCaptureSide", { SimulatedAudio::cableInputName }, false, false, false },
        CheckCase { "Forced", {}, true, false, true },
        CheckCase { "ForcedWhileSilenced", {}, true, true, true },
        CheckCase { "Silenced", { SimulatedAudio::cableInputName, SimulatedAudio::cableOutputName }, false, true, false }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
namespace
{
struct ButtonCase
{
    const char* name;
    const char* button; // null: the Escape key
    bool opensVendorPage, silences;
};

void PrintTo (const ButtonCase& c, std::ostream* os) { *os << c.name; }

struct CableNoticeButtons : public CableCheck, public ::testing::WithParamInterface<ButtonCase> {};
}

TEST_P (CableNoticeButtons, EachButtonDoesItsOwnThing)
{
    const auto& c = GetParam();
    create();
    // Zeroed, so a non-zero value afterwards proves that the choice scheduled a save.
    main->settingsSaveCountdown = 0;
    // Forced, so the notice opens although the cable is present.
    main->checkVbCable (true);

    auto* window = notice();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (buttonTexts (*window), juce::StringArray (utf8 ("公式ページを開く"), utf8 ("あとで"), utf8 ("今後表示しない")));

    // A null button name stands for the Escape key, sent to the window's keyPressed.
    if (c.button != nullptr)
        window->triggerButtonClick (utf8 (c.button));
    else
        static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

    // The button's click arrives as a message, and the dialog's callback in one more.
    EXPECT_TRUE (testing_support::pumpUntil (5000, [this] { return main->cableNotice == nullptr; }));
    EXPECT_EQ (notice(), nullptr);
    EXPECT_EQ (main->cableNotice, nullptr) << "the callback lets the window go";
    // Only the vendor-page button records the page's address in opened.
    EXPECT_EQ (opened, c.opensVendorPage ? juce::StringArray (MainComponent::cableVendorPage().toString (false))
                                         : juce::StringArray());
    EXPECT_EQ (main->cableNoticeSwitch.getToggleState(), ! c.silences);
    // Only the third button turns the switch off and restarts the save countdown.
    EXPECT_EQ (main->settingsSaveCountdown, c.silences ? MainComponent::saveDelayTicks : 0);

    AppSettings written;
    // The written settings carry the silenced choice as hideCableNotice.
    main->storeSettings (written);
    EXPECT_EQ (written.hideCableNotice, c.silences);

    // The next start's check: silenced, or back again.
    SimulatedAudio::setDeviceAvailable (SimulatedAudio::cableInputName, false);
    SimulatedAudio::setDeviceAvailable (SimulatedAudio::cableOutputName, false);
    main->checkVbCable (false);
    EXPECT_EQ (notice() != nullptr, ! c.silences);
}

INSTANTIATE_TEST_SUITE_P (
    CableCheck, CableNoticeButtons,
    ::testing::Values (ButtonCase { "OpenVendorPage", "公式ページを開く", true, false },
                       ButtonCase { "Later", "あとで", false, false },
                       ButtonCase { "Escape", nullptr, false, false },
                       ButtonCase { "NeverAgain", "今後表示しない", false, true }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// The program may quit while the notice is still open: the notice goes with the main
// window's content, and its late callback finds nobody to call.
TEST_F (CableCheck, AnOpenNoticeGoesWithTheMainWindowsContent)
{
    create();
    main->checkVbCable (true);
    // A SafePointer, so the window's deletion can be observed.
    juce::Component::SafePointer<juce::AlertWindow> window (notice());
    ASSERT_NE (window, nullptr);
    ASSERT_TRUE (window->isOnDesktop());

    // Deleting the main component takes its notice with it.
    main = nullptr;
    EXPECT_EQ (window, nullptr) << "freed with its owner";

    // The modal manager lets go of the deleted window on a later message.
    EXPECT_TRUE (testing_support::pumpUntil (5000, [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));

    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        EXPECT_EQ (dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)), nullptr);

    // The late callback opened no page.
    EXPECT_TRUE (opened.isEmpty());
}
