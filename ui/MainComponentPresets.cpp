// The preset header and the preset model's share of the main component.

#include "ui/MainComponent.h"

#include "look/Palette.h"

void MainComponent::buildPresetHeader()
{
    presetLabel.setText (juce::String::fromUTF8 ("プリセット"), juce::dontSendNotification);
    presetLabel.setColour (juce::Label::textColourId, Palette::textDim);
    presetLabel.setJustificationType (juce::Justification::centredRight);
    presetBox.setTooltip (juce::String::fromUTF8 ("プリセットを切り替える（＊ = 保存していない変更あり）"));

    for (auto* button : { &saveNewPresetButton, &overwritePresetButton, &presetMoreButton })
        button->filled = true;

    overwritePresetButton.setEnabled (presetDirty);

    for (auto* part : presetHeaderParts())
        addChildComponent (part);
}

void MainComponent::checkDirty()
{
    presetCheckPending = false;

    if (! juce::isPositiveAndBelow (currentPreset, presets.size()))
        return;
}

void MainComponent::requestSwitch (int)
{
}
