#pragma once

#include "engine/PluginSlot.h"
#include "look/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One effect of the chain as a card on the dashboard: its name and maker, an on/off switch,
    a button for the plug-in's editor and a menu button. The card can be dragged by its body to
    another place in the row; the CardStrip it sits in does the bookkeeping.
*/
class EffectCard : public juce::Component
{
public:
    EffectCard();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void focusOfChildComponentChanged (FocusChangeType) override;

    /** Mirrors the engine's all-effects-off state for the card's look. */
    void setAllOff (bool shouldBeAllOff);

    /** Has a slot that is switched on while the effects are not all off. */
    bool isActive() const;

    /** How far the mouse must move from the press before the card follows it. */
    static constexpr float dragThreshold = 3.0f;

    /** One of the card's controls got the keyboard focus, which was not on the card before. */
    std::function<void()> onFocusEntered;

    int index = -1;
    std::shared_ptr<PluginSlot> slot;
    juce::ToggleButton enableSwitch;
    IconButton openButton { juce::String::fromUTF8 ("設定（プラグイン画面）"), Glyph::gear };
    IconButton menuButton { juce::String::fromUTF8 ("メニュー"), Glyph::moreDots };
    bool dragging = false;
    bool allOff = false;

private:
    /** Repaints the card when the mouse enters or leaves one of its children, so that the
        hover outline also covers them.
    */
    struct HoverRepainter : public juce::MouseListener
    {
        explicit HoverRepainter (juce::Component& c) : card (c) {}
        void mouseEnter (const juce::MouseEvent&) override { card.repaint(); }
        void mouseExit (const juce::MouseEvent&) override  { card.repaint(); }
        juce::Component& card;
    };

    HoverRepainter hoverRepainter { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectCard)
};
