// The effect chain page: its rows and texts, the row actions, the refresh of every chain view,
// and the one pattern that every change of the chain follows.

#include "ChainTestSupport.h"

#include "look/Palette.h"

using namespace ui_testing;
using testing_support::pumpMessages;
using testing_support::scanFixture;

namespace
{
using R = juce::Rectangle<int>;

struct ChainPage : public ChainFixture
{
    /** Clicks a button as the user would: the click arrives through the message loop. */
    void click (juce::Button& button)
    {
        // The click is posted rather than handled at once, so without pumping the loop the
        // button's handler would not have run when the caller checks its effect; a failed pump
        // ends this helper through the assertion.
        button.triggerClick();
        ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
    }

    // Checks the marks every chain change must leave: a preset check is pending exactly when no
    // preset is being applied, the settings save restarts at its full delay, and the list rows and
    // dashboard cards match the engine's slots one to one, each row switch showing the opposite of
    // its slot's bypass flag.
    void expectPatternFollowed (const char* what)
    {
        EXPECT_EQ (main->presetCheckPending, ! main->applyingPreset) << what;
        EXPECT_EQ (main->settingsSaveCountdown, MainComponent::saveDelayTicks) << what;
        EXPECT_EQ (main->chainList.getModel()->getNumRows(), (int) engine.slots.size()) << what;
        EXPECT_EQ (main->cardStrip.cards.size(), (int) engine.slots.size()) << what;

        for (int i = 0; i < (int) engine.slots.size(); ++i)
        {
            // Cards are compared with slots by pointer, so a card left in the wrong order fails
            // here even when the counts agree.
            EXPECT_EQ (main->cardStrip.cards[i]->slot, engine.slots[(size_t) i]) << what;
            // The assertion returns from the helper on a missing row, so the next line never
            // dereferences null.
            ASSERT_NE (row (i), nullptr) << what;
            EXPECT_EQ (row (i)->enableSwitch.getToggleState(), ! engine.slots[(size_t) i]->bypassed.load()) << what;
        }
    }

    // Resets both marks to values no change leaves (false and zero), so a mark left by the
    // previous action cannot pass for the next one.
    void clearPattern()
    {
        main->presetCheckPending = false;
        main->settingsSaveCountdown = 0;
    }
};
}

TEST_F (ChainPage, EmptyChainShowsBothHintsAndTheFirstEffectHidesThem)
{
    EXPECT_TRUE (engine.slots.empty());
    main->refreshChain();
    EXPECT_TRUE (main->chainEmptyHint.isVisible());
    EXPECT_TRUE (main->emptyChainHint.isVisible());
    EXPECT_EQ (main->chainEmptyHint.getText(), utf8 ("「+ エフェクトを追加」からエフェクトを追加してください"));
    {
        // Both start true, so a call that left them untouched would fail the check below.
        bool self = true, children = true;
        main->chainEmptyHint.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
    }
    // The strip takes the 900-pixel width the fixture gave the viewport; its height of 120 is not
    // the viewport's 130.
    EXPECT_EQ (main->cardStrip.getWidth(), 900) << "the viewport's width";
    EXPECT_EQ (main->cardStrip.getHeight(), 120);

    // Adding through the program's own path hides both hints without a separate refresh.
    addFixture ("Orlenza Test Gain");
    EXPECT_FALSE (main->chainEmptyHint.isVisible());
    EXPECT_FALSE (main->emptyChainHint.isVisible());
    EXPECT_EQ (main->chainList.getModel()->getNumRows(), 1);
}

TEST_F (ChainPage, PageLayoutAndTexts)
{
    // The page's content rectangle at the default window size.
    const auto page = main->pages[MainComponent::chainPage].getLocalBounds();
    // Asserted, so every bounds check below is measured against this known size.
    ASSERT_EQ (page, R (0, 0, 972, 676));

    // The top row is laid out from the right: the add button's 180 pixels end at 972, the scan
    // button's 140 end at 784 after an 8-pixel gap, and the label takes the 644 left over; the
    // list starts at 48, below the 36-pixel row and a 12-pixel gap.
    EXPECT_EQ (main->chainAddButton.getBounds(), R (792, 2, 180, 32));
    EXPECT_EQ (main->chainScanButton.getBounds(), R (644, 2, 140, 32));
    EXPECT_EQ (main->chainInfoLabel.getBounds(), R (0, 0, 644, 36));
    EXPECT_EQ (main->chainList.getBounds(), R (0, 48, 972, 628));
    EXPECT_EQ (main->chainEmptyHint.getBounds(), main->chainList.getBounds());

    EXPECT_EQ (main->chainAddButton.getButtonText(), utf8 ("+  エフェクトを追加"));
    EXPECT_EQ (main->chainScanButton.getButtonText(), utf8 ("VSTをスキャン"));
    EXPECT_EQ (main->chainInfoLabel.getText(),
               utf8 ("上から順にエフェクトがかかります。ダッシュボードではカードをドラッグして並べ替えられます。"));
    EXPECT_EQ (main->chainList.getRowHeight(), 46);

    // A cramped page cuts every piece short instead of overlapping.
    main->pages[MainComponent::chainPage].setSize (200, 20);
    EXPECT_EQ (main->chainAddButton.getBounds(), R (20, 2, 180, 16));
    EXPECT_EQ (main->chainScanButton.getBounds(), R (0, 2, 12, 16));
    EXPECT_EQ (main->chainList.getHeight(), 0);
}

TEST_F (ChainPage, RowsShowNumberNameMakerAndState)
{
    struct Case { int row; const char* text; bool on; juce::Colour colour; };

    // Loaded slots show their maker in brackets (none when it is empty) and their own switch.
    setNamedChain ({ "Comp", "EQ", "Verb" }, { "Zam", "", "Maker" });
    // Set before the refresh, since the rows read the flag only when they are rebuilt.
    engine.slots[2]->bypassed = true;
    main->refreshChain();

    // The EQ row has an empty maker and so no brackets; the Verb row is off and dimmed only
    // because its slot is bypassed.
    for (const auto& c : { Case { 0, "1.  Comp   (Zam)", true, Palette::text },
                           Case { 1, "2.  EQ", true, Palette::text },
                           Case { 2, "3.  Verb   (Maker)", false, Palette::textDim } })
    {
        auto* r = row (c.row);
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->row, c.row);
        EXPECT_EQ (r->nameLabel.getText(), c.text);
        EXPECT_EQ (r->enableSwitch.getToggleState(), c.on);
        EXPECT_TRUE (r->enableSwitch.isEnabled());
        EXPECT_EQ (r->nameLabel.findColour (juce::Label::textColourId), c.colour);
    }

    // Entries whose plug-in is missing say so in place of the maker, and do not run: they show
    // off and dimmed whatever their stored switch, which their switch cannot change.
    setMissingChain ({ "Comp", "EQ", "Verb" }, { "Zam", "", "Maker" });
    engine.slots[2]->bypassed = true;
    main->refreshChain();
    const auto missing = "   (" + utf8 ("プラグインが読み込まれていません") + ")";

    // Every row is off and dimmed, including Comp and EQ, whose bypass flags are still false.
    for (const auto& c : { Case { 0, "1.  Comp", false, Palette::textDim },
                           Case { 1, "2.  EQ", false, Palette::textDim },
                           Case { 2, "3.  Verb", false, Palette::textDim } })
    {
        auto* r = row (c.row);
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->nameLabel.getText(), c.text + missing);
        EXPECT_EQ (r->enableSwitch.getToggleState(), c.on);
        EXPECT_FALSE (r->enableSwitch.isEnabled());
        EXPECT_EQ (r->nameLabel.findColour (juce::Label::textColourId), c.colour);
    }

    // Loaded slots: the maker in brackets, none when it is empty.
    setNamedChain ({});
    addFixture ("Orlenza Test Gain");
    auto maker = engine.slots[0]->description.manufacturerName;
    ASSERT_TRUE (maker.isNotEmpty());
    EXPECT_EQ (row (0)->nameLabel.getText(), "1.  Orlenza Test Gain   (" + maker + ")");

    // Clearing the maker of a scanned description shows the name alone.
    auto noMaker = scanFixture (engine, "Orlenza Test Mono");
    noMaker.manufacturerName = {};
    main->addPlugin (noMaker);
    EXPECT_EQ (row (1)->nameLabel.getText(), "2.  Orlenza Test Mono");

    // The row's children and their places.
    auto* r = row (0);
    EXPECT_EQ (r->getHeight(), 46);
    const auto w = r->getWidth();
    // From the right: delete is 60 wide with a 10-pixel margin, then down and up at 36 each, then
    // settings at 64; the label runs from the switch's right edge at 60 to the settings button at
    // w - 222. Each child is 32 high and sits 7 from the top of the 46-pixel row.
    EXPECT_EQ (r->enableSwitch.getBounds(), R (10, 7, 50, 32));
    EXPECT_EQ (r->deleteButton.getBounds(), R (w - 70, 7, 60, 32));
    EXPECT_EQ (r->downButton.getBounds(), R (w - 112, 7, 36, 32));
    EXPECT_EQ (r->upButton.getBounds(), R (w - 152, 7, 36, 32));
    EXPECT_EQ (r->settingsButton.getBounds(), R (w - 222, 7, 64, 32));
    EXPECT_EQ (r->nameLabel.getBounds(), R (60, 7, w - 282, 32));
    EXPECT_EQ (r->deleteButton.findColour (juce::TextButton::textColourOffId), Palette::danger);
    EXPECT_EQ (r->enableSwitch.getProperties()["switch"], juce::var (true));
    EXPECT_EQ (r->enableSwitch.getTooltip(), utf8 ("オン/オフ"));
    EXPECT_EQ (r->settingsButton.getButtonText(), utf8 ("設定"));
    EXPECT_EQ (r->upButton.getButtonText(), utf8 ("↑"));
    EXPECT_EQ (r->downButton.getButtonText(), utf8 ("↓"));
    EXPECT_EQ (r->deleteButton.getButtonText(), utf8 ("削除"));
    // Both flags start true so that an untouched pair would fail.
    bool self = true, children = true;
    r->nameLabel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}

TEST_F (ChainPage, AllEffectsOffLeavesTheRowsShowingTheirOwnState)
{
    setNamedChain ({ "A", "B" });
    engine.slots[1]->bypassed = true;
    // The all-off flag is set together with one slot's own bypass to show the rows ignore it.
    engine.bypassAll = true;
    main->refreshChain();
    tick();

    EXPECT_TRUE (row (0)->enableSwitch.getToggleState());
    EXPECT_EQ (row (0)->nameLabel.findColour (juce::Label::textColourId), Palette::text);
    EXPECT_FALSE (row (1)->enableSwitch.getToggleState());
    EXPECT_EQ (row (1)->nameLabel.findColour (juce::Label::textColourId), Palette::textDim);

    // The cards take the all-off look from the timer while the dashboard shows.
    main->showPage (MainComponent::dashboardPage);
    tick();
    EXPECT_TRUE (main->cardStrip.cards[0]->allOff);
    EXPECT_FALSE (main->cardStrip.cards[0]->isActive());
    engine.bypassAll = false;
    tick();
    EXPECT_TRUE (main->cardStrip.cards[0]->isActive());
}

TEST_F (ChainPage, EveryChangeFollowsThePattern)
{
    setNamedChain ({ "A", "B", "C" });
    const auto gain = scanFixture (engine, "Orlenza Test Gain");

    struct Action { const char* what; std::function<void()> act; juce::StringArray chain; };

    // The actions run in order, each on the chain the one before it left. For example, the drag
    // presses B at x 40 and moves it to x 500, turning B, C, A into C, A, B; menu item 2 on card 0
    // (C) then gives A, C, B. The up and down presses at the ends change nothing yet must still
    // leave the marks.
    const std::vector<Action> actions {
        { "row switch off", [&] { click (row (1)->enableSwitch); }, { "A", "B", "C" } },
        { "card switch on", [&] { click (main->cardStrip.cards[1]->enableSwitch); }, { "A", "B", "C" } },
        { "row down", [&] { click (row (0)->downButton); }, { "B", "A", "C" } },
        { "row up", [&] { click (row (2)->upButton); }, { "B", "C", "A" } },
        { "up on the first row", [&] { click (row (0)->upButton); }, { "B", "C", "A" } },
        { "down on the last row", [&] { click (row (2)->downButton); }, { "B", "C", "A" } },
        { "card dragged", [&] { dragCard (*main->cardStrip.cards[0], { 40, 50 }, { 500 }); }, { "C", "A", "B" } },
        { "card menu: next", [&] { main->showCardMenu (0, &main->cardStrip.cards[0]->menuButton); chooseMenuItem (2); }, { "A", "C", "B" } },
        { "card menu: delete", [&] { main->showCardMenu (1, &main->cardStrip.cards[1]->menuButton); chooseMenuItem (4); }, { "A", "B" } },
        { "row delete", [&] { click (row (0)->deleteButton); }, { "B" } },
        { "effect added", [&] { main->addPlugin (gain); }, { "B", "Orlenza Test Gain" } },
    };

    // The second pass runs with a preset being applied, when every change must leave the preset
    // check unmarked.
    for (const auto applying : { false, true })
    {
        // Each pass starts from the same three slots.
        setNamedChain ({ "A", "B", "C" });
        main->applyingPreset = applying;

        for (const auto& action : actions)
        {
            clearPattern();
            action.act();
            EXPECT_EQ (chainNames(), action.chain) << action.what;
            expectPatternFollowed (action.what);
        }
    }

    main->applyingPreset = false;
    // B, the first slot left, was switched off by its row and back on by its card, so it ends
    // unbypassed.
    EXPECT_TRUE (engine.slots[0]->bypassed.load() == false);
}

TEST_F (ChainPage, SwitchesWriteTheSlotsFlagOnly)
{
    addFixture ("Orlenza Test Gain");
    addFixture ("Orlenza Test Gain");
    // Copies of both vectors, so the checks below compare the same shared pointers in the same
    // order.
    const auto slotsBefore = engine.slots;
    const auto activeBefore = engine.activeSlots;

    click (row (1)->enableSwitch);
    EXPECT_TRUE (engine.slots[1]->bypassed.load());
    EXPECT_FALSE (main->cardStrip.cards[1]->enableSwitch.getToggleState());
    EXPECT_EQ (engine.slots, slotsBefore);
    EXPECT_EQ (engine.activeSlots, activeBefore) << "nothing is published";

    // The card's switch turns the slot back on, and the row follows it.
    click (main->cardStrip.cards[1]->enableSwitch);
    EXPECT_FALSE (engine.slots[1]->bypassed.load());
    EXPECT_TRUE (row (1)->enableSwitch.getToggleState());
}

TEST_F (ChainPage, DeletingTheLastRowsFromTheirOwnButtons)
{
    // The list deletes a row at once when the chain shrinks, from inside that row's own
    // button handler; in the sanitized build any touch of the row after that is caught.
    addFixture ("Orlenza Test Gain");
    addFixture ("Orlenza Test Gain");
    main->openEditor (1);
    ASSERT_EQ (main->editorWindows.size(), 1u);
    // Editor windows are keyed by the slot's raw pointer.
    ASSERT_EQ (main->editorWindows.count (engine.slots[1].get()), 1u);

    // The row is destroyed from inside its own button handler; the slot's editor is closed before
    // that.
    click (row (1)->deleteButton);
    EXPECT_EQ (engine.slots.size(), 1u);
    EXPECT_EQ (engine.activeSlots.size(), 1u);
    EXPECT_TRUE (main->editorWindows.empty()) << "its editor went first";
    EXPECT_EQ (row (1), nullptr);

    click (row (0)->deleteButton);
    EXPECT_TRUE (engine.slots.empty());
    EXPECT_EQ (row (0), nullptr);
    EXPECT_TRUE (main->chainEmptyHint.isVisible());
    // Pumped here so that what the removals posted is handled while the fixture still exists.
    EXPECT_TRUE (testing_support::pumpPostedMessages()) << "what the removals posted is handled before the rig goes";
}

TEST_F (ChainPage, ChangesDuringATrialLoopRebuildTheClonesWithoutForcing)
{
    addFixture ("Orlenza Test Gain");
    // An empty result means every clone was built.
    ASSERT_TRUE (engine.rebuildShadowChain (true).isEmpty());
    engine.playing = true;
    const auto cloneBefore = engine.shadowPairs.at (0).clone;

    click (row (0)->enableSwitch);
    // Toggling bypass leaves the existing clone in place and the loop running.
    EXPECT_EQ (engine.shadowPairs.at (0).clone, cloneBefore) << "a switch needs no new clones";
    EXPECT_TRUE (engine.playing.load());

    addFixture ("Orlenza Test Gain");
    ASSERT_EQ (engine.shadowPairs.size(), 2u);
    // Adding an effect rebuilds the clones, the new pair taking the new slot as its source, with
    // no message shown.
    EXPECT_EQ (engine.shadowPairs[1].source, engine.slots[1]);
    EXPECT_TRUE (messages().isEmpty());
    engine.playing = false;
}

TEST_F (ChainPage, AChainChangeDuringALoopThatCannotCloneAnEffectSaysWhich)
{
    addFixture ("Orlenza Test Gain");
    ASSERT_TRUE (engine.rebuildShadowChain (true).isEmpty());
    engine.playing = true;

    // The first effect can no longer be made a second time: its description now names a
    // plug-in that the engine refuses to host.
    engine.slots[0]->description = scanFixture (engine, "Orlenza Test Wide");

    // Adding an effect makes the engine rebuild its clones, which fails on the first slot and so
    // stops the loop.
    addFixture ("Orlenza Test Gain");
    EXPECT_FALSE (engine.playing.load()) << "the loop ends";
    const auto shown = messages();
    ASSERT_EQ (shown.size(), 1);
    EXPECT_TRUE (shown[0].contains (utf8 ("ループ再生を止めました"))) << shown[0];
    EXPECT_TRUE (shown[0].contains ("Orlenza Test Wide")) << shown[0];
    EXPECT_TRUE (shown[0].contains (utf8 ("8 チャンネルまでしか扱えない"))) << "the engine's reason: " << shown[0];
}

TEST_F (ChainPage, AFailedEffectShowsOffUntilItsSwitchTurnsItOnAgain)
{
    addFixture ("Orlenza Test Gain");
    addFixture ("Orlenza Test Gain");
    auto slot = engine.slots[1];

    // What the audio thread does when the plug-in throws.
    slot->failed = true;
    tick();
    EXPECT_EQ (messages().size(), 1);
    EXPECT_FALSE (row (1)->enableSwitch.getToggleState());
    EXPECT_EQ (row (1)->nameLabel.findColour (juce::Label::textColourId), Palette::textDim);
    EXPECT_FALSE (main->cardStrip.cards[1]->enableSwitch.getToggleState());
    EXPECT_FALSE (main->cardStrip.cards[1]->isActive());
    EXPECT_FALSE (slot->bypassed.load()) << "the user's own choice is kept";

    // The card's switch was off, so this click turns it on, which also clears the failure.
    click (main->cardStrip.cards[1]->enableSwitch);
    EXPECT_FALSE (slot->failed.load());
    EXPECT_TRUE (row (1)->enableSwitch.getToggleState());
    EXPECT_TRUE (main->cardStrip.cards[1]->isActive());
}

TEST_F (ChainPage, AnEntryWhosePluginIsMissingCountsForNoAppliedEffect)
{
    setMissingChain ({ "Gone Verb" });
    // The missing entry is not bypassed, yet the status below still counts no effect as applied.
    EXPECT_FALSE (engine.slots[0]->bypassed.load());
    EXPECT_EQ (row (0)->nameLabel.getText(), "1.  Gone Verb   (" + utf8 ("プラグインが読み込まれていません") + ")");

    openSilentDevice (engine.deviceManager, "CABLE Input (VB-Audio Virtual Cable)");
    // Called once after the device opens; afterwards adding an effect updates the status text
    // without a separate call.
    main->updateStatus();
    EXPECT_EQ (main->statusBar.stateText, utf8 ("稼働中（エフェクトなし）"));

    addFixture ("Orlenza Test Gain");
    EXPECT_EQ (main->statusBar.stateText, utf8 ("稼働中（エフェクト適用中）"));

    // Nor is it cloned for a trial.
    EXPECT_TRUE (engine.rebuildShadowChain (true).isEmpty());
    ASSERT_EQ (engine.shadowPairs.size(), 1u);
    EXPECT_EQ (engine.shadowPairs[0].source, engine.slots[1]);
}
