/*
 * Fills the add-effect dialog: the engine's VST3 effect list is copied once at construction into
 * allPlugins, and applyFilter narrows it into shownPlugins, which the list box reads through the
 * ListBoxModel overrides. Every change of the search text reruns the filter and selects the first
 * match, so Return, a double-click or the add button can pick at once. Picking, scanning and
 * adding from a file all go through closeAndCall, which ends the modal dialog and then posts the
 * callback to the message queue. The pick call captures copies of the description and of onPick,
 * so it needs nothing of the component once the dialog has closed.
 */
#include "ui/PluginPickerComponent.h"

#include "look/Palette.h"
#include "look/Utf8.h"

PluginPickerComponent::PluginPickerComponent (AudioEngine& e,
                                              std::function<void (juce::PluginDescription)> pick,
                                              std::function<void()> addFile,
                                              std::function<void()> scan)
    : engine (e), onPick (std::move (pick)), onAddFile (std::move (addFile)), onScan (std::move (scan))
{
    // Read only here, so effects found by a later scan show only in a picker made after it.
    allPlugins = engine.getVst3Effects();

    searchBox.setTextToShowWhenEmpty (utf8 ("プラグイン名・メーカー名で検索"), Palette::textDim);
    searchBox.onTextChange = [this] { applyFilter(); };
    // Return in the search box picks the selected row, which applyFilter has set to the first
    // match.
    searchBox.onReturnKey = [this] { pickSelected(); };
    // The box has the keys from the start and keeps Escape for itself: close as the dialog would.
    searchBox.onEscapeKey = [this] { closeAndCall (nullptr); };
    addAndMakeVisible (searchBox);

    // The component is its own model: the list calls getNumRows and paintListBoxItem back on it.
    list.setModel (this);
    list.setRowHeight (30);
    list.setColour (juce::ListBox::backgroundColourId, Palette::card);
    list.setColour (juce::ListBox::outlineColourId, Palette::outline);
    list.setOutlineThickness (1);
    addAndMakeVisible (list);

    countLabel.setColour (juce::Label::textColourId, Palette::textDim);
    addAndMakeVisible (countLabel);

    emptyNote.setText (utf8 ("まだVSTが見つかっていません。\n「VSTをスキャン」を押してください。"), juce::dontSendNotification);
    emptyNote.setJustificationType (juce::Justification::centred);
    emptyNote.setColour (juce::Label::textColourId, Palette::textDim);
    // Lets clicks pass through to the list beneath, since the note has the same bounds.
    emptyNote.setInterceptsMouseClicks (false, false);
    // Hidden at first; applyFilter shows it only when no effects are known at all, not when the
    // search merely matches none.
    addChildComponent (emptyNote);

    addButton.setButtonText (utf8 ("追加"));
    addButton.setColour (juce::TextButton::buttonColourId, Palette::accent);
    addButton.onClick = [this] { pickSelected(); };
    addAndMakeVisible (addButton);

    scanButton.setButtonText (utf8 ("VSTをスキャン"));
    // The scan and file actions close the picker first, so their callbacks run only after it has
    // gone.
    scanButton.onClick = [this] { closeAndCall (onScan); };
    addAndMakeVisible (scanButton);

    addFileButton.setButtonText (utf8 ("ファイルから追加"));
    addFileButton.onClick = [this] { closeAndCall (onAddFile); };
    addAndMakeVisible (addFileButton);

    // Runs with empty text, so every known effect is listed and the first row selected before the
    // dialog shows.
    applyFilter();
    setSize (560, 520);
    // Lets the box take focus; visibilityChanged grabs it once the picker is showing.
    searchBox.setWantsKeyboardFocus (true);
}

//==============================================================================
void PluginPickerComponent::visibilityChanged()
{
    // Typing filters at once.
    if (isShowing())
        searchBox.grabKeyboardFocus();
}

void PluginPickerComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

void PluginPickerComponent::resized()
{
    // Example for the 560 by 520 size: the area is 528 by 488; search row 30 and gap 8 leave 450,
    // buttons 30 leave 420, then gap 6, count label 20 and gap 4 leave the list 390 high.
    auto area = getLocalBounds().reduced (16);
    searchBox.setBounds (area.removeFromTop (30));
    area.removeFromTop (8);

    auto buttons = area.removeFromBottom (30);
    // Add-from-file and scan sit at the left, the add button at the right, with empty space
    // between.
    addFileButton.setBounds (buttons.removeFromLeft (130));
    buttons.removeFromLeft (8);
    scanButton.setBounds (buttons.removeFromLeft (120));
    addButton.setBounds (buttons.removeFromRight (100));

    area.removeFromBottom (6);
    countLabel.setBounds (area.removeFromBottom (20));
    area.removeFromBottom (4);
    list.setBounds (area);
    // The note lies over the list in the same bounds.
    emptyNote.setBounds (area);
}

//==============================================================================
int PluginPickerComponent::getNumRows()
{
    return shownPlugins.size();
}

void PluginPickerComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // The list may ask for a row outside shownPlugins; such a row is left unpainted.
    if (! juce::isPositiveAndBelow (row, shownPlugins.size()))
        return;

    const auto& plugin = shownPlugins.getReference (row);

    if (selected)
        g.fillAll (Palette::accent.withAlpha (0.35f));
    else
        g.fillAll (row % 2 == 0 ? Palette::card : Palette::widget);

    // An effect with no manufacturer name shows a placeholder text in the maker column.
    const auto maker = plugin.manufacturerName.isEmpty() ? utf8 ("（メーカー不明）") : plugin.manufacturerName;
    g.setFont (juce::Font (14.5f, juce::Font::plain));
    g.setColour (Palette::textDim);
    // The maker goes in a 160 wide column from x 10, the name from x 180 to 10 short of the right
    // edge; each is fitted to one line.
    g.drawFittedText (maker, 10, 0, 160, height, juce::Justification::centredLeft, 1);

    g.setFont (juce::Font (16.0f, juce::Font::plain));
    g.setColour (Palette::text);
    g.drawFittedText (plugin.name, 180, 0, width - 190, height, juce::Justification::centredLeft, 1);
}

void PluginPickerComponent::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    pickSelected();
}

void PluginPickerComponent::returnKeyPressed (int)
{
    pickSelected();
}

//==============================================================================
void PluginPickerComponent::applyFilter()
{
    // Trimmed, so a query of only spaces counts as empty and lists everything.
    const auto query = searchBox.getText().trim();
    // clearQuick keeps the storage, as this runs on every change of the text.
    shownPlugins.clearQuick();

    // An effect is kept when its name or its maker contains the query, ignoring case; the order of
    // allPlugins is kept.
    for (const auto& plugin : allPlugins)
        if (query.isEmpty() || plugin.name.containsIgnoreCase (query)
            || plugin.manufacturerName.containsIgnoreCase (query))
            shownPlugins.add (plugin);

    list.updateContent();
    list.repaint();

    // The first match is selected so Return picks it; with no match, pickSelected finds no valid
    // row and does nothing.
    if (! shownPlugins.isEmpty())
        list.selectRow (0);

    // Example: 3 matches among 12 known effects show "3 / 12" followed by the unit text.
    countLabel.setText (juce::String (shownPlugins.size()) + " / " + juce::String (allPlugins.size()) + utf8 (" 個"),
                        juce::dontSendNotification);
    emptyNote.setVisible (allPlugins.isEmpty());
}

void PluginPickerComponent::pickSelected()
{
    const auto row = list.getSelectedRow();

    // No selection gives -1, which this range check refuses, as it does a stale row past the
    // filtered list.
    if (! juce::isPositiveAndBelow (row, shownPlugins.size()))
        return;

    // Copies of the description and of onPick are taken now, since the posted call runs after the
    // component may be deleted.
    const auto chosen = shownPlugins[row];
    const auto pick = onPick;

    closeAndCall ([pick, chosen]
    {
        if (pick != nullptr)
            pick (chosen);
    });
}

void PluginPickerComponent::closeAndCall (std::function<void()> callback)
{
    // Closing deletes the dialog and this component with it, so nothing of this is used after.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);

    // Posted even when no dialog is found, so the callback runs later on the message thread rather
    // than inside the click; a null callback, as Escape passes, only closes.
    juce::MessageManager::callAsync ([callback]
    {
        if (callback != nullptr)
            callback();
    });
}
