#include "ui/MainComponent.h"

#include "look/AppIcon.h"
#include "look/Palette.h"
#include "ui/SlotView.h"
#include "ui/LaunchDialog.h"
#include "look/Utf8.h"
#include "look/Alerts.h"

namespace
{
const char* const pageTitles[MainComponent::numPages] {
    "ダッシュボード", "エフェクトチェーン", "プリセット", "オーディオ設定",
    "モニター", "詳細設定", "ヘルプ", "バージョン情報"
};

const Glyph pageGlyphs[MainComponent::numPages] {
    Glyph::home, Glyph::swapArrows, Glyph::stackedPages, Glyph::gear,
    Glyph::headphones, Glyph::sliders, Glyph::questionMark, Glyph::info
};

/** A rate as the status line writes it: 48000 rather than 48000.0. */
juce::String rateText (double rate)
{
    if (rate == std::floor (rate) && std::abs (rate) < 1.0e15)
        return juce::String ((juce::int64) rate);

    return juce::String (rate);
}

/** The framework's Tab order, with the control that had the focus last, or else the main
    component's first control, as the one a window or the main component passes the focus to.
*/
class StartingTraverser : public juce::KeyboardFocusTraverser
{
public:
    explicit StartingTraverser (MainComponent& m) : main (m) {}

    juce::Component* getDefaultComponent (juce::Component* parent) override
    {
        if (parent == &main || (parent != nullptr && parent->isParentOf (&main)))
        {
            if (auto* control = main.focusMemory.lastControl())
                return control;

            if (auto* control = main.firstControl(); control != nullptr && control->isShowing())
                return control;
        }

        return juce::KeyboardFocusTraverser::getDefaultComponent (parent);
    }

private:
    MainComponent& main;
};

bool anySlotOn (const std::vector<std::shared_ptr<PluginSlot>>& slots)
{
    for (const auto& slot : slots)
        if (slot != nullptr && SlotView::isApplied (*slot))
            return true;

    return false;
}
}

//==============================================================================
juce::String MainComponent::pageTitle (int index)
{
    return utf8 (pageTitles[juce::jlimit (0, numPages - 1, index)]);
}

Glyph MainComponent::pageGlyph (int index)
{
    return pageGlyphs[juce::jlimit (0, numPages - 1, index)];
}

MainComponent::MainComponent (AudioEngine& e)
    : engine (e)
{
    for (int i = 0; i < numPages; ++i)
    {
        auto* button = navButtons.add (new NavButton (pageTitle (i), pageGlyph (i)));
        button->onClick = [this, i] { showPage (i); };
        addAndMakeVisible (button);
    }

    quitButton.setButtonText (utf8 ("Orlenza を終了"));
    quitButton.setTooltip (utf8 ("×で閉じた場合はタスクトレイで動き続けます。完全に止めるときはこちら"));
    quitButton.onClick = []
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    };
    addAndMakeVisible (quitButton);

    pageTitleLabel.setFont (juce::Font (26.0f, juce::Font::bold));
    addAndMakeVisible (pageTitleLabel);

    healthChip.onClick = [this] { showHealthPanel(); };
    addAndMakeVisible (healthChip);
    addAndMakeVisible (statusBar);

    for (auto& page : pages)
        addChildComponent (page);

    buildPresetHeader();
    buildDashboard();
    buildChainPage();
    buildPresetsPage();
    buildAudioPage();
    buildMonitorPage();
    buildAdvancedPage();
    buildHelpPage();
    buildAboutPage();

    engine.deviceManager.addChangeListener (this);

    setSize (1240, 800);

    // Showing the dashboard fills the device boxes.
    showPage (dashboardPage);
    updateStatus();

    startTimerHz (30);
}

MainComponent::~MainComponent()
{
    // The dialogs' contents use this component and the engine when they close.
    closeAllDialogs();
    engine.deviceManager.removeChangeListener (this);
    editorWindows.clear();
    // The cards' slide animations hold pointers to components that are about to go.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
    // A control that goes with the focus hands it to its parent, whose Tab order asks for
    // members that are gone by then.
    if (hasKeyboardFocus (true))
        giveAwayKeyboardFocus();
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    g.fillAll (Palette::window);
    g.setColour (Palette::sidebar);
    g.fillRect (0, 0, juce::jmin (w, sidebarWidth), h);
    g.setColour (Palette::outline.withAlpha (0.6f));
    g.drawVerticalLine (sidebarWidth - 1, 0.0f, (float) h);

    if (sidebarIcon.isNull())
        sidebarIcon = AppIcon::render (64);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (sidebarIcon, juce::Rectangle<float> (20.0f, 22.0f, 34.0f, 34.0f));

    g.setColour (Palette::text);
    g.setFont (juce::Font (19.5f, juce::Font::bold));
    g.drawText ("Orlenza", 62, 17, 150, 26, juce::Justification::centredLeft, false);

    const juce::Rectangle<float> badge (62.0f, 44.0f, 50.0f, 18.0f);
    g.setColour (Palette::widget);
    g.fillRoundedRectangle (badge, 5.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (badge, 5.0f, 1.0f);
    g.setColour (Palette::text.withAlpha (0.85f));
    g.setFont (juce::Font (13.5f, juce::Font::plain));
    g.drawText ("v" ORLENZA_VERSION_STRING, badge, juce::Justification::centred, false);

    g.setColour (Palette::outline.withAlpha (0.7f));
    g.drawHorizontalLine (navSeparatorY, 24.0f, 196.0f);
}

void MainComponent::resized()
{
    const auto bounds = getLocalBounds();
    const auto sidebarW = juce::jmin (bounds.getWidth(), sidebarWidth);

    // Sidebar: navigation from the top, with a gap before the help and about entries.
    auto nav = bounds.withWidth (sidebarW);
    nav.removeFromTop (80);

    for (int i = 0; i < navButtons.size(); ++i)
    {
        if (i == helpPage)
        {
            navSeparatorY = nav.getY() + 10;
            nav.removeFromTop (20);
        }

        navButtons[i]->setBounds (nav.removeFromTop (46));
        nav.removeFromTop (4);
    }

    quitButton.setBounds (bounds.withWidth (sidebarW).removeFromBottom (54).reduced (24, 12));

    auto content = bounds.withTrimmedLeft (sidebarW);
    statusBar.setBounds (content.removeFromBottom (36));

    content = content.withTrimmedLeft (24).withTrimmedRight (24);
    auto header = content.removeFromTop (72);
    content.removeFromBottom (16);

    pageTitleLabel.setBounds (header.withTrimmedTop (10).withWidth (juce::jmin (header.getWidth(), 360)));
    placeHealthChip();

    for (auto& page : pages)
        page.setBounds (content);
}

void MainComponent::placeHealthChip()
{
    const auto titleWidth = pageTitleLabel.getFont().getStringWidth (pageTitleLabel.getText());
    const auto textWidth = juce::Font (14.5f, juce::Font::bold).getStringWidth (healthChip.text);

    healthChip.setBounds (pageTitleLabel.getX() + titleWidth + 20, pageTitleLabel.getY() + 15,
                          juce::jmax (150, textWidth + 44), 28);
    placePresetHeader();
}

void MainComponent::placePresetHeader()
{
    // The header of the content column, as resized lays it out.
    auto column = getLocalBounds().withTrimmedLeft (juce::jmin (getWidth(), sidebarWidth));
    column.removeFromBottom (36);
    const auto header = column.withTrimmedLeft (24).withTrimmedRight (24).removeFromTop (72);

    auto presetRow = header.withTrimmedTop (18).withHeight (juce::jmin (36, juce::jmax (0, header.getHeight() - 18)));
    presetMoreButton.setBounds (presetRow.removeFromRight (36));
    presetRow.removeFromRight (8);
    overwritePresetButton.setBounds (presetRow.removeFromRight (36));
    presetRow.removeFromRight (8);
    saveNewPresetButton.setBounds (presetRow.removeFromRight (36));
    presetRow.removeFromRight (12);

    // Room for the label and the gaps is kept right of the chip; the box takes what is left,
    // down to a width that still shows a short name.
    constexpr int boxWidth = 250, leastBoxWidth = 120, labelWidth = 80, labelGap = 6, chipGap = 12;
    const auto room = presetRow.getRight() - (healthChip.getRight() + chipGap) - labelWidth - labelGap;
    presetBox.setBounds (presetRow.removeFromRight (juce::jlimit (leastBoxWidth, boxWidth, room)));
    presetRow.removeFromRight (labelGap);
    presetLabel.setBounds (presetRow.removeFromRight (labelWidth));
}

int MainComponent::textWidthOf (juce::Label& label)
{
    return label.getLookAndFeel().getLabelFont (label).getStringWidth (label.getText()) + label.getBorderSize().getLeftAndRight();
}

int MainComponent::textHeightOf (juce::Label& label, int width)
{
    const auto font = label.getLookAndFeel().getLabelFont (label);
    const auto inner = (float) juce::jmax (1, width - label.getBorderSize().getLeftAndRight());

    // Wrapped as the framework wraps a label's text: between words and at line ends.
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (font, label.getText(), 0.0f, 0.0f, inner, juce::Justification::left);
    const auto lines = juce::jmax (1, juce::roundToInt (glyphs.getBoundingBox (0, -1, true).getHeight() / font.getHeight()));
    return juce::roundToInt (std::ceil (font.getHeight() * (float) lines));
}

//==============================================================================
void MainComponent::showPage (int index)
{
    currentPage = juce::jlimit (0, numPages - 1, index);

    // The new page shows before anything else hides: a control with the focus that goes with
    // the page left (or with the preset header) hands it to the new page's first control.
    pages[currentPage].setVisible (true);

    for (int i = 0; i < numPages; ++i)
    {
        navButtons[i]->setToggleState (i == currentPage, juce::dontSendNotification);
        pages[i].setVisible (i == currentPage);
    }

    pageTitleLabel.setText (pageTitle (currentPage), juce::dontSendNotification);
    placeHealthChip();

    const auto headerVisible = currentPage == dashboardPage || currentPage == chainPage;

    for (auto* part : presetHeaderParts())
        part->setVisible (headerVisible);

    switch (currentPage)
    {
        case dashboardPage: refreshDeviceCombos(); break;
        case presetsPage:
            presetList.updateContent();
            presetList.repaint();
            updatePresetButtons();
            break;
        case monitorPage: refillMonitorDevices(); break;
        case advancedPage: updateScanInfo(); break;
        default: break;
    }
}

juce::Component* MainComponent::firstControl()
{
    if (auto* control = juce::KeyboardFocusTraverser().getDefaultComponent (&pages[currentPage]))
        return control;

    return navButtons[currentPage];
}

std::unique_ptr<juce::ComponentTraverser> MainComponent::createKeyboardFocusTraverser()
{
    return std::make_unique<StartingTraverser> (*this);
}

std::array<juce::Component*, 5> MainComponent::presetHeaderParts()
{
    return { &presetLabel, &presetBox, &saveNewPresetButton, &overwritePresetButton, &presetMoreButton };
}

void MainComponent::updateStatus()
{
    const auto setup = engine.deviceManager.getAudioDeviceSetup();
    auto* device = engine.deviceManager.getCurrentAudioDevice();

    refreshBufferSizes();

    juce::Colour colour;
    juce::String state, detail, warning;

    if (device == nullptr || ! engine.carriesVoice())
    {
        // The voice only runs with both sides open; a device with one side carries silence.
        colour = Palette::danger;
        state = utf8 ("停止中");

        if (device == nullptr)
            warning = utf8 ("⚠ オーディオデバイスが開けていません。「オーディオ設定」を確認してください");
        else if (device->getActiveInputChannels().isZero())
            warning = utf8 ("⚠ 入力デバイスが開いていません。「オーディオ設定」を確認してください");
        else
            warning = utf8 ("⚠ 出力デバイスが開いていません。「オーディオ設定」を確認してください");
    }
    else
    {
        if (engine.playing)
        {
            colour = Palette::accentLight;
            state = utf8 ("試し録りを再生中（モニターだけで再生・配信はいつもどおり）");
        }
        else if (engine.recording)
        {
            colour = Palette::danger;
            state = utf8 ("試し録りを録音中");
        }
        else if (engine.mute)
        {
            colour = Palette::danger;
            state = utf8 ("稼働中（ミュート中）");
        }
        else if (engine.bypassAll)
        {
            colour = Palette::warning;
            state = utf8 ("稼働中（エフェクト全オフ）");
        }
        else
        {
            colour = Palette::running;
            state = anySlotOn (engine.slots) ? utf8 ("稼働中（エフェクト適用中）") : utf8 ("稼働中（エフェクトなし）");
        }

        detail = utf8 ("遅延: 約 ") + juce::String (engine.getLatencyMs(), 1) + " ms    |    "
               + rateText (device->getCurrentSampleRate()) + " Hz";

        if (! setup.outputDeviceName.containsIgnoreCase ("CABLE"))
            warning = utf8 ("⚠ 出力先が CABLE Input ではありません");
    }

    if (colour == statusBar.dotColour && state == statusBar.stateText
        && detail == statusBar.detailText && warning == statusBar.warningText)
        return;

    statusBar.dotColour = colour;
    statusBar.stateText = state;
    statusBar.detailText = detail;
    statusBar.warningText = warning;
    statusBar.repaint();
}

//==============================================================================
void MainComponent::timerCallback()
{
    // Meters.
    if (inputMeter.getNumChannels() > 0)
        inputMeter.setLevel (0, engine.inputLevel);

    if (outputMeter.getNumChannels() > 0)
    {
        outputMeter.setLevel (0, engine.outputLevelLeft);

        if (outputMeter.getNumChannels() > 1)
            outputMeter.setLevel (1, engine.outputLevelRight);
    }

    const bool showing = showingCheck.isShowing();

    // Tooltips only while the pointer is over the window: the tooltip window looks under the
    // mouse 8 times a second and has the framework poll the pointer 10 times a second. What is
    // under the mouse is what the last mouse event left, so asking costs no trip to the display.
    auto* underMouse = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    const bool pointedAt = showing && underMouse != nullptr && (underMouse == this || isParentOf (underMouse));

    if (pointedAt != tooltipWindow.has_value())
    {
        if (pointedAt)
            tooltipWindow.emplace (this, 600);
        else
            tooltipWindow.reset();
    }

    // The spectrum and the cards only while someone can see them.
    if (currentPage == dashboardPage && showing)
    {
        spectrum.analyse (engine.spectrumRing, engine.spectrumWritePos.load (std::memory_order_acquire), engine.sampleRate);

        for (auto* card : cardStrip.cards)
            if (card->slot != nullptr)
                card->setAllOff (engine.bypassAll);
    }

    ++tickCount;

    if (tickCount % 15 == 0)
    {
        updateDropoutFigures();
        const auto lengthBefore = healthChip.text.length();
        healthChip.update (getHealthInfo());

        if (healthChip.text.length() != lengthBefore)
            placeHealthChip();
    }

    // Trial state: the engine ends a take or a loop by itself, so follow its flags.
    const bool recordingNow = engine.recording;
    const bool playingNow = engine.playing;

    if (lastPlaying && ! playingNow)
        stopTrialPlayback();

    const auto trialChanged = recordingNow != lastRecording || playingNow != lastPlaying;

    if (trialChanged)
        updateStatus();

    lastRecording = recordingNow;
    lastPlaying = playingNow;

    if (recordingNow || trialChanged || tickCount % 6 == 0)
        updateTrialUi();

    mirrorCloneParameters();
    reportFailedEffects();

    if (! playingNow && tickCount % 15 == 0)
        releaseClonedChain();

    if (presetCheckPending ? tickCount % 10 == 0 : (! editorWindows.empty() && tickCount % 60 == 0))
        checkDirty();

    // The mini window and the tray change these flags behind the switches' backs.
    if (muteSwitch.getToggleState() != engine.mute.load())
        muteSwitch.setToggleState (engine.mute, juce::dontSendNotification);

    if (bypassAllSwitch.getToggleState() != engine.bypassAll.load())
        bypassAllSwitch.setToggleState (engine.bypassAll, juce::dontSendNotification);

    if (settingsSaveCountdown > 0 && --settingsSaveCountdown == 0 && onSettingsChanged)
        onSettingsChanged();

    if (tickCount % 30 == 0)
        updateStatus();
}

void MainComponent::reportFailedEffects()
{
    // The audio thread switches off an effect whose plug-in throws; the user hears of each
    // failure once.
    const auto failed = engine.takeNewFailures();

    if (failed.isEmpty())
        return;

    showWarning (AudioEngine::describeSlotFailures (failed));
    // The failed effects' switches show off on their cards and rows.
    refreshChain();
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A device, type, rate or buffer size the audio page's selector could not start left
    // nothing running, or one side only.
    const auto failed = deviceFallback.restoreAfterFailedChange();

    if (failed.error.isNotEmpty())
        showWarning (utf8 ("このデバイスでは開始できませんでした:\n") + failed.error
                     + DeviceFallback::describeFallback (failed, utf8 ("「") + failed.what + utf8 ("」")));

    refreshDeviceCombos();
    updateStatus();

    if (monitorSwitch.getToggleState())
        applyMonitor();
    else
        retryWishedMonitor();

    settingsSaveCountdown = saveDelayTicks;
}
