/*
 * Tests the main window's layout, status bar and timer-driven behaviour on a real AudioEngine,
 * without putting the component in a window. The fixture builds a MainComponent, records whether
 * its timer was running and at what interval, then stops it, so that each test advances time only
 * through tick(), which calls timerCallback directly. onSettingsChanged is replaced by a lambda
 * that records tickCount at each save, so tests can check when settings are written and how often.
 * Tests set engine flags or fields on the component directly, then call updateStatus or tick and
 * compare what the component shows.
 */
#include "UiTestSupport.h"

#include "look/Palette.h"
#include "support/TestSupport.h"
#include "ui/MainComponent.h"
#include "ui/PageScreenshots.h"
#include "look/Utf8.h"
#include "engine/TrialPhase.h"

using namespace ui_testing;

namespace
{
struct MainWindowLayout : public WithLookAndFeel
{
    MainWindowLayout()
    {
        main = std::make_unique<MainComponent> (engine);
        // Read before stopTimer so that TimerStartsAtThirtyHertz sees what the constructor
        // started, not the stopped state.
        timerWasRunning = main->isTimerRunning();
        timerIntervalAtStart = main->getTimerInterval();
        // The tests drive the timer themselves, tick by tick.
        main->stopTimer();
        // Each entry is the tick at which a save fired; BurstOfChangesWritesTheSettingsOnce
        // compares these against the tick of the last change.
        main->onSettingsChanged = [this] { saves.push_back (main->tickCount); };
    }

    ~MainWindowLayout() override
    {
        // The component is released first, and only then is the engine's device closed.
        main = nullptr;
        engine.deviceManager.closeAudioDevice();
    }

    // Each step runs exactly one timer callback, so tickCount rises by n; n of zero or less runs
    // nothing.
    void tick (int n = 1)
    {
        for (int i = 0; i < n; ++i)
            main->timerCallback();
    }

    AudioEngine engine;
    std::unique_ptr<MainComponent> main;
    std::vector<int> saves;
    bool timerWasRunning = false;
    int timerIntervalAtStart = 0;
};

using R = juce::Rectangle<int>;
}

TEST_F (MainWindowLayout, DefaultSize)
{
    // The component's constructor sets 1240 x 800 as its default size.
    ASSERT_EQ (main->getWidth(), 1240);
    ASSERT_EQ (main->getHeight(), 800);

    // Six nav buttons, 46 high on a 50 pitch from y 80: the sixth starts at 330 and ends at 376.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (main->navButtons[i]->getBounds(), R (0, 80 + 50 * i, 220, 46)) << i;

    // The separator at 390 splits the last two buttons off; they resume 10 below it, at 400 and
    // 450.
    EXPECT_EQ (main->navSeparatorY, 390);
    EXPECT_EQ (main->navButtons[6]->getBounds(), R (0, 400, 220, 46));
    EXPECT_EQ (main->navButtons[7]->getBounds(), R (0, 450, 220, 46));

    // The quit button is inset 24 on each side of the 220-wide sidebar (24 + 172 + 24) and ends 12
    // above the bottom (758 + 30 = 788).
    EXPECT_EQ (main->quitButton.getBounds(), R (24, 758, 172, 30));
    // The status bar fills the width right of the sidebar and is the bottom 36 pixels: 764 + 36 =
    // 800.
    EXPECT_EQ (main->statusBar.getBounds(), R (220, 764, 1020, 36));
    EXPECT_EQ (main->pageTitleLabel.getBounds(), R (244, 10, 360, 62));

    // The preset header, right to left from the content column's edge at 1216.
    EXPECT_EQ (main->presetMoreButton.getBounds(), R (1180, 18, 36, 36));
    // Buttons step left by 44, each 36 wide with an 8-pixel gap: 1180, 1136, 1092.
    EXPECT_EQ (main->overwritePresetButton.getBounds(), R (1136, 18, 36, 36));
    EXPECT_EQ (main->saveNewPresetButton.getBounds(), R (1092, 18, 36, 36));
    // The box ends at 1080, 12 left of the save-new button; the label ends at 824, 6 left of the
    // box.
    EXPECT_EQ (main->presetBox.getBounds(), R (830, 18, 250, 36));
    EXPECT_EQ (main->presetLabel.getBounds(), R (744, 18, 80, 36));

    // Every page shares the content rectangle: 244 + 972 = 1216 and 72 + 676 = 748, 16 above the
    // status bar.
    for (auto& page : main->pages)
        EXPECT_EQ (page.getBounds(), R (244, 72, 972, 676));

    // The chip sits right of the title text.
    const auto titleWidth = main->pageTitleLabel.getFont().getStringWidth (main->pageTitleLabel.getText());
    // The chip's x depends on the current title's measured width plus a 20-pixel gap, so it moves
    // whenever the title text changes.
    EXPECT_EQ (main->healthChip.getBounds(), R (244 + titleWidth + 20, 25, 150, 28));
}

TEST_F (MainWindowLayout, SmallestSizes)
{
    struct Case { int w, h; };
    // Cases run from a sidebar that alone is too wide down to zero, where naive subtraction would
    // give negative sizes.
    const Case cases[] { { 200, 600 }, { 220, 90 }, { 300, 60 }, { 1, 1 }, { 0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        main->setSize (c.w, c.h);

        for (auto* child : main->getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }

        // The sidebar keeps its 220 width but never exceeds the component's width.
        const auto sidebar = juce::jmin (c.w, 220);

        for (auto* nav : main->navButtons)
            EXPECT_EQ (nav->getWidth(), sidebar);

        // With the sidebar taking the whole width, the content column collapses to zero rather
        // than going negative.
        if (c.w <= 220)
        {
            EXPECT_EQ (main->statusBar.getWidth(), 0);
            EXPECT_EQ (main->pages[MainComponent::dashboardPage].getWidth(), 0);
            EXPECT_EQ (main->pageTitleLabel.getWidth(), 0);
        }

        // Nothing is painted outside the component, and painting does not fail.
        if (c.w > 0 && c.h > 0)
            paintComponent (*main, Palette::window);

        // Page height is height minus the 36 status bar, 16 gap and 72 header, floored at zero:
        // 600 gives 476, 90 gives 0, and 800 gives the 676 of the default layout.
        EXPECT_EQ (main->pages[MainComponent::dashboardPage].getHeight(), juce::jmax (0, c.h - 36 - 16 - 72));
    }

    main->setSize (200, 600);
    // At 200 wide the quit button is 200 − 2 × 24 = 152 wide, and it stays 42 above the bottom:
    // 600 − 42 = 558.
    EXPECT_EQ (main->quitButton.getBounds(), R (24, 558, 152, 30));
}

TEST_F (MainWindowLayout, ShowPageClampsAndSwitchesEverything)
{
    // Each pair is the requested index and the page expected: below zero clamps to the first page,
    // past the end clamps to page 7, the last one.
    const std::pair<int, int> cases[] { { -3, 0 }, { 0, 0 }, { 1, 1 }, { 2, 2 }, { 5, 5 }, { 7, 7 }, { 12, 7 } };

    for (auto [asked, shown] : cases)
    {
        SCOPED_TRACE (asked);
        main->showPage (asked);
        EXPECT_EQ (main->currentPage, shown);
        EXPECT_EQ (main->pageTitleLabel.getText(), MainComponent::pageTitle (shown));

        for (int i = 0; i < MainComponent::numPages; ++i)
        {
            EXPECT_EQ (main->navButtons[i]->getToggleState(), i == shown);
            EXPECT_EQ (main->pages[i].isVisible(), i == shown);
        }

        // The preset header belongs only to the first two pages, dashboard and effect chain.
        for (auto* c : main->presetHeaderParts())
            EXPECT_EQ (c->isVisible(), shown <= 1);
    }
}

TEST_F (MainWindowLayout, PageTitlesAndGlyphs)
{
    // The entries follow nav order, so index i gives the title and glyph of nav button i.
    const std::pair<const char*, Glyph> pages[] {
        { "ダッシュボード", Glyph::home }, { "エフェクトチェーン", Glyph::swapArrows },
        { "プリセット", Glyph::stackedPages }, { "オーディオ設定", Glyph::gear },
        { "モニター", Glyph::headphones }, { "詳細設定", Glyph::sliders },
        { "ヘルプ", Glyph::questionMark }, { "バージョン情報", Glyph::info },
    };

    for (int i = 0; i < MainComponent::numPages; ++i)
    {
        EXPECT_EQ (main->navButtons[i]->getButtonText(), utf8 (pages[i].first));
        EXPECT_EQ (main->navButtons[i]->kind, pages[i].second);
    }

    // triggerClick posts the click as a message, so the page changes only after the message loop
    // is pumped.
    main->navButtons[MainComponent::monitorPage]->triggerClick();
    EXPECT_TRUE (testing_support::pumpUntil (5000, [&] { return main->currentPage == MainComponent::monitorPage; })) << main->currentPage;
}

TEST_F (MainWindowLayout, HealthChipFollowsTheTitle)
{
    // The about page's title is longer than the help page's, so its chip sits further right.
    main->showPage (MainComponent::aboutPage);
    const auto longTitle = main->healthChip.getX();
    main->showPage (MainComponent::helpPage);
    EXPECT_LT (main->healthChip.getX(), longTitle);

    // The chip widens with its text.
    main->healthChip.text = juce::String::repeatedString ("CPU 100%  ", 6);
    // The chip's width is its text width in a 14.5 bold font plus 44 of padding, recomputed by
    // placeHealthChip.
    main->placeHealthChip();
    EXPECT_EQ (main->healthChip.getWidth(),
               juce::Font (14.5f, juce::Font::bold).getStringWidth (main->healthChip.text) + 44);
}

//==============================================================================
TEST_F (MainWindowLayout, StatusWithoutADevice)
{
    // With no device the status shows the stopped state, a danger dot, no detail and the warning
    // to check audio settings.
    engine.deviceManager.closeAudioDevice();
    main->updateStatus();

    EXPECT_EQ (main->statusBar.stateText, utf8 ("停止中"));
    EXPECT_EQ (main->statusBar.dotColour, Palette::danger);
    EXPECT_EQ (main->statusBar.detailText, "");
    EXPECT_EQ (main->statusBar.warningText, utf8 ("⚠ オーディオデバイスが開けていません。「オーディオ設定」を確認してください"));

    // Trial flags do not matter without a device.
    engine.playing = true;
    // Setting playing proves that the missing device is checked before any trial flag.
    main->updateStatus();
    EXPECT_EQ (main->statusBar.stateText, utf8 ("停止中"));
}

TEST_F (MainWindowLayout, StatusRules)
{
    // A cable output name, so no cable warning mixes into the cases below.
    openSilentDevice (engine.deviceManager, "CABLE Input (VB-Audio Virtual Cable)");

    const auto gain = testing_support::scanFixture (engine, "Orlenza Test Gain");
    auto slotOn = testing_support::makeSlot (engine, gain);
    auto slotOff = testing_support::makeSlot (engine, gain);
    // A bypassed slot counts as no effect; the "one slot on" case needs one that is not bypassed.
    slotOff->bypassed = true;

    struct Case
    {
        const char* name;
        bool playing, recording, mute, bypassAll;
        std::vector<std::shared_ptr<PluginSlot>> slots;
        juce::Colour colour;
        const char* state;
    };

    // The flags stay set down the table, so each row shows that the earlier flag wins: playing
    // over recording over mute over bypass-all, then the chain contents.
    const Case cases[] {
        { "playing wins",   true,  true,  true,  true,  { slotOn },  Palette::accentLight, "試し録りを再生中（モニターだけで再生・配信はいつもどおり）" },
        { "recording",      false, true,  true,  true,  { slotOn },  Palette::danger,      "試し録りを録音中" },
        { "mute",           false, false, true,  true,  { slotOn },  Palette::danger,      "稼働中（ミュート中）" },
        { "all off",        false, false, false, true,  { slotOn },  Palette::warning,     "稼働中（エフェクト全オフ）" },
        { "one slot on",    false, false, false, false, { slotOff, slotOn }, Palette::running, "稼働中（エフェクト適用中）" },
        { "every slot off", false, false, false, false, { slotOff }, Palette::running,     "稼働中（エフェクトなし）" },
        { "empty chain",    false, false, false, false, {},          Palette::running,     "稼働中（エフェクトなし）" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.playing = c.playing;
        engine.recording = c.recording;
        engine.mute = c.mute;
        engine.bypassAll = c.bypassAll;
        engine.slots = c.slots;

        main->updateStatus();
        EXPECT_EQ (main->statusBar.stateText, utf8 (c.state));
        EXPECT_EQ (main->statusBar.dotColour, c.colour);
        EXPECT_EQ (main->statusBar.warningText, "");
    }

    // A device that reports no latency of its own, and no plug-in latency.
    EXPECT_EQ (main->statusBar.detailText, utf8 ("遅延: 約 0.0 ms    |    48000 Hz"));

    // Leaves the engine's chain empty so the slots do not outlive the test.
    engine.slots.clear();
}

TEST_F (MainWindowLayout, CableWarningFollowsTheOutputName)
{
    // The match ignores case, so a lowercase cable name counts as the cable, and only an output
    // not named like it warns.
    const std::pair<const char*, bool> cases[] {
        { "CABLE Input (VB-Audio Virtual Cable)", false },
        { "cable input lower case", false },
        { "Speakers", true },
    };

    for (auto [output, warns] : cases)
    {
        SCOPED_TRACE (output);
        openSilentDevice (engine.deviceManager, output);
        main->updateStatus();
        EXPECT_EQ (main->statusBar.warningText, warns ? utf8 ("⚠ 出力先が CABLE Input ではありません") : juce::String());
    }
}

// Each step corrupts one field only; updateStatus must rewrite all four, not skip the write
// because the rest still match.
TEST_F (MainWindowLayout, StatusBarIsRewrittenWhenAnyFieldDiffers)
{
    openSilentDevice (engine.deviceManager, "Speakers");
    main->updateStatus();

    const auto colour = main->statusBar.dotColour;
    const auto state = main->statusBar.stateText;
    const auto detail = main->statusBar.detailText;
    const auto warning = main->statusBar.warningText;

    const std::function<void()> corruptions[] {
        [this] { main->statusBar.dotColour = juce::Colours::red; },
        [this] { main->statusBar.stateText = "x"; },
        [this] { main->statusBar.detailText = "x"; },
        [this] { main->statusBar.warningText = "x"; },
    };

    for (const auto& corrupt : corruptions)
    {
        corrupt();
        main->updateStatus();
        EXPECT_EQ (main->statusBar.dotColour, colour);
        EXPECT_EQ (main->statusBar.stateText, state);
        EXPECT_EQ (main->statusBar.detailText, detail);
        EXPECT_EQ (main->statusBar.warningText, warning);
    }
}

//==============================================================================
TEST_F (MainWindowLayout, TimerCadence)
{
    // The opening state is running with no effects, the same text the mute change must later
    // replace.
    openSilentDevice (engine.deviceManager, "CABLE Input (VB-Audio Virtual Cable)");
    main->updateStatus();
    ASSERT_EQ (main->statusBar.stateText, utf8 ("稼働中（エフェクトなし）"));

    // A flag the status shows, changed behind its back: only the periodic update at tick 30
    // shows it. Health comes first, at tick 15.
    engine.mute = true;
    // After 14 ticks the health chip is still empty; the 15th tick fills it.
    tick (14);
    EXPECT_EQ (main->healthChip.text, "");
    tick();
    EXPECT_EQ (main->healthChip.text, utf8 ("CPU 0%    音切れ 0"));
    // Ticks 16 to 29 leave the status untouched even though mute changed, because no recording or
    // playback flag changed.
    tick (14);
    EXPECT_EQ (main->tickCount, 29);
    EXPECT_EQ (main->statusBar.stateText, utf8 ("稼働中（エフェクトなし）"));
    tick();
    EXPECT_EQ (main->statusBar.stateText, utf8 ("稼働中（ミュート中）"));
    engine.mute = false;

    // The dirty check runs on multiples of 10 while a check is pending.
    main->presetCheckPending = true;
    tick (9);
    EXPECT_TRUE (main->presetCheckPending);
    tick();
    EXPECT_EQ (main->tickCount, 40);
    EXPECT_FALSE (main->presetCheckPending);

    // A recording that starts or stops updates the status at the next tick.
    engine.recording = true;
    tick();
    EXPECT_EQ (main->statusBar.stateText, utf8 ("試し録りを録音中"));
    engine.recording = false;
    tick();
    EXPECT_EQ (main->statusBar.stateText, utf8 ("稼働中（エフェクトなし）"));
}

TEST_F (MainWindowLayout, TimerStartsAtThirtyHertz)
{
    EXPECT_TRUE (timerWasRunning);
    // 33 ms between callbacks is about 30 per second (1000 / 33 ≈ 30.3).
    EXPECT_EQ (timerIntervalAtStart, 33);
}

TEST_F (MainWindowLayout, SpectrumAndCardsRestWhileTheWindowIsHidden)
{
    // The program sits in the tray most of its life: the dashboard is the current page, but
    // the component is in no window, so the per-tick spectrum and card work must not run.
    auto* card = main->cardStrip.cards.add (new EffectCard());
    // A card with a slot, so its allOff flag would change if the card update ran.
    card->slot = std::make_shared<PluginSlot>();

    engine.bypassAll = true;
    // A rate the spectrum does not have yet, so a spectrum update would show as a changed rate.
    engine.sampleRate = 44100.0;

    ASSERT_EQ (main->currentPage, MainComponent::dashboardPage);
    ASSERT_FALSE (main->isShowing());
    tick (30);

    // The spectrum keeps 48000 although the engine reports 44100, showing its update was skipped.
    EXPECT_EQ (main->spectrum.sampleRate, 48000.0);
    EXPECT_FALSE (card->allOff);
    // The steps that do run while hidden still follow the engine.
    EXPECT_TRUE (main->bypassAllSwitch.getToggleState());

    // Resets the flag this test set on the shared engine.
    engine.bypassAll = false;
}

TEST_F (MainWindowLayout, PlaybackThatEndsByItselfUpdatesTheStatusAtTheNextTick)
{
    openSilentDevice (engine.deviceManager, "CABLE Input (VB-Audio Virtual Cable)");
    main->updateStatus();

    engine.playing = true;
    tick();
    EXPECT_EQ (main->statusBar.stateText, utf8 ("試し録りを再生中（モニターだけで再生・配信はいつもどおり）"));
    // lastPlaying holds the playing flag seen at the previous tick; a mismatch on the next tick
    // triggers the status update.
    EXPECT_TRUE (main->lastPlaying);

    engine.playing = false;
    tick();
    EXPECT_EQ (main->statusBar.stateText, utf8 ("稼働中（エフェクトなし）"));
    EXPECT_FALSE (main->lastPlaying);
}

TEST_F (MainWindowLayout, ClonedChainIsReleasedEveryFifteenTicksWhenIdle)
{
    auto fill = [this]
    {
        // Both lists are filled anew in each case, so emptiness afterwards can only come from the
        // tick under test.
        engine.shadowPairs.assign (2, ShadowPair {});
        engine.activeShadowPairs.assign (2, ShadowPair {});
    };

    struct Case { const char* name; bool playing; int phase; bool released; };
    const Case cases[] {
        { "idle",          false, TrialPhase::idle,         true },
        { "playing",       true,  TrialPhase::idle,         false },
        { "fading out",    false, TrialPhase::fadeToClones, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fill();
        engine.playing = c.playing;
        engine.playbackPhase = c.phase;

        // Runs until the next tick lands on a multiple of 15: from tickCount 0 it stops at 14, and
        // the following tick is number 15.
        while ((main->tickCount + 1) % 15 != 0)
            tick();

        EXPECT_EQ (engine.shadowPairs.size(), 2u);
        tick();
        // Only the idle case, neither playing nor fading, releases both lists; either other
        // condition keeps them.
        EXPECT_EQ (engine.shadowPairs.empty(), c.released);
        EXPECT_EQ (engine.activeShadowPairs.empty(), c.released);
    }

    engine.playing = false;
    // Puts the engine back to idle so later teardown does not meet a playing state.
    engine.playbackPhase = TrialPhase::idle;
}

TEST_F (MainWindowLayout, CloneFollowsItsSourcesParametersEveryTick)
{
    const auto gain = testing_support::scanFixture (engine, "Orlenza Test Gain");
    auto source = testing_support::makeSlot (engine, gain);
    auto clone = testing_support::makeSlot (engine, gain);
    // The pair links source and clone; each tick copies the source's parameter values onto the
    // clone.
    engine.shadowPairs.push_back ({ source, clone });

    auto* from = source->instance->getParameters()[0];
    auto* to = clone->instance->getParameters()[0];
    from->setValue (0.8f);
    to->setValue (0.2f);

    tick();
    EXPECT_FLOAT_EQ (to->getValue(), 0.8f);

    // Differences below a millionth are left alone.
    from->setValue (0.8000005f);
    tick();
    EXPECT_FLOAT_EQ (to->getValue(), 0.8f);

    // Removes the pair so neither slot is kept alive by the engine after the test.
    engine.shadowPairs.clear();
}

TEST_F (MainWindowLayout, SwitchesMirrorTheEngineWithoutRunningTheirHandlers)
{
    int clicks = 0;
    // Counting handler calls shows that the tick sets the toggles without notification.
    main->muteSwitch.onClick = [&] { ++clicks; };
    main->bypassAllSwitch.onClick = [&] { ++clicks; };

    engine.mute = true;
    engine.bypassAll = true;
    tick();
    EXPECT_TRUE (main->muteSwitch.getToggleState());
    EXPECT_TRUE (main->bypassAllSwitch.getToggleState());

    engine.mute = false;
    tick();
    EXPECT_FALSE (main->muteSwitch.getToggleState());
    // Bypass-all stays on because only mute changed; each switch mirrors its own engine flag.
    EXPECT_TRUE (main->bypassAllSwitch.getToggleState());
    EXPECT_EQ (clicks, 0);
}

TEST_F (MainWindowLayout, BurstOfChangesWritesTheSettingsOnce)
{
    // Five changes, one every third tick, within half a second.
    for (int change = 0; change < 5; ++change)
    {
        // Each change restarts the countdown at saveDelayTicks, so a save waits until the changes
        // stop.
        main->settingsSaveCountdown = MainComponent::saveDelayTicks;
        tick (3);
    }

    EXPECT_TRUE (saves.empty());
    // The changes came at ticks 0, 3, 6, 9 and 12, so the last one is at 12 when tickCount reaches
    // 15.
    const auto lastChange = main->tickCount - 3;
    tick (30);

    ASSERT_EQ (saves.size(), 1u);
    // The countdown restarted at tick 12 runs out 15 ticks later, at tick 27: one save for the
    // whole burst.
    EXPECT_EQ (saves[0], lastChange + 15);
    EXPECT_EQ (main->settingsSaveCountdown, 0);
}

TEST_F (MainWindowLayout, DeviceChangeUpdatesStatusAndSchedulesASave)
{
    ASSERT_EQ (main->settingsSaveCountdown, 0);
    openSilentDevice (engine.deviceManager, "Speakers");
    // The device manager broadcasts its change as a message, so the countdown is set only once the
    // loop delivers it.
    EXPECT_TRUE (testing_support::pumpUntil (5000, [this] { return main->settingsSaveCountdown != 0; }))
        << "the device manager's change message arrives";

    // The device change sets the countdown to 15 and also updates the status; the speakers output
    // brings the cable warning.
    EXPECT_EQ (main->settingsSaveCountdown, 15);
    EXPECT_EQ (main->statusBar.warningText, utf8 ("⚠ 出力先が CABLE Input ではありません"));
}

TEST_F (MainWindowLayout, CountdownWithoutACallbackRunsOut)
{
    // With no callback the countdown must still reach zero and stop, rather than call a null
    // function.
    main->onSettingsChanged = nullptr;
    main->settingsSaveCountdown = 3;
    tick (5);
    EXPECT_EQ (main->settingsSaveCountdown, 0);
}

//==============================================================================
TEST_F (MainWindowLayout, FrameShowsSidebarAndTitle)
{
    // A black background, so any area the component leaves unpainted would stand out against the
    // palette colours.
    const auto image = paintComponent (*main, juce::Colours::black);

    EXPECT_LE (colourDistance (image.getPixelAt (5, 700), Palette::sidebar), 2);
    EXPECT_LE (colourDistance (image.getPixelAt (600, 400), Palette::window), 2);
    // The icon is drawn in the sidebar's top-left corner and the title has ink.
    EXPECT_GT (countPixelsOtherThan (image, Palette::sidebar, { 20, 22, 34, 34 }), 200);
    EXPECT_GT (countPixelsOtherThan (image, Palette::window, { 244, 20, 200, 40 }), 100);
}

TEST_F (MainWindowLayout, ScreenshotsOfEveryPage)
{
    const auto folder = juce::File::createTempFile ("shots");
    // writeAll saves one image per page into the folder and returns the files in page order.
    const auto written = PageScreenshots::writeAll (*main, folder);
    ASSERT_EQ (written.size(), MainComponent::numPages);

    for (int i = 0; i < MainComponent::numPages; ++i)
    {
        const auto image = juce::ImageFileFormat::loadFrom (written[i]);
        EXPECT_EQ (image.getWidth(), 1240);
        EXPECT_EQ (written[i].getFileName(), PageScreenshots::fileName (i));
    }

    // After the screenshots the component is back on the dashboard page it started on.
    EXPECT_EQ (main->currentPage, MainComponent::dashboardPage);
    EXPECT_EQ (PageScreenshots::folderFromCommandLine ({ "--screenshots", "/tmp/x" }), juce::File ("/tmp/x"));
    // The flag without a path after it gives an empty File rather than a folder.
    EXPECT_EQ (PageScreenshots::folderFromCommandLine ({ "--screenshots" }), juce::File());
    folder.deleteRecursively();
}
