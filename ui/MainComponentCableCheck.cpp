// The cable check: the virtual cable is what carries the voice to other programs, so a first
// start without it explains where to get it.

#include "ui/MainComponent.h"
#include "look/AlertBox.h"
#include "look/Utf8.h"
#include "ui/CableDevices.h"

#include <algorithm>

namespace
{
bool anyIs (const juce::StringArray& names, bool (*isCableSide) (const juce::String&))
{
    return std::any_of (names.begin(), names.end(), isCableSide);
}

/** Whether a device type of the manager lists either half of the cable. */
bool cableIsListed (juce::AudioDeviceManager& manager)
{
    for (auto* type : manager.getAvailableDeviceTypes())
    {
        type->scanForDevices();

        if (anyIs (type->getDeviceNames (false), CableDevices::isCableInput)
            || anyIs (type->getDeviceNames (true), CableDevices::isCableOutput))
            return true;
    }

    return false;
}
}

void MainComponent::checkVbCable (bool force)
{
    if (! force && (! cableNoticeSwitch.getToggleState() || cableIsListed (engine.deviceManager)))
        return;

    // One notice at a time: a second call while it is open has nothing to add.
    if (cableNotice != nullptr)
        return;

    cableNotice = std::make_unique<AlertBox> (
        utf8 ("VB-CABLE が見つかりません"),
        utf8 ("Discord や OBS に声を届けるには、無料の仮想オーディオケーブル「VB-CABLE」が必要です。\n"
              "Orlenza には同梱していないので、公式ページからダウンロードしてインストールしてください。\n\n"
              "1. 「公式ページを開く」を押す\n"
              "2. VBCABLE_Driver_Pack をダウンロードして展開する\n"
              "3. VBCABLE_Setup_x64.exe を右クリック →「管理者として実行」→「Install Driver」\n"
              "4. PC を再起動して、Orlenza の出力デバイスに「CABLE Input」を選ぶ\n\n"
              "VB-CABLE は VB-Audio Software の別のソフトです。"),
        juce::MessageBoxIconType::NoIcon, nullptr);

    cableNotice->addButton (utf8 ("公式ページを開く"), AlertBox::accepted);
    cableNotice->addButton (utf8 ("あとで"), AlertBox::dismissed, juce::KeyPress (juce::KeyPress::escapeKey));
    cableNotice->addButton (utf8 ("今後表示しない"), AlertBox::declined);

    // The window belongs to this component, so it also goes when the program quits with the
    // notice still open; the framework then still calls back, and finds nobody.
    juce::Component::SafePointer<MainComponent> safe (this);

    cableNotice->enterModalState (true, juce::ModalCallbackFunction::create ([safe] (int result)
    {
        if (safe == nullptr)
            return;

        if (result == AlertBox::accepted)
            safe->openWebPage (cableVendorPage());

        if (result == AlertBox::declined)
        {
            safe->cableNoticeSwitch.setToggleState (false, juce::dontSendNotification);
            safe->settingsSaveCountdown = saveDelayTicks;
        }

        safe->cableNotice = nullptr;
    }), false);
}
