// Adding effects to the chain (from the picker or from a ".vst3" file) and the windows of the
// plug-ins' editors.

#include "ui/MainComponent.h"

#include "ui/FileChooserKeys.h"
#include "ui/LaunchDialog.h"
#include "ui/PluginPickerComponent.h"
#include "ui/SlotView.h"
#include "ui/Vst3FileChooser.h"
#include "look/Utf8.h"
#include "look/Alerts.h"
#include "look/MenuText.h"

namespace
{
/** Where the ".vst3" chooser opens: the system's VST3 folder, or on a system without one the
    first of the default scan folders that exists.
*/
juce::File pluginFolderToStartIn (const AudioEngine& engine)
{
    const auto common = juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
                            .getChildFile ("Common Files").getChildFile ("VST3");

    if (common.isDirectory())
        return common;

    const auto defaults = engine.getDefaultVst3Paths();

    for (int i = 0; i < defaults.getNumPaths(); ++i)
        if (defaults[i].isDirectory())
            return defaults[i];

    return common;
}
}

//==============================================================================
void MainComponent::showPicker()
{
    // With nothing known yet, the first time scans instead; the scan opens the picker after.
    if (engine.getVst3Effects().isEmpty() && ! autoScanDone)
    {
        autoScanDone = true;
        startScan (true);
        return;
    }

    juce::Component::SafePointer<MainComponent> safeThis (this);

    auto onPick = [safeThis] (juce::PluginDescription description)
    {
        if (safeThis != nullptr)
            safeThis->addPlugin (description);
    };

    auto onAddFile = [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->choosePlugin();
    };

    auto onScan = [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->startScan (true);
    };

    // The search box has the focus once the window is up, so typing filters at once.
    auto* picker = new PluginPickerComponent (engine, std::move (onPick), std::move (onAddFile), std::move (onScan));
    launchDialog (picker, utf8 ("エフェクトを追加"), true, &picker->searchBox);
}

void MainComponent::addPlugin (const juce::PluginDescription& description)
{
    juce::String error;

    if (auto slot = engine.createSlot (description, nullptr, false, error))
    {
        auto chain = engine.slots;
        chain.push_back (std::move (slot));
        engine.setChain (chain);
    }

    if (error.isNotEmpty())
        showWarning (error);

    chainChanged();

    // The viewport clamps the position, so this shows the new card at the end of the row.
    cardViewport.setViewPosition (cardStrip.getWidth(), 0);
}

void MainComponent::choosePlugin()
{
    fileChooser = Vst3FileChooser::create (pluginFolderToStartIn (engine));

    FileChooserKeys::launch (*fileChooser, Vst3FileChooser::flags, [this] (const juce::FileChooser& chooser)
    {
        const auto result = chooser.getResult();

        if (result != juce::File())
            loadPluginFile (result);
    });
}

void MainComponent::loadPluginFile (const juce::File& file)
{
    juce::OwnedArray<juce::PluginDescription> found;

    for (auto* format : engine.formatManager.getFormats())
        format->findAllTypesForFile (found, file.getFullPathName());

    if (found.isEmpty())
    {
        showWarning (utf8 ("VST3プラグインとして読み込めませんでした。\n") + file.getFullPathName());
        return;
    }

    // Every type becomes known, instruments too; the next settings save keeps them.
    juce::Array<juce::PluginDescription> types;

    for (auto* type : found)
    {
        engine.knownPlugins.addType (*type);
        types.add (*type);
    }

    offerPluginTypes (types, file);
}

void MainComponent::offerPluginTypes (const juce::Array<juce::PluginDescription>& types, const juce::File& file)
{
    // The chain holds effects only.
    juce::Array<juce::PluginDescription> effects;

    for (const auto& type : types)
        if (! type.isInstrument)
            effects.add (type);

    if (effects.isEmpty())
    {
        showWarning (utf8 ("このファイルにはインストゥルメントしか入っていないため、エフェクトとして追加できません。\n")
                     + file.getFullPathName());
        return;
    }

    if (effects.size() == 1)
    {
        addPlugin (effects.getFirst());
        return;
    }

    juce::PopupMenu menu;

    for (int i = 0; i < effects.size(); ++i)
        menu.addItem (i + 1, MenuText::fit (effects.getReference (i).name));

    auto choices = std::make_shared<juce::Array<juce::PluginDescription>> (effects);
    juce::Component::SafePointer<MainComponent> safeThis (this);

    menu.showMenuAsync (juce::PopupMenu::Options(), [safeThis, choices] (int result)
    {
        if (safeThis != nullptr && juce::isPositiveAndNotGreaterThan (result, choices->size()) && result > 0)
            safeThis->addPlugin (choices->getReference (result - 1));
    });
}

//==============================================================================
void MainComponent::openEditor (int index)
{
    if (! juce::isPositiveAndBelow (index, engine.slots.size()))
        return;

    const auto slot = engine.slots[(size_t) index];
    const auto existing = editorWindows.find (slot.get());

    if (existing != editorWindows.end())
    {
        existing->second->toFront (true);
        return;
    }

    if (! SlotView::isLoaded (*slot))
    {
        showNotice (utf8 ("「") + slot->description.name
                    + utf8 ("」のプラグインが読み込まれていないため、設定画面を開けません。"));
        return;
    }

    auto& instance = *slot->instance;
    juce::AudioProcessorEditor* editor = instance.hasEditor() ? instance.createEditorIfNeeded() : nullptr;

    if (editor == nullptr)
        editor = new juce::GenericAudioProcessorEditor (instance);

    auto window = std::make_unique<PluginEditorWindow> (slot->description.name);
    auto* shown = window.get();
    juce::Component::SafePointer<MainComponent> safeThis (this);

    // The window's close button asks for its removal later, so that the window is not deleted
    // inside its own handler. By then the slot may be gone, or have another window.
    window->onClose = [safeThis, key = slot.get(), shown]
    {
        juce::MessageManager::callAsync ([safeThis, key, shown]
        {
            if (safeThis == nullptr)
                return;

            const auto entry = safeThis->editorWindows.find (key);

            if (entry != safeThis->editorWindows.end() && entry->second.get() == shown)
                safeThis->editorWindows.erase (entry);

            if (! safeThis->applyingPreset)
                safeThis->presetCheckPending = true;

            safeThis->settingsSaveCountdown = saveDelayTicks;
        });
    };

    window->setUsingNativeTitleBar (true);
    window->setContentOwned (editor, true);
    window->setResizable (editor->isResizable(), false);
    window->centreWithSize (window->getWidth(), window->getHeight());
    window->setVisible (true);
    window->setAlwaysOnTop (false);
    window->toFront (true);

    editorWindows[slot.get()] = std::move (window);
}

void MainComponent::closeEditor (PluginSlot* slot)
{
    editorWindows.erase (slot);
}
