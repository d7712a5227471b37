// The preset model's share of the main component: the live state as a preset, the unsaved
// mark, switching, the dialogs that name, save and delete presets, and the preset header.

#include "ui/MainComponent.h"

#include "look/AlertBox.h"
#include "look/MenuText.h"
#include "look/Palette.h"
#include "ui/LaunchDialog.h"
#include "settings/AppSettings.h"
#include "look/Utf8.h"

namespace
{
/** The items of the preset header's "その他" menu. */
enum PresetMenuId : int
{
    overwriteId = 1,
    saveAsNewId,
    renameId,
    duplicateId,
    manageId
};

juce::String nameOf (const juce::XmlElement& preset)
{
    return preset.getStringAttribute ("name");
}

/** The snapshot text under another name, everything else as it was: renaming must not change
    what the live state is compared with.
*/
juce::String renamedSnapshot (const juce::String& snapshot, const juce::String& name)
{
    auto element = juce::parseXML (snapshot);

    if (element == nullptr)
        return {};

    element->setAttribute ("name", name);
    return MainComponent::presetToString (*element);
}

juce::String inUseCannotBeDeleted()
{
    return utf8 ("使用中のプリセットは削除できません。先に別のプリセットに切り替えてください。");
}

/** What a dialog says when the preset it named is no longer in the list under that name. */
juce::String notFound (const PresetReference& preset, const char* whatFailed)
{
    return utf8 ("「") + preset.getName() + utf8 ("」が見つからないため、") + utf8 (whatFailed);
}
}

//==============================================================================
void MainComponent::buildPresetHeader()
{
    presetLabel.setText (utf8 ("プリセット"), juce::dontSendNotification);
    presetLabel.setColour (juce::Label::textColourId, Palette::textDim);
    presetLabel.setJustificationType (juce::Justification::centredRight);
    presetBox.setTooltip (utf8 ("プリセットを切り替える（＊ = 保存していない変更あり）"));
    presetBox.onChange = [this] { requestSwitch (presetBox.getSelectedId() - 1); };

    for (auto* button : { &saveNewPresetButton, &overwritePresetButton, &presetMoreButton })
        button->filled = true;

    saveNewPresetButton.onClick = [this] { saveAsNewPreset(); };
    overwritePresetButton.onClick = [this] { overwriteCurrentPreset(); };
    presetMoreButton.onClick = [this] { showPresetMoreMenu(); };
    overwritePresetButton.setEnabled (presetDirty);

    for (auto* part : presetHeaderParts())
        addChildComponent (part);
}

void MainComponent::refreshPresetHeader()
{
    presetBox.clear (juce::dontSendNotification);

    for (int i = 0; i < presets.size(); ++i)
    {
        auto text = MenuText::fit (nameOf (*presets[i]));

        if (i == currentPreset && presetDirty)
            text << utf8 ("  ＊");

        // A box item needs some text; a nameless preset from a hand-edited file shows blank.
        presetBox.addItem (text.isNotEmpty() ? text : juce::String (" "), i + 1);
    }

    presetBox.setSelectedId (currentPreset + 1, juce::dontSendNotification);
    overwritePresetButton.setEnabled (presetDirty);

    presetList.updateContent();
    presetList.repaint();
    updatePresetButtons();
}

void MainComponent::showPresetMoreMenu()
{
    juce::PopupMenu menu;
    menu.addItem (overwriteId, utf8 ("上書き保存"), presetDirty);
    menu.addItem (saveAsNewId, utf8 ("新しいプリセットとして保存…"));
    menu.addItem (renameId, utf8 ("名前を変更…"));
    menu.addItem (duplicateId, utf8 ("複製"));
    menu.addSeparator();
    menu.addItem (manageId, utf8 ("プリセットの管理…"));

    const juce::Component::SafePointer<MainComponent> safe (this);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetMoreButton), [safe] (int id)
    {
        if (safe == nullptr)
            return;

        switch (id)
        {
            case overwriteId: safe->overwriteCurrentPreset(); break;
            case saveAsNewId: safe->saveAsNewPreset(); break;
            case renameId: safe->renamePreset (safe->currentPreset); break;
            case duplicateId: safe->duplicatePreset (safe->currentPreset); break;
            case manageId: safe->showPage (MainComponent::presetsPage); break;
            default: break;
        }
    });
}

//==============================================================================
std::unique_ptr<juce::XmlElement> MainComponent::createPresetXml (const juce::String& name) const
{
    auto preset = std::make_unique<juce::XmlElement> ("PRESET");
    preset->setAttribute ("name", name);
    preset->setAttribute ("inputGain", (double) engine.inputGainDb.load());
    preset->setAttribute ("outputGain", (double) engine.outputGainDb.load());
    engine.saveChainToXml (*preset);
    return preset;
}

juce::String MainComponent::snapshotOfStoredPreset (const juce::XmlElement& stored) const
{
    // What applying the stored preset would make of it, in the form createPresetXml writes:
    // gains as the sliders take them and the engine keeps them, the chain as it would load.
    const auto applied = [] (const juce::Slider& slider, double storedDb)
    {
        const juce::NormalisableRange<double> range (slider.getMinimum(), slider.getMaximum(), slider.getInterval());
        return (double) (float) range.snapToLegalValue (AppSettings::limitGain (storedDb));
    };

    juce::XmlElement preset ("PRESET");
    preset.setAttribute ("name", nameOf (stored));
    preset.setAttribute ("inputGain", applied (inputGainSlider, stored.getDoubleAttribute ("inputGain", 0.0)));
    preset.setAttribute ("outputGain", applied (outputGainSlider, stored.getDoubleAttribute ("outputGain", 0.0)));
    engine.renderStoredChain (stored, preset);
    return presetToString (preset);
}

juce::String MainComponent::presetToString (const juce::XmlElement& preset)
{
    return preset.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

void MainComponent::checkDirty()
{
    presetCheckPending = false;

    if (! juce::isPositiveAndBelow (currentPreset, presets.size()))
        return;

    // Both texts carry the name of the preset in use, so only the content can differ.
    const auto differs = presetToString (*createPresetXml (nameOf (*presets[currentPreset]))) != savedSnapshot;

    if (differs != presetDirty)
    {
        presetDirty = differs;
        refreshPresetHeader();
        settingsSaveCountdown = saveDelayTicks;
    }
}

void MainComponent::applyPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, presets.size()))
        return;

    applyingPreset = true;
    editorWindows.clear();

    const auto& preset = *presets[index];
    const auto failed = engine.loadChainFromXml (preset);

    // A preset may come from a hand-edited settings file: only finite gains within the
    // sliders' range reach the engine.
    inputGainSlider.setValue (AppSettings::limitGain (preset.getDoubleAttribute ("inputGain", 0.0)), juce::sendNotificationSync);
    outputGainSlider.setValue (AppSettings::limitGain (preset.getDoubleAttribute ("outputGain", 0.0)), juce::sendNotificationSync);
    engine.inputGainDb = (float) inputGainSlider.getValue();
    engine.outputGainDb = (float) outputGainSlider.getValue();

    currentPreset = index;
    ++presetsApplied;
    refreshChain();
    updateStatus();

    // The live state right after loading, not the stored element: a plug-in that reports its
    // state differently, or one that failed, must not mark the fresh preset dirty.
    savedSnapshot = presetToString (*createPresetXml (nameOf (*presets[index])));

    presetCheckPending = false;
    presetDirty = false;
    applyingPreset = false;
    refreshPresetHeader();
    settingsSaveCountdown = saveDelayTicks;

    if (! failed.isEmpty())
        showPresetMessage (juce::MessageBoxIconType::WarningIcon,
                           utf8 ("次のプラグインを読み込めませんでした:\n") + failed.joinIntoString ("\n"));
}

void MainComponent::requestSwitch (int index)
{
    const auto valid = juce::isPositiveAndBelow (index, presets.size());

    // One question at a time (the tray's menu still opens over it): the latest choice is what
    // the open question's answer switches to, and choosing the preset in use takes it back.
    if (switchQuestion != nullptr)
    {
        if (valid && index == currentPreset)
        {
            auto* takenBack = switchQuestion.getComponent();
            switchQuestion = nullptr;
            switchQuestionTarget = {};
            takenBack->exitModalState (0);
        }
        else if (valid)
        {
            switchQuestionTarget = PresetReference (presets, index);
            switchQuestion->toFront (true);
        }

        return;
    }

    if (! valid || index == currentPreset)
    {
        refreshPresetHeader();
        return;
    }

    // The mark may lag a change by up to a third of a second, and a change inside an editor
    // by two seconds: compare now, so that no unsaved change goes without the question.
    checkDirty();

    if (! presetDirty)
    {
        applyPreset (index);
        return;
    }

    const auto message = utf8 ("「") + nameOf (*presets[currentPreset])
                       + utf8 ("」に保存していない変更があります。保存してから切り替えますか？");

    auto* window = new AlertBox (utf8 ("プリセットの切り替え"), message, juce::MessageBoxIconType::QuestionIcon);
    window->setDescription (message);
    window->addButton (utf8 ("保存して切り替え"), AlertBox::accepted);
    window->addButton (utf8 ("保存せずに切り替え"), AlertBox::declined);
    window->addButton (utf8 ("キャンセル"), AlertBox::dismissed, juce::KeyPress (juce::KeyPress::escapeKey));

    // The presets asked about and asked for, as the user saw them: the answer finds them
    // wherever they are by then.
    const juce::Component::SafePointer<MainComponent> safe (this);
    const PresetReference asked (presets, currentPreset);
    switchQuestion = window;
    switchQuestionTarget = PresetReference (presets, index);

    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, asked, window] (int result)
    {
        if (safe == nullptr)
            return;

        auto& self = *safe;

        // Taken back by a choice of the preset in use.
        if (self.switchQuestion != window)
        {
            self.refreshPresetHeader();
            return;
        }

        const auto wanted = self.switchQuestionTarget.indexIn (self.presets);
        self.switchQuestion = nullptr;
        self.switchQuestionTarget = {};

        if (wanted < 0 || (result != AlertBox::accepted && result != AlertBox::declined))
        {
            self.refreshPresetHeader();
        }
        else if (asked.indexIn (self.presets) != self.currentPreset)
        {
            // The preset in use is no longer the one the question named: its answer would
            // save the wrong one. Ask again about what is in use now.
            self.requestSwitch (wanted);
        }
        else
        {
            if (result == AlertBox::accepted)
                self.overwriteCurrentPreset();

            self.applyPreset (wanted);
        }
    }), true);
}

//==============================================================================
void MainComponent::overwriteCurrentPreset()
{
    if (! juce::isPositiveAndBelow (currentPreset, presets.size()))
        return;

    presets.set (currentPreset, createPresetXml (nameOf (*presets[currentPreset])).release(), true);
    savedSnapshot = presetToString (*presets[currentPreset]);
    presetDirty = false;
    refreshPresetHeader();
    settingsSaveCountdown = saveDelayTicks;
}

void MainComponent::saveAsNewPreset()
{
    const auto proposal = makeUniquePresetName (utf8 ("プリセット ") + juce::String (presets.size() + 1), -1);

    // The state the prompt is opened over is what it saves, whatever the tray switches to
    // while it waits.
    const std::shared_ptr<const juce::XmlElement> state = createPresetXml ({});
    const auto appliedBefore = presetsApplied;

    askName (utf8 ("新しいプリセットとして保存"), proposal, [this, state, appliedBefore] (juce::String name)
    {
        auto preset = std::make_unique<juce::XmlElement> (*state);
        preset->setAttribute ("name", makeUniquePresetName (name, -1));
        const auto* added = presets.add (preset.release());

        // It becomes the preset in use only while the live state is still the one it holds: a
        // preset applied meanwhile stays in use.
        if (presetsApplied == appliedBefore)
        {
            currentPreset = presets.size() - 1;
            savedSnapshot = presetToString (*added);
            presetDirty = false;
        }

        refreshPresetHeader();
        settingsSaveCountdown = saveDelayTicks;
    });
}

void MainComponent::renamePreset (int index)
{
    if (! juce::isPositiveAndBelow (index, presets.size()))
        return;

    const PresetReference target (presets, index);

    askName (utf8 ("名前を変更"), target.getName(), [this, target] (juce::String name)
    {
        const auto at = target.indexIn (presets);

        if (at < 0)
        {
            showPresetMessage (juce::MessageBoxIconType::WarningIcon, notFound (target, "名前を変更できませんでした。"));
            return;
        }

        const auto newName = makeUniquePresetName (name, at);
        presets[at]->setAttribute ("name", newName);

        if (at == currentPreset)
        {
            // The reference keeps what it was, the state as applied or saved, under the new
            // name; the stored element may render differently and would make the mark stick.
            const auto renamed = renamedSnapshot (savedSnapshot, newName);
            savedSnapshot = renamed.isNotEmpty() ? renamed : presetToString (*presets[at]);
            checkDirty();
        }

        refreshPresetHeader();
        settingsSaveCountdown = saveDelayTicks;
    });
}

void MainComponent::duplicatePreset (int index)
{
    if (! juce::isPositiveAndBelow (index, presets.size()))
        return;

    auto copy = std::make_unique<juce::XmlElement> (*presets[index]);
    copy->setAttribute ("name", makeUniquePresetName (nameOf (*presets[index]) + utf8 (" のコピー"), -1));
    presets.insert (index + 1, copy.release());

    if (index < currentPreset)
        ++currentPreset;

    refreshPresetHeader();
    presetList.selectRow (index + 1);
    settingsSaveCountdown = saveDelayTicks;
}

void MainComponent::deletePreset (int index)
{
    if (! juce::isPositiveAndBelow (index, presets.size()))
        return;

    if (index == currentPreset)
    {
        showPresetMessage (juce::MessageBoxIconType::InfoIcon, inUseCannotBeDeleted());
        return;
    }

    const PresetReference target (presets, index);
    const auto message = utf8 ("「") + target.getName() + utf8 ("」を削除しますか？（元に戻せません）");

    auto* window = new AlertBox (utf8 ("プリセットの削除"), message, juce::MessageBoxIconType::WarningIcon);
    window->setDescription (message);
    window->addButton (utf8 ("削除"), AlertBox::accepted);
    window->addButton (utf8 ("キャンセル"), AlertBox::dismissed, juce::KeyPress (juce::KeyPress::escapeKey));

    const juce::Component::SafePointer<MainComponent> safe (this);

    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, target] (int result)
    {
        if (safe == nullptr || result != AlertBox::accepted)
            return;

        auto& self = *safe;
        const auto at = target.indexIn (self.presets);

        if (at < 0)
        {
            self.showPresetMessage (juce::MessageBoxIconType::WarningIcon, notFound (target, "削除できませんでした。"));
        }
        else if (at == self.currentPreset)
        {
            // The tray switched to it while the question was open.
            self.showPresetMessage (juce::MessageBoxIconType::InfoIcon, inUseCannotBeDeleted());
        }
        else
        {
            self.presets.remove (at);

            if (at < self.currentPreset)
                --self.currentPreset;

            self.settingsSaveCountdown = saveDelayTicks;
        }

        self.refreshPresetHeader();
    }), true);
}

juce::String MainComponent::makeUniquePresetName (const juce::String& base, int excludeIndex) const
{
    auto name = base.trim();

    if (name.isEmpty())
        name = utf8 ("プリセット");

    const auto clashes = [this, excludeIndex] (const juce::String& candidate)
    {
        for (int i = 0; i < presets.size(); ++i)
            if (i != excludeIndex && nameOf (*presets[i]) == candidate)
                return true;

        return false;
    };

    if (! clashes (name))
        return name;

    for (int n = 2;; ++n)
    {
        const auto candidate = name + " (" + juce::String (n) + ")";

        if (! clashes (candidate))
            return candidate;
    }
}

void MainComponent::askName (const juce::String& title, const juce::String& initialText,
                             std::function<void (juce::String)> onName)
{
    const auto message = utf8 ("プリセットの名前を入力してください");
    auto* window = new AlertBox (title, message, juce::MessageBoxIconType::NoIcon);
    window->setDescription (message);
    window->addTextEditor ("name", initialText, {});
    window->addButton ("OK", AlertBox::accepted, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (utf8 ("キャンセル"), AlertBox::dismissed, juce::KeyPress (juce::KeyPress::escapeKey));

    const juce::Component::SafePointer<MainComponent> safe (this);

    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe, window, onName] (int result)
    {
        const auto name = window->getTextEditorContents ("name").trim();

        if (safe != nullptr && result == AlertBox::accepted && name.isNotEmpty() && onName != nullptr)
            onName (name);
    }), true);

    if (auto* editor = window->getTextEditor ("name"))
    {
        // The framework puts a message box's buttons first in the focus order, so a window
        // manager's focus landed on "OK": the typed name went nowhere and Return took the
        // proposal. The name comes first, whenever and however the window gets the focus.
        editor->setExplicitFocusOrder (1);

        for (auto* child : window->getChildren())
            if (dynamic_cast<juce::Button*> (child) != nullptr)
                child->setExplicitFocusOrder (2);

        // Chosen whole once: the keys coming back later (from another window) leave the name as typed.
        editor->selectAll();
        editor->setSelectAllWhenFocused (false);
        editor->grabKeyboardFocus();
        takeFocusWhenShown (*window, editor);
    }
}

void MainComponent::showPresetMessage (juce::MessageBoxIconType icon, const juce::String& text)
{
    auto* window = new AlertBox ("Orlenza", text, icon);
    window->setDescription (text);
    window->addButton ("OK", AlertBox::dismissed, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    window->enterModalState (true, nullptr, true);
}
