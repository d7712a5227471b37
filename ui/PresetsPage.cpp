// The presets page: the list of presets, its buttons, and preset files.

#include "ui/MainComponent.h"

#include "look/AlertBox.h"
#include "look/Palette.h"
#include "settings/OutsideText.h"
#include "ui/FileChooserKeys.h"
#include "ui/GainText.h"
#include "ui/PresetFile.h"
#include "look/Utf8.h"

namespace
{
// Where the file choosers start: the documents folder, or the home folder where there is no
// documents folder (a fresh account on a desktop that never made the user folders), since a
// file proposed in a folder that does not exist cannot be written.
juce::File presetFolder()
{
    // isDirectory decides, so a documents path that is missing or is not a folder falls back to
    // the home folder.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    return documents.isDirectory() ? documents : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
}

//==============================================================================
void MainComponent::buildPresetsPage()
{
    // The page's controls are children of pages[presetsPage]; page.onLayout below gives them their
    // bounds.
    auto& page = pages[presetsPage];

    presetsInfoLabel.setText (utf8 ("プリセットには「エフェクトの構成（順番・オン/オフ・各設定）」と「入力/出力ゲイン」が入ります。"
                                    "デバイス・バッファサイズ・モニターはどのプリセットでも共通です。ダブルクリックで切り替え。"),
                              juce::dontSendNotification);
    presetsInfoLabel.setColour (juce::Label::textColourId, Palette::textDim);
    presetsInfoLabel.setJustificationType (juce::Justification::topLeft);
    page.addAndMakeVisible (presetsInfoLabel);

    presetList.setModel (&presetListModel);
    presetList.setRowHeight (56);
    presetList.setColour (juce::ListBox::backgroundColourId, Palette::card);
    presetList.setColour (juce::ListBox::outlineColourId, Palette::outline);
    presetList.setOutlineThickness (1);
    page.addAndMakeVisible (presetList);

    // Each button with its label; the loop sets the text through utf8 and adds the button to the
    // page.
    const std::pair<juce::TextButton*, const char*> texts[] {
        { &presetSwitchButton, "このプリセットに切り替え" },
        { &presetOverwriteButton, "使用中のプリセットに上書き保存" },
        { &presetSaveNewButton, "今の状態を新しく保存…" },
        { &presetRenameButton, "名前を変更…" },
        { &presetDuplicateButton, "複製" },
        { &presetDeleteButton, "削除" },
        { &presetUpButton, "↑ 上へ" },
        { &presetDownButton, "↓ 下へ" },
        { &presetExportButton, "ファイルに書き出す…" },
        { &presetImportButton, "ファイルから読み込む…" },
    };

    for (const auto& [button, text] : texts)
    {
        button->setButtonText (utf8 (text));
        page.addAndMakeVisible (button);
    }

    presetSwitchButton.setColour (juce::TextButton::buttonColourId, Palette::accent);
    presetDeleteButton.setColour (juce::TextButton::textColourOffId, Palette::danger);

    // Each click reads the selected row at the moment of the click, not when the page is built; it
    // is -1 with no selection, for which movePreset and exportPreset return at once.
    const auto selected = [this] { return presetList.getSelectedRow(); };
    presetSwitchButton.onClick = [this, selected] { requestSwitch (selected()); };
    presetOverwriteButton.onClick = [this] { overwriteCurrentPreset(); };
    presetSaveNewButton.onClick = [this] { saveAsNewPreset(); };
    presetRenameButton.onClick = [this, selected] { renamePreset (selected()); };
    presetDuplicateButton.onClick = [this, selected] { duplicatePreset (selected()); };
    presetDeleteButton.onClick = [this, selected] { deletePreset (selected()); };
    // Up and down move by one place; movePreset ignores a step past either end.
    presetUpButton.onClick = [this, selected] { movePreset (selected(), -1); };
    presetDownButton.onClick = [this, selected] { movePreset (selected(), 1); };
    presetExportButton.onClick = [this, selected] { exportPreset (selected()); };
    presetImportButton.onClick = [this] { importPreset(); };

    // The area the page gives: a 44 high info text, then the list on the left and a 250 wide
    // column of buttons on the right, 16 apart.
    page.onLayout = [this] (juce::Rectangle<int> area)
    {
        presetsInfoLabel.setBounds (area.removeFromTop (44));
        area.removeFromTop (8);

        auto column = area.removeFromRight (250);
        area.removeFromRight (16);
        presetList.setBounds (area);

        // Each button is 34 high and followed by its own gap; the 18 pixel gaps separate groups of
        // buttons.
        const auto place = [&column] (juce::Component& c, int gapAfter)
        {
            c.setBounds (column.removeFromTop (34));
            column.removeFromTop (gapAfter);
        };

        place (presetSwitchButton, 18);
        place (presetOverwriteButton, 8);
        place (presetSaveNewButton, 18);
        place (presetRenameButton, 8);
        place (presetDuplicateButton, 8);

        // Up and down share one 34 high row: in a 250 wide row, up takes 250 / 2 - 4 = 121, then
        // the 8 gap, and down the remaining 121.
        auto row = column.removeFromTop (34);
        column.removeFromTop (18);
        presetUpButton.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), row.getWidth() / 2 - 4)));
        row.removeFromLeft (8);
        presetDownButton.setBounds (row);

        place (presetExportButton, 8);
        place (presetImportButton, 18);
        place (presetDeleteButton, 0);
    };

    // Buttons start in the state that matches the selection at build time.
    updatePresetButtons();
}

void MainComponent::updatePresetButtons()
{
    const auto selected = presetList.getSelectedRow();
    // A selection of -1, or one past the list, makes valid false.
    const auto valid = juce::isPositiveAndBelow (selected, presets.size());

    // The preset in use can be neither switched to nor deleted; overwrite depends only on
    // presetDirty, not on the selection.
    presetSwitchButton.setEnabled (valid && selected != currentPreset);
    presetOverwriteButton.setEnabled (presetDirty);
    presetRenameButton.setEnabled (valid);
    presetDuplicateButton.setEnabled (valid);
    presetDeleteButton.setEnabled (valid && selected != currentPreset);
    // Up needs a row above and down a row below: with 3 presets, row 0 enables only down and row 2
    // only up.
    presetUpButton.setEnabled (valid && selected > 0);
    presetDownButton.setEnabled (valid && selected < presets.size() - 1);
    presetExportButton.setEnabled (valid);
}

void MainComponent::movePreset (int index, int step)
{
    const auto other = index + step;

    // Both places must be inside the list, so moving the first up or the last down does nothing.
    if (! juce::isPositiveAndBelow (index, presets.size()) || ! juce::isPositiveAndBelow (other, presets.size()))
        return;

    presets.swap (index, other);

    // currentPreset follows the preset in use when it is one of the two swapped, so the in-use
    // mark stays on the same element.
    if (currentPreset == index)
        currentPreset = other;
    else if (currentPreset == other)
        currentPreset = index;

    refreshPresetHeader();
    // The selection follows the moved preset, so pressing again keeps moving it.
    presetList.selectRow (other);
    // Set back to saveDelayTicks on every move, so quick repeated moves keep restarting the
    // countdown.
    settingsSaveCountdown = saveDelayTicks;
}

//==============================================================================
int MainComponent::PresetListModel::getNumRows()
{
    return owner.presets.size();
}

void MainComponent::PresetListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, owner.presets.size()))
        return;

    const auto& preset = *owner.presets[row];
    // The in-use row gets a badge, the unsaved note when presetDirty is set, and a bold name.
    const auto inUse = row == owner.currentPreset;

    g.fillAll (selected ? Palette::accent.withAlpha (0.3f) : (row % 2 == 0 ? Palette::widget : Palette::card));

    // Inner area 16 pixels in at the sides and 6 at top and bottom; jmax keeps it from a negative
    // size in a narrow list.
    juce::Rectangle<int> content (16, 6, juce::jmax (0, width - 32), juce::jmax (0, height - 12));

    if (inUse)
    {
        // A 70 wide strip at the right holds a 64 by 24 badge centred in it; in a 56 high row the
        // content is 44 high, so the badge top is 6 + (44 - 24) / 2 = 16.
        const auto strip = content.removeFromRight (juce::jmin (content.getWidth(), 70));
        const juce::Rectangle<int> badge (strip.getX() + (strip.getWidth() - 64) / 2,
                                          6 + (content.getHeight() - 24) / 2, 64, 24);
        g.setColour (Palette::accent);
        g.fillRoundedRectangle (badge.toFloat(), 12.0f);
        g.setColour (Palette::text);
        g.setFont (juce::Font (14.0f, juce::Font::bold));
        g.drawText (utf8 ("使用中"), badge, juce::Justification::centred, false);

        if (owner.presetDirty)
        {
            // The unsaved note takes up to 140 more pixels left of the badge, so the name and
            // detail lines get shorter.
            const auto note = content.removeFromRight (juce::jmin (content.getWidth(), 140));
            g.setColour (Palette::warning);
            g.setFont (juce::Font (14.0f, juce::Font::plain));
            g.drawText (utf8 ("＊ 未保存の変更あり"), note, juce::Justification::centredRight, false);
        }
    }

    // The upper half plus 2 holds the name, aligned to its bottom: 24 of 44 in a 56 high row; the
    // detail line takes the rest from its top.
    const auto nameLine = content.removeFromTop (juce::jmin (content.getHeight(), content.getHeight() / 2 + 2));
    g.setColour (Palette::text);
    g.setFont (juce::Font (16.5f, inUse ? juce::Font::bold : juce::Font::plain));
    g.drawText (preset.getStringAttribute ("name"), nameLine, juce::Justification::bottomLeft, true);

    int slotCount = 0;

    // Only SLOT children are counted, so other child elements do not add to the effect count.
    for (auto* slot : preset.getChildWithTagNameIterator ("SLOT"))
    {
        juce::ignoreUnused (slot);
        ++slotCount;
    }

    // Missing gains are shown as 0.0 through formatGainDb.
    const auto detail = utf8 ("エフェクト ") + juce::String (slotCount)
                      + utf8 (" 個   入力ゲイン ") + formatGainDb (preset.getDoubleAttribute ("inputGain", 0.0))
                      + utf8 ("   出力ゲイン ") + formatGainDb (preset.getDoubleAttribute ("outputGain", 0.0));
    g.setColour (Palette::textDim);
    g.setFont (juce::Font (14.0f, juce::Font::plain));
    g.drawText (detail, content, juce::Justification::topLeft, true);
}

// Double-click and Return hand the row straight to requestSwitch, as the switch button does.
void MainComponent::PresetListModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    owner.requestSwitch (row);
}

void MainComponent::PresetListModel::returnKeyPressed (int row)
{
    owner.requestSwitch (row);
}

// Any change of selection sets the buttons to match it.
void MainComponent::PresetListModel::selectedRowsChanged (int)
{
    owner.updatePresetButtons();
}

//==============================================================================
void MainComponent::exportPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, presets.size()))
        return;

    const auto& preset = *presets[index];
    // Proposes the preset's name, made legal as a file name, with the preset extension, in the
    // start folder.
    const auto start = presetFolder().getChildFile (juce::File::createLegalFileName (preset.getStringAttribute ("name"))
                                                       + "." + PresetFile::extension);
    fileChooser = std::make_unique<juce::FileChooser> (utf8 ("プリセットを書き出す"), start,
                                                       juce::String ("*.") + PresetFile::extension, true);

    // What is written is the preset as it is now; unsaved changes of the preset in use are
    // not part of it, which the user is told once the file is written.
    const auto copy = std::make_shared<const juce::XmlElement> (preset);

    // checkDirty runs first so presetDirty is current when leavesChangesOut reads it; only the
    // preset in use can leave changes out.
    if (index == currentPreset)
        checkDirty();

    const auto leavesChangesOut = index == currentPreset && presetDirty;
    // The chooser answers later, so the callback checks that the main component still exists
    // before it writes.
    const juce::Component::SafePointer<MainComponent> safe (this);

    FileChooserKeys::launch (*fileChooser,
                             juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                 | juce::FileBrowserComponent::warnAboutOverwriting,
                             [safe, copy, leavesChangesOut] (const juce::FileChooser& chooser)
                             {
                                 const auto file = chooser.getResult();

                                 // A cancelled chooser gives the default File, so nothing is
                                 // written.
                                 if (safe != nullptr && file != juce::File())
                                     safe->writePresetFile (*copy, file, leavesChangesOut);
                             });
}

void MainComponent::writePresetFile (const juce::XmlElement& preset, const juce::File& chosen, bool leavesChangesOut)
{
    // A failure shows the path and the reason; a success is reported only when unsaved changes
    // were left out, and otherwise stays silent.
    const auto write = [this, leavesChangesOut] (const juce::XmlElement& element, const juce::File& file)
    {
        if (const auto result = PresetFile::write (element, file); result.failed())
            showPresetMessage (juce::MessageBoxIconType::WarningIcon,
                               utf8 ("書き出せませんでした:\n") + file.getFullPathName() + "\n" + result.getErrorMessage());
        else if (leavesChangesOut)
            showPresetMessage (juce::MessageBoxIconType::InfoIcon,
                               utf8 ("保存済みの内容を書き出しました。保存していない変更はファイルに入っていません。"
                                     "入れるには、先に上書き保存してから書き出してください。"));
    };

    // A name already ending in the extension went through the chooser's overwrite warning, so it
    // is written at once.
    if (chosen.hasFileExtension (PresetFile::extension))
    {
        write (preset, chosen);
        return;
    }

    // The chooser asked about the name as typed; the name with its new extension may be
    // another file that exists.
    const auto file = chosen.withFileExtension (PresetFile::extension);

    // Example: typing "live" gives "live.orlzpreset"; if that file exists, the question below
    // asks, since the chooser never saw that name.
    if (! file.exists())
    {
        write (preset, file);
        return;
    }

    const auto message = utf8 ("「") + file.getFileName() + utf8 ("」は既にあります。置き換えますか？");
    // Created with new and entered modal with deletion when dismissed, the last argument of
    // enterModalState.
    auto* window = new AlertBox (utf8 ("プリセットを書き出す"), message, juce::MessageBoxIconType::WarningIcon);
    window->setDescription (message);
    window->addButton (utf8 ("置き換える"), AlertBox::accepted);
    // Escape gives dismissed, so it cancels like the button.
    window->addButton (utf8 ("キャンセル"), AlertBox::dismissed, juce::KeyPress (juce::KeyPress::escapeKey));

    const juce::Component::SafePointer<MainComponent> safe (this);
    // The preset is copied again because the caller's reference need not live until the answer
    // comes.
    const auto copy = std::make_shared<const juce::XmlElement> (preset);

    // Only accepted writes, and only while the main component exists, since write uses this.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, copy, file, write] (int result)
    {
        if (safe != nullptr && result == AlertBox::accepted)
            write (*copy, file);
    }), true);
}

void MainComponent::importPreset()
{
    // The filter offers both extensions, as files of either read alike.
    fileChooser = std::make_unique<juce::FileChooser> (utf8 ("プリセットを読み込む"), presetFolder(),
                                                       juce::String ("*.") + PresetFile::extension
                                                           + ";*." + PresetFile::formerExtension,
                                                       true);
    const juce::Component::SafePointer<MainComponent> safe (this);

    FileChooserKeys::launch (*fileChooser, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                             [safe] (const juce::FileChooser& chooser)
                             {
                                 const auto file = chooser.getResult();

                                 if (safe != nullptr && file != juce::File())
                                     safe->importPresetFile (file);
                             });
}

void MainComponent::importPresetFile (const juce::File& file)
{
    bool tooLarge = false;
    // tooLarge separates a refusal for size from every other reason read returns null.
    auto preset = PresetFile::read (file, &tooLarge);

    // Any refusal leaves the list unchanged.
    if (preset == nullptr)
    {
        // A file refused for its size alone says why, so that the user does not look for a
        // fault in its content.
        const auto text = utf8 ("Orlenza のプリセットファイルではありません")
                        + (tooLarge ? utf8 ("\n（") + juce::String (OutsideText::maxPresetBytes / (1024 * 1024))
                                       + utf8 (" MB を超えるファイルは読み込みません）") : juce::String());
        showPresetMessage (juce::MessageBoxIconType::WarningIcon, text);
        return;
    }

    // A preset without a name attribute is named after the file, without its extension.
    const auto name = preset->hasAttribute ("name") ? preset->getStringAttribute ("name")
                                                    : file.getFileNameWithoutExtension();
    // makeUniquePresetName settles the final name before the preset joins the list.
    preset->setAttribute ("name", makeUniquePresetName (name, -1));
    // The list takes ownership of the element; the import goes at the end and does not become the
    // preset in use.
    presets.add (preset.release());

    refreshPresetHeader();
    // The new last row is selected, so the imported preset is shown selected.
    presetList.selectRow (presets.size() - 1);
    settingsSaveCountdown = saveDelayTicks;
}
