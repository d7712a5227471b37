#pragma once

#include "look/IconButton.h"

#include "app/HiddenWindowRelease.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AudioEngine;
class MainComponent;

/** The small always-on-top window shown while the main window is closed: the running state,
    the output level and the current preset, with buttons for all effects off, mute, the main
    window and the presets.

    It can be dragged anywhere within the display, a release stores where it is, a double
    click opens the main window and the right button opens its menu. While it is visible it
    follows the engine 30 times a second and repaints only what changed; while hidden it has no
    native window.
*/
class MiniWidget : public juce::Component
{
public:
    MiniWidget (AudioEngine& engine, MainComponent& mainComponent);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void setVisible (bool shouldBeVisible) override;

    /** How it goes on the desktop. */
    static constexpr int desktopFlags = juce::ComponentPeer::windowIsTemporary;

    /** Makes the mute and all-off buttons show the engine's flags. */
    void refreshButtons();

    /** The status line: the first state that applies, and its colour. */
    struct Status
    {
        juce::String text;
        juce::Colour colour;
    };

    Status currentStatus() const;

    /** The meter's value for a linear peak: -60 dBFS and below are 0, 0 dBFS and above 1. */
    static float meterValue (float peak);

    static constexpr int numSegments = 18;

    /** The current preset's name with its unsaved mark; empty without a current preset. */
    juce::String currentPresetText() const;

    /** The menu of the preset button, and the window menu of the right button. */
    void showPresetMenu();
    void showWindowMenu();

    /** One step of following the engine, 30 a second (the tests step it themselves). */
    void tick();
    /** Whether it follows the engine, which it does only while the window is visible. */
    bool isFollowing() const noexcept { return following; }

    std::function<void()> onOpenMain;
    std::function<void()> onHide;
    std::function<void()> onMoved;

    AudioEngine& engine;
    MainComponent& mainComponent;

    IconButton effectsButton { juce::String::fromUTF8 ("エフェクトのオン/オフ"), Glyph::power };
    IconButton muteButton { juce::String::fromUTF8 ("ミュート"), Glyph::microphone };
    IconButton openButton { juce::String::fromUTF8 ("メイン画面を開く"), Glyph::gear };
    IconButton presetButton { juce::String::fromUTF8 ("プリセットを切り替え"), Glyph::chevronRight };

    juce::ComponentDragger windowDragger;
    juce::ComponentBoundsConstrainer screenConstrainer;
    juce::Rectangle<int> meterArea;
    juce::Image iconImage;
    float level = 0.0f;
    juce::String presetText;
    int ticks = 0;

    /** The area that holds the icon, the title and the status line. */
    static constexpr int statusAreaWidth = 196, statusAreaHeight = 50;

private:
    /** Each refresh of the display: a tick when one is due. */
    void refreshed();

    void focusGained (FocusChangeType cause) override;

    HiddenWindowRelease release { *this };
    // The steps ride on the refreshes that the window's native window runs anyway, rather than
    // on a timer of their own, which would wake the program 30 more times a second.
    juce::VBlankAttachment refreshes { this, [this] { refreshed(); } };
    double nextTickMs = 0.0;
    bool following = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiniWidget)
};
