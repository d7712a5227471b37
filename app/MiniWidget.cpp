#include "app/MiniWidget.h"

#include "app/PresetMenu.h"
#include "engine/AudioEngine.h"
#include "look/AppIcon.h"
#include "look/BesideDialogs.h"
#include "look/Palette.h"
#include "ui/MainComponent.h"
#include "look/Utf8.h"

namespace
{
/** A dropout counts as recent for a minute. */
constexpr double recentDropoutMs = 60000.0;

/** The smallest change of the meter worth a repaint. */
constexpr float meterStep = 0.004f;

/** How far apart the steps are: 30 a second. */
constexpr double tickMs = 1000.0 / 30.0;

/** A menu shown after its owner may have gone: the callback checks. */
using SafeMini = juce::Component::SafePointer<MiniWidget>;

/** The window menu's own items; the presets' items have ids of PresetMenu's, above these. */
enum WindowMenuId : int
{
    openMainId = 1,
    hideId = 2
};
}

MiniWidget::MiniWidget (AudioEngine& e, MainComponent& m)
    : engine (e), mainComponent (m)
{
    setOpaque (false);
    setSize (300, 116);
    // A dialog the main window left open does not take the mute away from the user, and a
    // click here leaves the keys where they are, with the name a prompt is waiting for. The
    // window system gives them to a window on a click (see focusGained).
    BesideDialogs::allow (*this);
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (true);

    effectsButton.onClick = [this]
    {
        engine.bypassAll.store (! engine.bypassAll.load());
        refreshButtons();
    };
    muteButton.onClick = [this]
    {
        engine.mute.store (! engine.mute.load());
        refreshButtons();
    };
    openButton.onClick = [this]
    {
        if (onOpenMain != nullptr)
            onOpenMain();
    };
    presetButton.onClick = [this] { showPresetMenu(); };

    for (auto* button : { &effectsButton, &muteButton, &openButton, &presetButton })
    {
        button->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (button);
    }

    // Amounts larger than any window: the whole window stays inside the display.
    screenConstrainer.setMinimumOnscreenAmounts (0xffffff, 0xffffff, 0xffffff, 0xffffff);

    refreshButtons();
}

void MiniWidget::focusGained (FocusChangeType)
{
    // On Linux the framework gives a window the keys when it delivers a click to it, which
    // Windows does not do for a window that takes no keys from a click: they go back at once
    // to the dialog that waits for its answer, or else to the main window while it shows.
    juce::Component* window = getCurrentlyModalComponent();

    if (window == nullptr)
        window = mainComponent.getTopLevelComponent();

    if (window != nullptr && window != this && window->isShowing())
        if (auto* peer = window->getPeer())
            if (auto* keys = peer->getLastFocusedSubcomponent())
                keys->grabKeyboardFocus();
}

void MiniWidget::setVisible (bool shouldBeVisible)
{
    if (shouldBeVisible && ! isOnDesktop())
    {
        addToDesktop (desktopFlags);
        release.placeAnew();
    }

    Component::setVisible (shouldBeVisible);

    if (! shouldBeVisible)
        release.hidden();
}

void MiniWidget::visibilityChanged()
{
    // All the steps do is keep the picture up to date: they rest while the window is hidden,
    // and a window shown again shows the engine's state at once.
    if (! isVisible())
    {
        following = false;
        return;
    }

    if (following)
        return;

    level = meterValue (engine.outputLevelLeft.load());
    presetText = currentPresetText();
    refreshButtons();
    repaint();
    following = true;
    nextTickMs = juce::Time::getMillisecondCounterHiRes() + tickMs;
}

//==============================================================================
void MiniWidget::refreshButtons()
{
    if (engine.bypassAll.load())
    {
        effectsButton.iconColour = Palette::textDim;
        effectsButton.setTooltip (utf8 ("エフェクト：全部オフ（押すとオン）"));
    }
    else
    {
        effectsButton.iconColour = Palette::accentLight;
        effectsButton.setTooltip (utf8 ("エフェクト：オン（押すと全部オフ）"));
    }

    if (engine.mute.load())
    {
        muteButton.kind = Glyph::mutedMicrophone;
        muteButton.iconColour = Palette::danger;
        muteButton.setTooltip (utf8 ("ミュート中（押すと解除）"));
    }
    else
    {
        muteButton.kind = Glyph::microphone;
        muteButton.iconColour = juce::Colours::transparentBlack;
        muteButton.setTooltip (utf8 ("ミュート"));
    }

    effectsButton.repaint();
    muteButton.repaint();
}

MiniWidget::Status MiniWidget::currentStatus() const
{
    if (! engine.carriesVoice())
        return { utf8 ("停止中"), Palette::danger };

    if (engine.playing.load())
        return { utf8 ("試し録りを再生中"), Palette::accentLight };

    if (engine.recording.load())
        return { utf8 ("試し録りを録音中"), Palette::danger };

    if (engine.mute.load())
        return { utf8 ("ミュート中"), Palette::danger };

    if (mainComponent.dropoutCount > 0
        && juce::Time::getMillisecondCounterHiRes() - mainComponent.lastDropoutMs < recentDropoutMs)
        return { utf8 ("稼働中（音切れあり）"), Palette::warning };

    if (engine.bypassAll.load())
        return { utf8 ("稼働中（エフェクト全オフ）"), Palette::warning };

    return { utf8 ("稼働中"), Palette::running };
}

float MiniWidget::meterValue (float peak)
{
    if (! (peak > 0.0f))
        return 0.0f;

    const auto db = 20.0f * std::log10 (peak);

    if (db <= -60.0f)
        return 0.0f;

    return juce::jmin (1.0f, (db + 60.0f) / 60.0f);
}

juce::String MiniWidget::currentPresetText() const
{
    const auto& presets = mainComponent.presets;
    const auto index = mainComponent.currentPreset;

    if (! juce::isPositiveAndBelow (index, presets.size()))
        return {};

    auto text = presets[index]->getStringAttribute ("name");

    if (mainComponent.presetDirty)
        text << utf8 (" ＊");

    return text;
}

//==============================================================================
void MiniWidget::showPresetMenu()
{
    const PresetMenu items (mainComponent, presetButton.getScreenBounds());
    items.show (mainComponent, presetButton, utf8 ("プリセットを切り替え"));
}

void MiniWidget::showWindowMenu()
{
    const PresetMenu items (mainComponent, PresetMenu::atPointer());

    juce::PopupMenu menu;
    menu.addItem (openMainId, utf8 ("メイン画面を開く"));
    items.addTo (menu, utf8 ("プリセット"));
    menu.addSeparator();
    menu.addItem (hideId, utf8 ("小窓を隠す"));

    const SafeMini safe (this);
    menu.showMenuAsync ({}, [safe, items] (int id)
    {
        if (safe == nullptr)
            return;

        if (id == openMainId && safe->onOpenMain != nullptr)
            safe->onOpenMain();
        else if (id == hideId && safe->onHide != nullptr)
            safe->onHide();
        else
            items.choose (safe->mainComponent, id);
    });
}

//==============================================================================
void MiniWidget::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        showWindowMenu();
    else
        windowDragger.startDraggingComponent (this, e);
}

void MiniWidget::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        windowDragger.dragComponent (this, e, &screenConstrainer);
}

void MiniWidget::mouseUp (const juce::MouseEvent&)
{
    if (onMoved != nullptr)
        onMoved();
}

void MiniWidget::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onOpenMain != nullptr)
        onOpenMain();
}

//==============================================================================
void MiniWidget::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    // The card; the corners outside it stay transparent.
    const auto card = getLocalBounds().toFloat().reduced (juce::jmin (1.0f, (float) w / 2.0f),
                                                          juce::jmin (1.0f, (float) h / 2.0f));
    g.setColour (Palette::card);
    g.fillRoundedRectangle (card, 12.0f);
    g.setColour (Palette::outline.brighter (0.2f));
    g.drawRoundedRectangle (card, 12.0f, 1.0f);

    if (iconImage.isNull())
        iconImage = AppIcon::render (64);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (iconImage, juce::Rectangle<float> (12.0f, 12.0f, 32.0f, 32.0f));

    g.setColour (Palette::text);
    g.setFont (juce::Font (16.5f, juce::Font::bold));
    g.drawText ("Orlenza", 50, 9, 140, 20, juce::Justification::centredLeft, false);

    const auto status = currentStatus();
    g.setColour (status.colour);
    g.fillEllipse (51.0f, 34.0f, 8.0f, 8.0f);
    g.setFont (juce::Font (14.0f, juce::Font::plain));
    g.drawText (status.text, 64, 28, 130, 20, juce::Justification::centredLeft, true);

    // The meter.
    const auto segment = (float) meterArea.getWidth() / (float) numSegments;

    for (int i = 0; i < numSegments; ++i)
    {
        const auto t = ((float) i + 0.5f) / (float) numSegments;
        juce::Colour lit;

        if (t > 0.95f)
            lit = Palette::danger;
        else if (t > 0.85f)
            lit = Palette::warning;
        else
            lit = Palette::meterGreen.interpolatedWith (Palette::meterYellow, t / 0.85f);

        g.setColour (level >= t ? lit : Palette::outline.withAlpha (0.7f));
        g.fillRect (juce::Rectangle<float> ((float) meterArea.getX() + (float) i * segment, (float) meterArea.getY(),
                                            segment - 1.5f, (float) meterArea.getHeight()));
    }

    g.setColour (Palette::textDim);
    g.setFont (juce::Font (14.0f, juce::Font::plain));
    g.drawText (utf8 ("プリセット: ") + presetText, 16, 50, w - 32, 18, juce::Justification::centredLeft, true);

    g.setColour (Palette::outline);
    g.drawHorizontalLine (74, 10.0f, (float) (w - 10));
    g.drawVerticalLine (w / 3, 80.0f, (float) (h - 8));
    g.drawVerticalLine (2 * w / 3, 80.0f, (float) (h - 8));
}

void MiniWidget::resized()
{
    const auto w = getWidth(), h = getHeight();

    meterArea = { 196, 30, 70, 10 };
    presetButton.setBounds (268, 12, 24, 30);

    const auto c = w / 3;
    const auto c2 = juce::jmin (c, w - c);
    const auto y = (h - 112) / 2 + 78;

    effectsButton.setBounds ((c - 34) / 2, y, 34, 30);
    muteButton.setBounds (c + (c2 - 34) / 2, y, 34, 30);
    openButton.setBounds (c + c2 + (w - c - c2 - 34) / 2, y, 34, 30);
}

//==============================================================================
void MiniWidget::refreshed()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (! following || now < nextTickMs)
        return;

    // Due times keep their own beat, so refreshes of any rate give 30 steps a second; after a
    // stall the beat starts again from now.
    nextTickMs = now - nextTickMs < tickMs ? nextTickMs + tickMs : now + tickMs;
    tick();
}

void MiniWidget::tick()
{
    const auto m = meterValue (engine.outputLevelLeft.load());

    if (std::abs (m - level) > meterStep)
    {
        level = m;
        const auto dirty = meterArea.expanded (2);
        repaint (dirty.withSize (juce::jmax (0, dirty.getWidth()), juce::jmax (0, dirty.getHeight())));
    }

    const auto text = currentPresetText();

    if (text != presetText)
    {
        presetText = text;
        repaint();
    }

    if (++ticks % 10 == 0)
    {
        refreshButtons();
        repaint (0, 0, statusAreaWidth, statusAreaHeight);
    }
}
