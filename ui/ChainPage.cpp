// The effect chain page: the chain as a list of rows, the list's model, and the refresh that
// brings every view of the chain up to date.

#include "ui/MainComponent.h"

#include "look/Palette.h"
#include "ui/SlotView.h"
#include "look/Utf8.h"
#include "look/Alerts.h"

namespace
{
/** "2.  Name   (Maker)": the row's number, the plug-in's name and, when known, its maker. */
juce::String rowText (int row, const PluginSlot& slot)
{
    // Rows are zero-based and the text counts from one: row 1 begins "2.  " and then the slot's
    // stored name.
    auto text = juce::String (row + 1) + ".  " + slot.description.name;

    // A slot without its plug-in shows the not-loaded text in the maker's place and returns before
    // the maker is looked at.
    if (! SlotView::isLoaded (slot))
        return text + "   (" + SlotView::notLoadedText() + ")";

    // An empty maker adds nothing, so the text ends at the plug-in's name.
    if (slot.description.manufacturerName.isNotEmpty())
        text << "   (" << slot.description.manufacturerName << ")";

    return text;
}
}

//==============================================================================
MainComponent::RowComponent::RowComponent (MainComponent& o)
    : owner (o)
{
    // Gives this toggle the same "switch" property the dashboard's quick switches carry.
    enableSwitch.getProperties().set ("switch", true);
    enableSwitch.setTooltip (utf8 ("オン/オフ"));
    nameLabel.setFont (juce::Font (16.0f, juce::Font::plain));
    nameLabel.setInterceptsMouseClicks (false, false);
    settingsButton.setButtonText (utf8 ("設定"));
    upButton.setButtonText (utf8 ("↑"));
    downButton.setButtonText (utf8 ("↓"));
    deleteButton.setButtonText (utf8 ("削除"));
    deleteButton.setColour (juce::TextButton::textColourOffId, Palette::danger);

    for (auto* child : std::initializer_list<juce::Component*> { &enableSwitch, &nameLabel, &settingsButton,
                                                                 &upButton, &downButton, &deleteButton })
        addAndMakeVisible (child);

    // Each handler ends by handing its row's index to the main component, whose refresh may
    // delete this row (the list shrinks at once): nothing of the row is touched after that.
    enableSwitch.onClick = [this]
    {
        // The owner is taken into a local, and row and the toggle state are read as arguments, all
        // before the main component runs; nothing reads the row once the call may have deleted it.
        auto& main = owner;
        main.switchSlot (row, enableSwitch.getToggleState());
    };

    settingsButton.onClick = [this]
    {
        auto& main = owner;
        main.openEditor (row);
    };

    upButton.onClick = [this]
    {
        auto& main = owner;
        // Row 0 asks for a move to -1, and the last row's down button asks for one past the end;
        // these handlers pass such indices on as they are.
        main.moveChainSlot (row, row - 1);
    };

    downButton.onClick = [this]
    {
        auto& main = owner;
        main.moveChainSlot (row, row + 1);
    };

    deleteButton.onClick = [this]
    {
        auto& main = owner;
        main.removeChainSlot (row);
    };
}

void MainComponent::RowComponent::resized()
{
    // Pieces are cut from a band inset 10 at the sides and 7 at top and bottom.
    auto area = getLocalBounds().reduced (10, 7);
    // take never cuts more than is left. The switch is cut first and the settings button last, so
    // on a narrow row the later pieces and the name shrink first, down to zero width.
    const auto take = [&area] (int width, bool fromRight)
    {
        width = juce::jmin (width, area.getWidth());
        return fromRight ? area.removeFromRight (width) : area.removeFromLeft (width);
    };

    enableSwitch.setBounds (take (50, false));
    deleteButton.setBounds (take (60, true));
    take (6, true);
    downButton.setBounds (take (36, true));
    take (4, true);
    upButton.setBounds (take (36, true));
    take (6, true);
    settingsButton.setBounds (take (64, true));
    // The name gets whatever lies between the switch and the settings button, which may be
    // nothing.
    nameLabel.setBounds (area);
}

//==============================================================================
void MainComponent::buildChainPage()
{
    connectChainHandlers();

    auto& page = pages[chainPage];

    chainInfoLabel.setText (utf8 ("上から順にエフェクトがかかります。ダッシュボードではカードをドラッグして並べ替えられます。"),
                            juce::dontSendNotification);
    chainInfoLabel.setColour (juce::Label::textColourId, Palette::textDim);

    chainEmptyHint.setText (utf8 ("「+ エフェクトを追加」からエフェクトを追加してください"), juce::dontSendNotification);
    chainEmptyHint.setJustificationType (juce::Justification::centred);
    chainEmptyHint.setColour (juce::Label::textColourId, Palette::textDim);
    chainEmptyHint.setInterceptsMouseClicks (false, false);

    // The main component is the list's model and answers through getNumRows, paintListBoxItem and
    // refreshComponentForRow below.
    chainList.setModel (this);
    chainList.setRowHeight (46);
    chainList.setColour (juce::ListBox::backgroundColourId, Palette::card);
    chainList.setColour (juce::ListBox::outlineColourId, Palette::outline);
    chainList.setOutlineThickness (1);

    chainAddButton.setButtonText (utf8 ("+  エフェクトを追加"));
    chainAddButton.setColour (juce::TextButton::buttonColourId, Palette::accent);
    chainAddButton.onClick = [this] { showPicker(); };

    chainScanButton.setButtonText (utf8 ("VSTをスキャン"));
    chainScanButton.onClick = [this] { startScan (false); };

    for (auto* child : std::initializer_list<juce::Component*> { &chainInfoLabel, &chainList, &chainAddButton, &chainScanButton })
        page.addAndMakeVisible (child);

    // The hint lies over the empty list.
    page.addChildComponent (chainEmptyHint);
    // Only the state at build time; refreshChain keeps the hint in step afterwards.
    chainEmptyHint.setVisible (engine.slots.empty());

    page.onLayout = [this] (juce::Rectangle<int> area)
    {
        // The top band is at most 36 high; buttons are cut from its right and the info label takes
        // the rest.
        auto top = area.removeFromTop (juce::jmin (area.getHeight(), 36));
        const auto button = [&top] (int width)
        {
            auto b = top.removeFromRight (juce::jmin (width, top.getWidth()));
            // Each button loses 2 at the top and 4 in height in all, clamped at zero: in a 36-high
            // band a button is 32 high, starting 2 below the band's top.
            return b.withTrimmedTop (juce::jmin (2, b.getHeight())).withHeight (juce::jmax (0, b.getHeight() - 4));
        };

        chainAddButton.setBounds (button (180));
        top.removeFromRight (juce::jmin (8, top.getWidth()));
        chainScanButton.setBounds (button (140));
        chainInfoLabel.setBounds (top);

        // The list and the hint get the same rectangle, so the hint lies exactly over the list.
        area.removeFromTop (juce::jmin (12, area.getHeight()));
        chainList.setBounds (area);
        chainEmptyHint.setBounds (area);
    };
}

int MainComponent::getNumRows()
{
    return (int) engine.slots.size();
}

void MainComponent::paintListBoxItem (int row, juce::Graphics& g, int, int, bool)
{
    // Odd rows take the card colour and even rows the widget colour, giving stripes.
    g.fillAll (row % 2 != 0 ? Palette::card : Palette::widget);
}

juce::Component* MainComponent::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // Rows beyond the chain, as after slots are removed, get no component: any old one is deleted.
    if (! juce::isPositiveAndBelow (row, getNumRows()))
    {
        delete existing;
        return nullptr;
    }

    // A component of another type is deleted and a new row made in its place.
    auto* rowComponent = dynamic_cast<RowComponent*> (existing);

    if (rowComponent == nullptr)
    {
        delete existing;
        rowComponent = new RowComponent (*this);
    }

    // The list reuses components for other rows, so the index is set on every refresh; the button
    // handlers read it at click time.
    rowComponent->row = row;

    // With a null slot pointer the controls are left showing whatever they showed before.
    if (const auto& slot = engine.slots[(size_t) row])
    {
        // dontSendNotification keeps this from firing onClick and switching the slot again.
        rowComponent->enableSwitch.setToggleState (SlotView::isApplied (*slot), juce::dontSendNotification);
        // As on the cards: a slot without its plug-in keeps its stored state untouched.
        rowComponent->enableSwitch.setEnabled (SlotView::isLoaded (*slot));
        rowComponent->nameLabel.setText (rowText (row, *slot), juce::dontSendNotification);
        rowComponent->nameLabel.setColour (juce::Label::textColourId,
                                           SlotView::isApplied (*slot) ? Palette::text : Palette::textDim);
    }

    return rowComponent;
}

void MainComponent::refreshChain()
{
    chainList.updateContent();
    chainList.repaint();

    const auto empty = engine.slots.empty();
    chainEmptyHint.setVisible (empty);
    // The chain page's hint and the dashboard's hint both follow the same emptiness.
    emptyChainHint.setVisible (empty);

    // The strip is rebuilt first because the size below counts the rebuilt cards.
    cardStrip.rebuild (engine.slots);
    const auto size = CardStrip::sizeFor (cardStrip.cards.size(), cardViewport.getWidth(),
                                          cardViewport.getHeight(), cardViewport.getScrollBarThickness());
    cardStrip.setSize (size.x, size.y);

    // While a take loops, the clones that carry the live voice follow the chain.
    if (engine.playing)
    {
        juce::StringArray reasons;
        // The loop below reads reasons[i] alongside failed[i].
        const auto failed = engine.rebuildShadowChain (false, &reasons);

        if (! failed.isEmpty())
        {
            auto text = utf8 ("エフェクトチェーンの変更後、次のエフェクトを複製できなかったため、ループ再生を止めました:");

            // Each failed name goes on a line of its own, with its reason in full-width brackets.
            for (int i = 0; i < failed.size(); ++i)
                text << "\n" << failed[i] << utf8 ("（") << reasons[i] << utf8 ("）");

            showWarning (text);
        }
    }

    // The status is updated last, after the list, the cards and the shadow chain have changed.
    updateStatus();
}
