/*
 * Edits the engine's scan folders in a dialog holding a folder list, a reset button and a close
 * button. The list starts from engine.scanPath, and every change stays in the list until the
 * destructor copies it back and calls onClose, so closing by the button or by the window writes
 * the folders back in the same way. The component listens to focus changes anywhere on the desktop
 * to repaint a focus ring over the list box inside pathList, found among pathList's children.
 */
#include "ui/ScanSettingsComponent.h"

#include "look/FocusRing.h"
#include "look/Palette.h"
#include "look/Utf8.h"

ScanSettingsComponent::ScanSettingsComponent (AudioEngine& e, std::function<void()> close)
    : engine (e), onClose (std::move (close))
{
    noteLabel.setText (utf8 ("VSTを探すフォルダ（サブフォルダも探します）。メーカー独自のフォルダに入っている場合は「+」で追加してください。"),
                       juce::dontSendNotification);
    noteLabel.setColour (juce::Label::textColourId, Palette::textDim);
    noteLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (noteLabel);

    pathList.setColour (juce::FileSearchPathListComponent::backgroundColourId, Palette::card);
    pathList.setPath (engine.scanPath);
    addAndMakeVisible (pathList);

    // Only the list changes here; the engine takes it when the dialog closes.
    resetButton.setButtonText (utf8 ("初期設定に戻す"));
    resetButton.onClick = [this] { pathList.setPath (engine.getDefaultVst3Paths()); };
    addAndMakeVisible (resetButton);

    closeButton.setButtonText (utf8 ("閉じる"));
    closeButton.setColour (juce::TextButton::buttonColourId, Palette::accent);
    closeButton.onClick = [this]
    {
        // Leaving the modal state closes the dialog; the folders are written back by the
        // destructor, not here.
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState (0);
    };
    addAndMakeVisible (closeButton);

    setSize (560, 360);
    // Removed first thing in the destructor, so no focus change reaches a component being
    // destroyed.
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

ScanSettingsComponent::~ScanSettingsComponent()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    engine.scanPath = pathList.getPath();

    if (onClose != nullptr)
        onClose();
}

void ScanSettingsComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

void ScanSettingsComponent::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the children in this component's coordinates, because the list box draws no focus
    // of its own; nothing is drawn when pathList holds no ListBox.
    if (auto* list = folderList(); list != nullptr && FocusRing::shows (*list))
        FocusRing::draw (g, getLocalArea (list, list->getLocalBounds()).toFloat(), 0.0f);
}

juce::ListBox* ScanSettingsComponent::folderList() const
{
    // Only pathList's direct children are searched; the first ListBox among them is returned.
    for (auto* child : pathList.getChildren())
        if (auto* list = dynamic_cast<juce::ListBox*> (child))
            return list;

    return nullptr;
}

void ScanSettingsComponent::globalFocusChanged (juce::Component*)
{
    // The ring over the list comes and goes with the focus.
    repaint();
}

void ScanSettingsComponent::resized()
{
    auto area = getLocalBounds().reduced (16);
    // At 560 × 360 the inner area is 528 × 328; the note, the 30 px button row and the 10 px gap
    // leave 244 for the list.
    noteLabel.setBounds (area.removeFromTop (44));

    auto buttons = area.removeFromBottom (30);
    closeButton.setBounds (buttons.removeFromRight (100));
    buttons.removeFromRight (8);
    resetButton.setBounds (buttons.removeFromRight (140));

    area.removeFromBottom (10);
    pathList.setBounds (area);
}
