// The audio settings page: which devices to choose, the framework's device selector on the
// main device manager and the way to the virtual cable's vendor.

#include "ui/MainComponent.h"

#include "look/Palette.h"
#include "look/Utf8.h"

juce::URL MainComponent::cableVendorPage()
{
    return juce::URL ("https://vb-audio.com/Cable/");
}

void MainComponent::openWebPage (const juce::URL& address)
{
    if (onOpenWebPage != nullptr)
        onOpenWebPage (address);
    else
        address.launchInDefaultBrowser();
}

void MainComponent::buildAudioPage()
{
    auto& page = pages[audioPage];

    audioInfoLabel.setText (utf8 ("入力 = マイク、出力 = 「CABLE Input (VB-Audio Virtual Cable)」を選んでください。"
                                  "Discord / OBS 側のマイクは「CABLE Output」を選びます。\n"
                                  "おすすめの方式は「Windows Audio (安定モード)」です"
                                  "（マイクと CABLE の時計のズレを補正して、音切れを防ぎます）。"),
                            juce::dontSendNotification);
    audioInfoLabel.setColour (juce::Label::textColourId, Palette::textDim);
    audioInfoLabel.setJustificationType (juce::Justification::topLeft);
    page.addAndMakeVisible (audioInfoLabel);

    // Every type of the main manager, the stable-mode ones included; what the user changes
    // here comes back through this component's change listener. The selector lives only while
    // its page shows: its input meter makes the device manager measure the microphone in every
    // audio block, and its timers poll the device.
    page.onShowingChanged = [this, &page] (bool showing)
    {
        if (! showing)
        {
            deviceSelector = nullptr;
            return;
        }

        deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent> (engine.deviceManager, 1, 2, 2, 2,
                                                                               false, false, false, false);
        deviceSelector->setItemHeight (30);
        page.addAndMakeVisible (*deviceSelector);
    };

    cableVendorButton.setButtonText (utf8 ("VB-CABLE の公式ページを開く"));
    cableVendorButton.setTooltip (cableVendorPage().toString (false));
    cableVendorButton.onClick = [this] { openWebPage (cableVendorPage()); };
    page.addAndMakeVisible (cableVendorButton);

    page.onLayout = [this] (juce::Rectangle<int> area)
    {
        const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        const auto buttonWidth = juce::jmin (w, 220);

        cableVendorButton.setBounds (area.getRight() - buttonWidth, y, buttonWidth, juce::jmin (h, 32));
        const auto infoWidth = juce::jmax (0, w - buttonWidth - 12);
        const auto infoHeight = juce::jmin (h, juce::jmax (48, textHeightOf (audioInfoLabel, infoWidth)));
        audioInfoLabel.setBounds (x, y, infoWidth, infoHeight);

        const auto cardTop = infoHeight + 8;
        const juce::Rectangle<int> card (x, y + cardTop, juce::jmin (w, 760), juce::jmax (0, juce::jmin (h - cardTop, 420)));
        pages[audioPage].panels.add (card);

        if (deviceSelector != nullptr)
            deviceSelector->setBounds (card.reduced (16));
    };
}
