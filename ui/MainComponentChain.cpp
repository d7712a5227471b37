// Every change the user makes to the chain, from the dashboard's cards and the chain page's
// rows alike: switching a slot, moving it, removing it, and the card menu.
//
// Each follows one pattern: publish an edited copy of the chain (or store the slot's atomic
// bypass flag), refresh the views, ask for the preset's dirty check unless a preset is being
// applied, and start the save countdown.

#include "ui/MainComponent.h"

#include "ui/SlotView.h"
#include "look/Utf8.h"

namespace
{
/** The items of a card's menu. */
enum CardMenuId : int
{
    openEditorId = 1,
    moveBackId,
    moveOnId,
    removeId
};
}

void MainComponent::connectChainHandlers()
{
    cardStrip.onToggle = [this] (int index, bool on) { switchSlot (index, on); };
    cardStrip.onMove = [this] (int from, int to) { moveChainSlot (from, to); };
    cardStrip.onOpen = [this] (int index) { openEditor (index); };
    cardStrip.onMenu = [this] (int index, juce::Component* anchor) { showCardMenu (index, anchor); };

    // A scan started from the picker opens it again when it ends.
    afterPickerScan = [this] { showPicker(); };
}

void MainComponent::chainChanged()
{
    refreshChain();

    if (! applyingPreset)
        presetCheckPending = true;

    settingsSaveCountdown = saveDelayTicks;
}

void MainComponent::switchSlot (int index, bool on)
{
    if (! juce::isPositiveAndBelow (index, engine.slots.size()))
        return;

    // The audio thread reads the flag in its next block: nothing is published.
    SlotView::switchTo (*engine.slots[(size_t) index], on);
    chainChanged();
}

void MainComponent::moveChainSlot (int from, int to)
{
    engine.moveSlot (from, to);
    chainChanged();
}

void MainComponent::removeChainSlot (int index)
{
    if (! juce::isPositiveAndBelow (index, engine.slots.size()))
        return;

    // No editor outlives its plug-in.
    closeEditor (engine.slots[(size_t) index].get());

    auto chain = engine.slots;
    chain.erase (chain.begin() + index);
    engine.setChain (chain);
    // chain now holds the audio thread's previous chain; the removed plug-in goes with it here,
    // on the message thread.
    chain.clear();

    chainChanged();
}

//==============================================================================
void MainComponent::showCardMenu (int index, juce::Component* anchor)
{
    const auto count = (int) engine.slots.size();

    if (! juce::isPositiveAndBelow (index, count))
        return;

    juce::PopupMenu menu;
    menu.addItem (openEditorId, utf8 ("設定（プラグイン画面）を開く"));
    menu.addSeparator();
    menu.addItem (moveBackId, utf8 ("← 前へ移動"), index > 0);
    menu.addItem (moveOnId, utf8 ("次へ移動 →"), index < count - 1);
    menu.addSeparator();
    menu.addItem (removeId, utf8 ("削除"));

    // The choice arrives later, when the chain may have changed: it acts on the slot the menu
    // was opened for, wherever that slot is by then.
    std::weak_ptr<PluginSlot> target = engine.slots[(size_t) index];
    juce::Component::SafePointer<MainComponent> safeThis (this);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (anchor),
                        [safeThis, target] (int result)
                        {
                            if (safeThis != nullptr)
                                safeThis->cardMenuChosen (target, result);
                        });
}

void MainComponent::cardMenuChosen (const std::weak_ptr<PluginSlot>& target, int result)
{
    const auto slot = target.lock();
    const auto found = std::find (engine.slots.begin(), engine.slots.end(), slot);

    if (slot == nullptr || found == engine.slots.end())
        return;

    const auto index = (int) std::distance (engine.slots.begin(), found);

    switch (result)
    {
        case openEditorId: openEditor (index); break;
        case moveBackId: moveChainSlot (index, index - 1); break;
        case moveOnId: moveChainSlot (index, index + 1); break;
        case removeId: removeChainSlot (index); break;
        default: break;
    }
}
