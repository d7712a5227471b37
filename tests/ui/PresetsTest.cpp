// Presets: the unsaved mark over the main timer's ticks, applying and switching with the
// question to save, the operations that name, copy and delete presets, and real effects'
// states carried through presets and restarts.

#include "PresetTestSupport.h"

#include "look/MenuText.h"
#include "look/Palette.h"

using namespace ui_testing;
using testing_support::findParameter;
using testing_support::reverseAttributeOrder;

namespace
{
struct Presets : public PresetRig
{
    /** A plug-in parameter by name, failing the test when there is none. */
    juce::AudioProcessorParameter& parameter (int slot, const juce::String& name)
    {
        // Looks the name up on the live plug-in instance of the given slot, so the slot must exist
        // and hold a loaded instance; both are dereferenced before the lookup.
        auto* p = findParameter (*engine.slots[(size_t) slot]->instance, name);
        EXPECT_NE (p, nullptr) << name.toStdString();
        // A static fallback lets the method still return a reference after the expectation has
        // recorded the failure; it is one object shared by every call, so a test that moves it
        // changes what later failed lookups return.
        static juce::AudioParameterFloat none ("none", "none", 0.0f, 1.0f, 0.0f);
        return p != nullptr ? *p : none;
    }

    /** Two presets: "デフォルト" holds ZamComp at 0 dB, "Delay" holds ZamDelay at +3 dB input;
        the first is in use and clean.
    */
    void makeTwoPresets()
    {
        // Storing the one-effect chain into the preset in use makes the first preset hold it and
        // start clean.
        addZam ("ZamComp");
        main->overwriteCurrentPreset();

        // The second preset is built from the live state: the first effect is removed, another
        // added and the input raised by 3 dB, then the name prompt of saving as new is answered.
        removeSlot (0);
        addZam ("ZamDelay");
        setInputGain (3.0);
        main->saveAsNewPreset();
        answer (AlertBox::accepted, "Delay");
        // Presets are listed in creation order: the one in use before the save first, the one just
        // saved appended after it.
        ASSERT_EQ (presetNames(), strings ({ utf8 ("デフォルト"), "Delay" }));

        // Saving as new leaves the new preset in use, so switching back to index 0 goes from a
        // clean preset and must apply without a question, rebuilding the chain to its single
        // stored slot.
        main->requestSwitch (0);
        ASSERT_EQ (dialog(), nullptr) << "a clean preset switches without asking";
        ASSERT_EQ (main->currentPreset, 0);
        ASSERT_EQ (engine.slots.size(), 1u);
        ASSERT_FALSE (marked());
    }

    /** The switch of a chain page's row, as the list shows it. */
    juce::ToggleButton& rowSwitch (int index)
    {
        // Showing the chain page and updating the list first makes the row components exist;
        // without them the row lookup can come back null.
        main->showPage (MainComponent::chainPage);
        main->chainList.updateContent();
        auto* row = dynamic_cast<MainComponent::RowComponent*> (main->chainList.getComponentForRowNumber (index));
        EXPECT_NE (row, nullptr);
        // Same static fallback as in parameter(): a reference is still returned after the failed
        // expectation.
        static juce::ToggleButton none;
        return row != nullptr ? row->enableSwitch : none;
    }

    // Slot names joined by commas with no spaces, in chain order; two slots give "first,second"
    // and an empty chain gives an empty string.
    juce::String chainNames() const
    {
        juce::StringArray names;

        for (const auto& slot : engine.slots)
            names.add (slot->description.name);

        return names.joinIntoString (",");
    }
};

/** The dialogs' answers against the content's lifetime; also run in the sanitized build. */
struct PresetDialogLifetime : public PresetRig {};

/** The dialogs' answers after the tray switched or saved presets under them; also run in the
    sanitized build, where an answer that reached a freed element would show.
*/
struct PresetDialogTargets : public PresetRig
{
    /** P1, P2 and P3 with the input gains 1, 2 and 3 dB; the one given in use and clean. */
    void makeThreePresets (int inUse);

    // Stored input gains in list order; a preset without the attribute reads as 0.
    std::vector<double> storedGains() const
    {
        std::vector<double> gains;

        for (auto* preset : main->presets)
            gains.push_back (preset->getDoubleAttribute ("inputGain"));

        return gains;
    }
};

/** A settings document holding the given PRESET elements, current and dirty as given. */
std::unique_ptr<juce::XmlElement> settingsWith (const juce::String& presetsXml, int current, bool dirty)
{
    // The preset markup is inserted as given, so it must be well formed; current 2 and dirty false
    // give a PRESETS element with current="2" and dirty="0".
    return juce::parseXML ("<KELVANE><PRESETS current=\"" + juce::String (current) + "\" dirty=\""
                           + juce::String (dirty ? 1 : 0) + "\">" + presetsXml + "</PRESETS></KELVANE>");
}

// The document only marks which preset is current; applying it afterwards is what puts its gain
// into the engine, so inUse 1 runs at 2 dB.
void PresetDialogTargets::makeThreePresets (int inUse)
{
    create (settingsWith ("<PRESET name=\"P1\" inputGain=\"1\"/><PRESET name=\"P2\" inputGain=\"2\"/>"
                          "<PRESET name=\"P3\" inputGain=\"3\"/>", inUse, false).get());
    main->applyPreset (inUse);
}
}

//==============================================================================
TEST_F (Presets, TheMarkFollowsTheLiveStateOverTimerTicks)
{
    auto comp = addZam ("ZamComp");
    // Overwriting makes the live chain the reference the checks compare against, so the mark
    // starts clear.
    main->overwriteCurrentPreset();
    auto& ratio = parameter (0, "Ratio");
    // Kept so the undo can restore the exact value the preset stored.
    const auto ratioBefore = ratio.getValue();

    struct Case
    {
        const char* what;
        int period; // the ticks between two checks that can see the change
        std::function<void()> change, undo;
    };

    // Each case pairs a change with its undo: the mark must rise one check period after the change
    // and fall one period after the undo; four cases are checked every 10 ticks, the editor case
    // every 60.
    const std::vector<Case> cases {
        { "an input gain", 10, [&] { setInputGain (-6.0); }, [&] { setInputGain (0.0); } },
        { "an effect switched off", 10, [&] { setBypass (0, true); }, [&] { setBypass (0, false); } },
        { "an effect added", 10, [&] { addZam ("ZamDelay"); }, [&] { removeSlot (1); } },
        { "a row switched off on the chain page", 10,
          [&] { rowSwitch (0).setToggleState (false, juce::sendNotificationSync); },
          [&] { rowSwitch (0).setToggleState (true, juce::sendNotificationSync); } },
        { "a parameter changed inside an open editor", 60,
          [&] { moveParameter (ratio, 0.8f); }, [&] { moveParameter (ratio, ratioBefore); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The plug-in's own editor, as the user opens it from the card or the row.
        if (c.period == 60)
        {
            main->openEditor (0);
            ASSERT_EQ (main->editorWindows.size(), 1u);
        }

        // Ticking to just before a check and then one more tick lands exactly on a check, so the
        // change that follows is a full period away from the next one.
        tickUntilJustBefore (c.period);
        tick();
        c.change();
        // One tick short of the next check nothing may show; the tick that reaches it must set the
        // mark.
        tickUntilJustBefore (c.period);
        EXPECT_FALSE (marked()) << "not before the next check";
        tick();
        EXPECT_TRUE (marked());

        // The undo is timed like the change: the mark stays until the next check and goes on the
        // tick that reaches it.
        c.undo();
        tickUntilJustBefore (c.period);
        EXPECT_TRUE (marked());
        tick();
        EXPECT_FALSE (marked()) << "undoing the change clears the mark";

        // Closing editors each time starts every case without one, and after the last case it
        // leaves the final check below without a polling editor.
        main->editorWindows.clear();
    }

    // Without an open editor nothing polls: a change no one flagged stays unseen.
    moveParameter (ratio, 0.8f);
    // 120 ticks span two periods of the slowest check, so any check that would run has had its
    // chance.
    tick (120);
    EXPECT_FALSE (marked());
}

TEST_F (Presets, SwitchingOffAndOnBetweenTwoChecksLeavesTheMarkClear)
{
    addZam ("ZamComp");
    main->overwriteCurrentPreset();
    // Aligned just after a check, so the bypass and its undo both fall three ticks apart inside
    // one period.
    tickUntilJustBefore (10);
    tick();

    setBypass (0, true);
    tick (3);
    setBypass (0, false);
    // Ten ticks reach the next check, which compares the live state to the stored one and finds
    // them equal again.
    tick (10);
    EXPECT_FALSE (marked());
    // The pending flag is raised by the change and lowered only when a check runs, so false here
    // shows the check ran rather than being skipped.
    EXPECT_FALSE (main->presetCheckPending) << "the check ran and found nothing";
}

TEST_F (Presets, AQuitRightAfterAChangeKeepsTheMark)
{
    addZam ("ZamComp");
    main->overwriteCurrentPreset();
    // The change is made with no tick after it, so no timer check has seen it when the restart
    // writes the settings.
    setInputGain (4.5);

    // No tick in between: the write itself compares.
    restart();
    EXPECT_TRUE (marked()) << "the file said dirty";
    // The restart brings back the live gain from the file, not the stored preset's 0 dB.
    EXPECT_EQ (engine.inputGainDb.load(), 4.5f);
    ASSERT_EQ (engine.slots.size(), 1u);

    // Returning to the stored gain after the restart must clear the mark at the next check, so the
    // reference survived the restart too.
    setInputGain (0.0);
    tick (10);
    EXPECT_FALSE (marked()) << "and undoing the change clears it after the restart";
}

TEST_F (Presets, AStoredPresetWrittenOtherwiseLosesTheMarkWhenTheChangeIsUndoneAfterARestart)
{
    // The preset in use as another program, or a hand, writes it; the file says it has an
    // unsaved change (a louder input).
    struct Case
    {
        // Text written into the stored preset's inputGain attribute in place of what the app
        // wrote.
        const char* what;
        const char* storedGain;
        // The live gain that equals the stored text once parsed; setting it again is the undo.
        double gain;
        std::function<void (juce::XmlElement&)> rewrite;
    };

    // Each case spells the stored preset differently from how the app writes it, and the
    // comparison must still find it equal to the live state: "0.1" is not exact as a float,
    // "+2.50" carries a sign and trailing zero, and the bypass is spelled as a word.
    const std::vector<Case> cases {
        { "a whole number", "3", 3.0, [] (juce::XmlElement&) {} },
        { "a gain the engine keeps as a float, attributes in another order", "0.1", 0.1, [] (juce::XmlElement& p)
          {
              reverseAttributeOrder (p);
              reverseAttributeOrder (*p.getChildByName ("SLOT"));
              reverseAttributeOrder (*p.getChildByName ("SLOT")->getChildByName ("PLUGIN"));
          } },
        { "the switch spelled out, the gain with a plus", "+2.50", 2.5, [] (juce::XmlElement& p)
          { p.getChildByName ("SLOT")->setAttribute ("bypass", "false"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty chain and a freshly created content, so slots from the
        // previous case cannot leak in.
        std::vector<std::shared_ptr<PluginSlot>> empty;
        engine.setChain (empty);
        empty.clear();
        create (nullptr);
        addZam ("ZamComp");
        // The preset stores c.gain, then the live input moves to 5 dB so the written document says
        // dirty.
        setInputGain (c.gain);
        main->overwriteCurrentPreset();
        setInputGain (5.0);

        // The document as the app would write it; its first PRESET element is then rewritten by
        // hand.
        auto document = settingsDocument();
        auto* stored = document->getChildByName ("PRESETS")->getChildByName ("PRESET");
        // The write itself must already have flagged the change before the stored element is
        // edited.
        ASSERT_TRUE (document->getChildByName ("PRESETS")->getBoolAttribute ("dirty"));
        stored->setAttribute ("inputGain", c.storedGain);
        c.rewrite (*stored);

        engine.setChain (empty);
        empty.clear();
        // Recreating from the edited document makes the hand-written spelling the stored preset
        // the marks compare against.
        create (document.get());
        ASSERT_EQ (engine.slots.size(), 1u);
        EXPECT_TRUE (marked()) << "the file said so";

        // After ten ticks the check must find the live c.gain equal to the stored text; e.g. "0.1"
        // must match the float the engine holds.
        setInputGain (c.gain);
        tick (10);
        EXPECT_FALSE (marked()) << "undoing the change clears the mark";

        // A real difference afterwards must raise the mark again, so the comparison did not just
        // stop reporting.
        setInputGain (4.0);
        tick (10);
        EXPECT_TRUE (marked()) << "and a change brings it back";
    }
}

TEST_F (Presets, EffectStatesComeBackAfterSwitchingAwayAndBackAndAfterARestart)
{
    makeTwoPresets();
    auto& ratio = parameter (0, "Ratio");
    // The ratio is moved and then stored by overwriting, so the first preset holds a non-default
    // effect state.
    moveParameter (ratio, 0.8f);
    const auto changed = ratio.getValue();
    main->overwriteCurrentPreset();

    // The overwrite left the preset clean, so the switch applies the second preset at once and the
    // engine runs its +3 dB.
    main->requestSwitch (1);
    EXPECT_EQ (chainNames(), "ZamDelay");
    EXPECT_EQ (engine.inputGainDb.load(), 3.0f);

    main->requestSwitch (0);
    ASSERT_EQ (chainNames(), "ZamComp");
    // Exact equality: the effect's state must come back unchanged from the stored preset, not just
    // close.
    EXPECT_EQ (parameter (0, "Ratio").getValue(), changed);
    EXPECT_EQ (engine.inputGainDb.load(), 0.0f);
    EXPECT_FALSE (marked());

    // After the restart the same state must come from the settings file, and the chain must still
    // count as clean.
    restart();
    ASSERT_EQ (chainNames(), "ZamComp");
    EXPECT_EQ (parameter (0, "Ratio").getValue(), changed);
    EXPECT_FALSE (marked());
    ASSERT_EQ (presetNames(), strings ({ utf8 ("デフォルト"), "Delay" }));

    // A round trip through the other preset reapplies the first one from storage, showing the
    // stored copy, not only the live chain, kept the ratio.
    main->requestSwitch (1);
    main->requestSwitch (0);
    EXPECT_EQ (parameter (0, "Ratio").getValue(), changed) << "the stored preset survived the restart";
}

TEST_F (Presets, EachAnswerOfTheSwitchQuestion)
{
    struct Case
    {
        int answer;
        // The preset in use after the answer: 1 when the switch happened, 0 when it was cancelled.
        int presetAfter;
        // Whether the moved ratio ended up stored in the first preset.
        bool ratioStoredInFirst;
    };

    const std::vector<Case> cases {
        { AlertBox::accepted, 1, true },   // 保存して切り替え
        { AlertBox::declined, 1, false },  // 保存せずに切り替え
        { AlertBox::dismissed, 0, false }, // キャンセル
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        // The chain, input gain and content are reset each case; the gain reset matters because
        // the previous case may have left the second preset's 3 dB running.
        std::vector<std::shared_ptr<PluginSlot>> empty;
        engine.setChain (empty);
        empty.clear();
        engine.inputGainDb = 0.0f;
        create (nullptr);
        makeTwoPresets();

        auto& ratio = parameter (0, "Ratio");
        const auto stored = ratio.getValue();
        moveParameter (ratio, 0.8f);
        const auto moved = ratio.getValue();
        ASSERT_NE (moved, stored);
        // The move is flagged and a full check period is ticked, so the mark is up when the switch
        // is asked.
        changed();
        tick (10);
        ASSERT_TRUE (marked());

        main->requestSwitch (1);
        auto* question = dialog();
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->getName(), utf8 ("プリセットの切り替え"));
        EXPECT_EQ (question->getAlertType(), juce::MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (question->getDescription(),
                   utf8 ("「デフォルト」に保存していない変更があります。保存してから切り替えますか？"));
        EXPECT_EQ (buttonTexts (*question),
                   strings ({ utf8 ("保存して切り替え"), utf8 ("保存せずに切り替え"), utf8 ("キャンセル") }));
        // The question names the preset in use and offers save-and-switch, switch-without-saving
        // and cancel, in that order.
        answer (c.answer);

        EXPECT_EQ (dialog(), nullptr);
        EXPECT_EQ (main->currentPreset, c.presetAfter);
        // Selector ids are the preset index plus one, so preset 1 shows as id 2.
        EXPECT_EQ (main->presetBox.getSelectedId(), c.presetAfter + 1) << "the selector is on the preset in use";

        // Cancelling switches nothing: the live chain keeps its moved ratio and the mark stays.
        if (c.presetAfter == 0)
        {
            EXPECT_EQ (chainNames(), "ZamComp");
            EXPECT_EQ (parameter (0, "Ratio").getValue(), moved) << "cancelling keeps the live chain";
            EXPECT_TRUE (marked());
            continue;
        }

        // Either switching answer applies the second preset and leaves it clean.
        EXPECT_EQ (chainNames(), "ZamDelay");
        EXPECT_EQ (engine.inputGainDb.load(), 3.0f);
        EXPECT_FALSE (marked());

        // Going back to the first preset from a clean one asks nothing and shows what was stored:
        // the moved ratio only when the answer saved.
        main->requestSwitch (0);
        ASSERT_EQ (chainNames(), "ZamComp");
        EXPECT_EQ (parameter (0, "Ratio").getValue(), c.ratioStoredInFirst ? moved : stored);
    }
}

TEST_F (Presets, ASwitchRightAfterAChangeAsksFromEveryPlace)
{
    struct Place
    {
        const char* what;
        std::function<void (MainComponent&)> ask;
    };

    // Every route a user can take to pick preset 1; each must reach the same question, and the
    // selector's id 2 is index 1.
    const std::vector<Place> places {
        { "the selector", [] (MainComponent& m) { m.presetBox.setSelectedId (2, juce::sendNotificationSync); } },
        { "the presets page's button", [] (MainComponent& m)
          {
              m.presetList.selectRow (1);
              m.presetSwitchButton.onClick();
          } },
        { "the list's double click", [] (MainComponent& m)
          {
              // A synthetic double click with a click count of 2 on row 1 of the presets list.
              m.presetListModel.listBoxItemDoubleClicked (1, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {},
                                                                                 {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &m.presetList,
                                                                                 &m.presetList, juce::Time::getCurrentTime(), {},
                                                                                 juce::Time::getCurrentTime(), 2, false));
          } },
        { "Return on the list's row", [] (MainComponent& m)
          {
              m.presetList.selectRow (1);
              m.presetList.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
          } },
        { "a menu of the tray or the mini window", [] (MainComponent& m) { m.requestSwitch (1); } },
    };

    makeTwoPresets();

    for (const auto& place : places)
    {
        SCOPED_TRACE (place.what);
        // The change is made with no tick, so the dirty flag is still down; the switch has to
        // compare the live state itself instead of trusting the flag.
        setInputGain (-2.0);
        ASSERT_FALSE (main->presetDirty) << "no tick has looked yet";

        place.ask (*main);
        auto* question = dialog();
        ASSERT_NE (question, nullptr) << "the change is not dropped without the question";
        EXPECT_EQ (question->getName(), utf8 ("プリセットの切り替え"));
        // Dismissing keeps preset 0 and the live gain, raises the mark the question found, and
        // puts the selector back on id 1.
        answer (AlertBox::dismissed);

        EXPECT_EQ (main->currentPreset, 0);
        EXPECT_EQ (engine.inputGainDb.load(), -2.0f);
        EXPECT_TRUE (marked());
        EXPECT_EQ (main->presetBox.getSelectedId(), 1);

        // Undoing and ticking a check period leaves the next place starting clean.
        setInputGain (0.0);
        tick (10);
        ASSERT_FALSE (marked());
    }

    // Undone before the question: no question.
    setInputGain (-2.0);
    tick (10);
    setInputGain (0.0);
    main->requestSwitch (1);
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (main->currentPreset, 1);
}

TEST_F (Presets, AnotherSwitchWhileTheQuestionIsOpenAsksOnceAndTheAnswerActsOnTheLatestChoice)
{
    // From the tray's menu, which opens over the question.
    struct Case
    {
        const char* what;
        // Two switch requests made in order, and the answer given to the one question; -1 means no
        // answer is given.
        int first, second, answer;
        int presetAfter;
        // The first preset's stored gain afterwards: 7 only when the answer saved it.
        float firstStoredGain;
    };

    // The fourth case needs no answer because picking the preset in use withdraws the question; in
    // the fifth the second pick, 5, is out of range and the question keeps acting on the first
    // pick, 2.
    const std::vector<Case> cases {
        { "another preset, saved",       1, 2, 1, 2, 7.0f },
        { "another preset, not saved",   1, 2, 2, 2, 0.0f },
        { "the same one again",          1, 1, 2, 1, 0.0f },
        { "the preset in use takes it back", 1, 0, -1, 0, 0.0f },
        { "a vanished one keeps it",     2, 5, 1, 2, 7.0f },
    };

    // Pumping posted messages first lets dialogs that open or close asynchronously be counted.
    const auto openQuestions = []
    {
        EXPECT_TRUE (testing_support::pumpPostedMessages());
        return juce::ModalComponentManager::getInstance()->getNumModalComponents();
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A runs at 0 dB, B at 3, C at -2; A is applied and then changed to 7 dB, so any switch
        // away from it asks.
        create (settingsWith ("<PRESET name=\"A\" inputGain=\"0\"/><PRESET name=\"B\" inputGain=\"3\"/>"
                              "<PRESET name=\"C\" inputGain=\"-2\"/>", 0, false).get());
        main->applyPreset (0);
        setInputGain (7.0);

        main->requestSwitch (c.first);
        ASSERT_EQ (openQuestions(), 1);
        main->requestSwitch (c.second);

        // Only the cases that still have a question open answer it; it must be the single question
        // about A.
        if (c.answer >= 0)
        {
            ASSERT_EQ (openQuestions(), 1) << "one question at a time";
            EXPECT_EQ (dialog()->getDescription(), utf8 ("「A」に保存していない変更があります。保存してから切り替えますか？"));
            answer (c.answer);
        }

        EXPECT_EQ (openQuestions(), 0) << "no question is left behind";
        EXPECT_EQ (main->currentPreset, c.presetAfter);
        // Whatever preset was picked, only A, the one the question names, may be saved; B and C
        // keep their stored gains.
        EXPECT_EQ (main->presets[0]->getDoubleAttribute ("inputGain"), c.firstStoredGain) << "only the preset asked about is saved";
        EXPECT_EQ (main->presets[1]->getDoubleAttribute ("inputGain"), 3.0);
        EXPECT_EQ (main->presets[2]->getDoubleAttribute ("inputGain"), -2.0);
        // The engine keeps the live 7 dB while A stays in use, otherwise it runs the chosen
        // preset's stored gain; e.g. the first case ends on C at -2 dB.
        EXPECT_EQ (engine.inputGainDb.load(), c.presetAfter == 0 ? 7.0f : (float) main->presets[c.presetAfter]->getDoubleAttribute ("inputGain"));
        EXPECT_EQ (marked(), c.presetAfter == 0);
    }
}

TEST_F (Presets, TheHeaderListsThePresetsAndItsButtonsAct)
{
    makeTwoPresets();
    EXPECT_EQ (main->presetLabel.getText(), utf8 ("プリセット"));
    EXPECT_EQ (main->presetLabel.findColour (juce::Label::textColourId), Palette::textDim);
    EXPECT_EQ (main->presetBox.getTooltip(), utf8 ("プリセットを切り替える（＊ = 保存していない変更あり）"));

    for (auto* button : { &main->saveNewPresetButton, &main->overwritePresetButton, &main->presetMoreButton })
        EXPECT_TRUE (button->filled);

    // Bypassing and ticking a check period raises the mark, which the selector shows as a suffix
    // on the preset's item text.
    setBypass (0, true);
    tick (10);
    ASSERT_EQ (main->presetBox.getNumItems(), 2);
    EXPECT_EQ (main->presetBox.getItemText (0), utf8 ("デフォルト  ＊"));
    EXPECT_EQ (main->presetBox.getItemText (1), "Delay");
    // Item ids are the index plus one, so the second preset has id 2.
    EXPECT_EQ (main->presetBox.getItemId (1), 2);

    // The overwrite button stores the bypassed effect and clears the mark and suffix; switching
    // away and back reads the stored copy to prove it.
    main->overwritePresetButton.onClick();
    EXPECT_FALSE (marked());
    EXPECT_EQ (main->presetBox.getItemText (0), utf8 ("デフォルト"));
    main->requestSwitch (1);
    main->requestSwitch (0);
    EXPECT_TRUE (engine.slots[0]->bypassed.load()) << "the overwrite stored the switched-off effect";

    // Dismissing the name prompt of saving as new adds nothing.
    main->saveNewPresetButton.onClick();
    ASSERT_NE (dialog(), nullptr);
    EXPECT_EQ (dialog()->getName(), utf8 ("新しいプリセットとして保存"));
    answer (AlertBox::dismissed);
    EXPECT_EQ (main->presets.size(), 2);
}

TEST_F (Presets, ALongNameIsCutInTheSelectorsMenuAndKeptWhole)
{
    juce::String longName;

    // The phrase is repeated until the name reaches at least 300 characters, then cut to exactly
    // 300.
    while (longName.length() < 300)
        longName << utf8 ("とても長い名前のプリセット");

    longName = longName.substring (0, 300);
    // Serialising through an element escapes the name into valid markup for the document built
    // below.
    juce::XmlElement preset ("PRESET");
    preset.setAttribute ("name", longName);
    create (settingsWith ("<PRESET name=\"A\"/>" + preset.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
                          1, false).get());

    // The selector shows a shortened name whose text, without its last character, is the start of
    // the full name, and whose width in the popup menu font fits the limit MenuText gives for a
    // 1920-pixel width.
    const auto shown = main->presetBox.getItemText (1);
    EXPECT_LT (shown.length(), longName.length());
    EXPECT_TRUE (longName.startsWith (shown.dropLastCharacters (1))) << shown;
    EXPECT_LE (lookAndFeel.getPopupMenuFont().getStringWidthFloat (shown), MenuText::maxWidth (1920));
    EXPECT_EQ (main->presetBox.getItemText (0), "A");
    EXPECT_EQ (main->presets[1]->getStringAttribute ("name"), longName) << "the preset keeps its whole name";

    setInputGain (2.0);
    tick (10);
    // With the unsaved mark added the item must end in the cut marker followed by the mark, so the
    // cut is made on the name and the mark is never cut off.
    EXPECT_TRUE (main->presetBox.getItemText (1).endsWith (utf8 ("…  ＊"))) << "the unsaved mark stays in sight";
}

TEST_F (Presets, InvalidOrCurrentTargetsChangeNothing)
{
    makeTwoPresets();

    // 0 is the preset in use, and -1, 2 and 99 lie outside the two presets; none may switch or
    // ask.
    for (const auto index : { 0, -1, 2, 99 })
    {
        // The selector is moved without notification, as if the user had picked; each refused
        // request must put it back on id 1.
        main->presetBox.setSelectedId (2, juce::dontSendNotification);
        main->requestSwitch (index);
        EXPECT_EQ (dialog(), nullptr);
        EXPECT_EQ (main->currentPreset, 0) << index;
        EXPECT_EQ (main->presetBox.getSelectedId(), 1) << "the selector goes back to the preset in use";
    }

    // Applying, renaming, duplicating and deleting are each called with 5 and -1, both outside the
    // list; none may open a dialog or change the presets.
    for (auto op : { &MainComponent::applyPreset, &MainComponent::renamePreset,
                     &MainComponent::duplicatePreset, &MainComponent::deletePreset })
    {
        (main.get()->*op) (5);
        (main.get()->*op) (-1);
    }

    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (presetNames(), strings ({ utf8 ("デフォルト"), "Delay" }));
}

//==============================================================================
TEST_F (Presets, AppliedGainsAreLimitedAndOnlyFiniteOnesTaken)
{
    struct Case
    {
        const char* inputGain;
        const char* outputGain;
        float input, output;
    };

    // Gains past the range are clamped to ±24 dB; non-finite or unreadable text, including "1e999"
    // which overflows, is taken as 0; kept values are rounded to a tenth, so -3.24 becomes -3.2.
    const std::vector<Case> cases {
        { "30", "-30", 24.0f, -24.0f },
        { "nan", "inf", 0.0f, 0.0f },
        { "-inf", "1e999", 0.0f, 0.0f },
        { "loud", "-3.24", 0.0f, -3.2f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.inputGain);
        create (settingsWith (juce::String ("<PRESET name=\"a\"/><PRESET name=\"b\" inputGain=\"") + c.inputGain
                                  + "\" outputGain=\"" + c.outputGain + "\"/>", 0, false).get());
        main->requestSwitch (1);
        EXPECT_NEAR (engine.inputGainDb.load(), c.input, 1.0e-4);
        EXPECT_NEAR (engine.outputGainDb.load(), c.output, 1.0e-4);
        EXPECT_TRUE (std::isfinite (engine.inputGainDb.load()) && std::isfinite (engine.outputGainDb.load()));
        // Clean after applying, even where the stored text differs from what runs, since the
        // reference is the state as applied.
        EXPECT_FALSE (marked());
    }
}

TEST_F (Presets, AMissingPlugInIsToldOnceAndLeavesThePresetClean)
{
    // A slot whose plug-in cannot be loaded from the stored file path.
    const auto missing = "<PRESET name=\"b\" inputGain=\"2\"><SLOT bypass=\"0\" state=\"0.\"><PLUGIN name=\"Gone\" "
                         "format=\"VST3\" uid=\"1234\" file=\"/nowhere/Gone.vst3\"/></SLOT></PRESET>";
    create (settingsWith (juce::String ("<PRESET name=\"a\"/>") + missing, 0, false).get());

    // The switch still happens; the failed plug-in is named in one warning box.
    main->requestSwitch (1);
    auto* box = dialog();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Orlenza");
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (box->getDescription(), utf8 ("次のプラグインを読み込めませんでした:\nGone"));
    answer (AlertBox::dismissed);
    EXPECT_EQ (dialog(), nullptr) << "one box";

    EXPECT_EQ (main->currentPreset, 1);
    // Sixty ticks cover the slowest check; the preset must stay clean although its stored slot
    // could not be loaded.
    tick (60);
    EXPECT_FALSE (marked());
}

TEST_F (Presets, AnEffectWhosePlugInIsNotLoadedKeepsItsDescriptionAndState)
{
    // A description with one attribute, extra, that is not among the fields the plug-in
    // description reads.
    const juce::String plugin = "<PLUGIN name=\"Gone\" format=\"VST3\" category=\"Fx\" manufacturer=\"Nobody\" "
                                "version=\"1.0\" file=\"/nowhere/Gone.vst3\" uniqueId=\"4d2\" isInstrument=\"0\" "
                                "numInputs=\"2\" numOutputs=\"2\" uid=\"4d2\" extra=\"kept\"/>";
    // An opaque state string that must come back byte for byte.
    const juce::String state = "6.fGzHlKxAtE";
    create (settingsWith ("<PRESET name=\"a\"/><PRESET name=\"b\"><SLOT bypass=\"1\" state=\"" + state + "\">"
                              + plugin + "</SLOT></PRESET>", 0, false).get());

    // The slot stays in the chain with no loaded instance; dismissing the box that names the
    // plug-in comes first.
    main->requestSwitch (1);
    answer (AlertBox::dismissed); // the box that names it
    ASSERT_EQ (engine.slots.size(), 1u);
    EXPECT_EQ (engine.slots[0]->instance, nullptr);
    EXPECT_FALSE (marked());

    // Saved again, switched away and back, and through a restart: the entry stays as it was.
    main->overwriteCurrentPreset();
    main->requestSwitch (0);
    main->requestSwitch (1);
    answer (AlertBox::dismissed);
    restart();
    // The start shows its questions asynchronously; they are pumped up, all cancelled, and pumped
    // again so their answers are handled before the presets are read.
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the start's questions are up";
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "and their answers handled";

    const auto* slot = main->presets[1]->getChildByName ("SLOT");
    ASSERT_NE (slot, nullptr);
    EXPECT_EQ (slot->getStringAttribute ("state"), state);
    EXPECT_TRUE (slot->getBoolAttribute ("bypass"));
    ASSERT_NE (slot->getChildByName ("PLUGIN"), nullptr);
    // The description as the framework reads it; what it does not read is not kept.
    juce::PluginDescription read;
    ASSERT_TRUE (read.loadFromXml (*juce::parseXML (plugin)));
    EXPECT_TRUE (slot->getChildByName ("PLUGIN")->isEquivalentTo (read.createXml().get(), false));
    EXPECT_FALSE (slot->getChildByName ("PLUGIN")->hasAttribute ("extra"));

    // After the restart the live chain also rebuilt the slot, named as stored though its plug-in
    // is not loaded.
    ASSERT_EQ (engine.slots.size(), 1u) << "and the live chain holds it after the restart";
    EXPECT_EQ (engine.slots[0]->description.name, "Gone");
}

//==============================================================================
TEST_F (Presets, UniqueNames)
{
    // Four presets at indexes 0 to 3; the fourth holds the name used when a base is blank.
    create (settingsWith (utf8 ("<PRESET name=\"A\"/><PRESET name=\"A (2)\"/><PRESET name=\"B\"/>"
                                "<PRESET name=\"プリセット\"/>"), 0, false).get());

    struct Case
    {
        const char* base;
        int exclude;
        const char* expected;
    };

    // Names are trimmed, a clash gets the lowest free " (n)" from 2 upward, so "A" becomes "A (3)"
    // because "A (2)" is taken; a blank base falls back to the fourth preset's name, and the
    // excluded index's own name is not a clash.
    const std::vector<Case> cases {
        { "C", -1, "C" },
        { "A", -1, "A (3)" },
        { "B", -1, "B (2)" },
        { "B", 2, "B" },             // a preset's own name is no clash for it
        { "A", 0, "A" },
        { "A (2)", -1, "A (2) (2)" },
        { "  C  ", -1, "C" },
        { "  B ", -1, "B (2)" },
        { "   ", -1, "プリセット (2)" },
        { "", 3, "プリセット" },
        { "b", -1, "b" },            // names differ in letter case
    };

    for (const auto& c : cases)
        EXPECT_EQ (main->makeUniquePresetName (utf8 (c.base), c.exclude), utf8 (c.expected))
            << "'" << c.base << "' excluding " << c.exclude;
}

TEST_F (Presets, SavingAsNewProposesTheNextNumberAndKeepsTheChain)
{
    create (settingsWith (utf8 ("<PRESET name=\"a\"/><PRESET name=\"b\"/><PRESET name=\"プリセット 4\"/>"), 0, false).get());
    // The added effect is not in the stored preset, so the next check marks it.
    auto comp = addZam ("ZamComp");
    main->editorWindows[comp.get()] = std::make_unique<PluginEditorWindow> ("ZamComp");
    tick (10);
    ASSERT_TRUE (marked());

    // With three presets the proposal is built from the number four; that name is taken, so it
    // gets " (2)".
    main->saveAsNewPreset();
    auto* prompt = dialog();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getName(), utf8 ("新しいプリセットとして保存"));
    EXPECT_EQ (prompt->getDescription(), utf8 ("プリセットの名前を入力してください"));
    EXPECT_EQ (buttonTexts (*prompt), strings ({ "OK", utf8 ("キャンセル") }));
    ASSERT_NE (prompt->getTextEditor ("name"), nullptr);
    EXPECT_EQ (prompt->getTextEditorContents ("name"), utf8 ("プリセット 4 (2)"));
    // The whole proposal is selected, so typing replaces it.
    EXPECT_EQ (prompt->getTextEditor ("name")->getHighlightedText(), utf8 ("プリセット 4 (2)"));

    // The typed name is trimmed; the new preset is appended at index 3, taken into use and clean.
    answer (AlertBox::accepted, "  Voice  ");
    EXPECT_EQ (presetNames()[3], "Voice");
    EXPECT_EQ (main->currentPreset, 3);
    EXPECT_FALSE (marked());
    EXPECT_EQ (engine.slots.size(), 1u);
    EXPECT_EQ (engine.slots[0], comp) << "the chain itself is not touched";
    EXPECT_EQ (main->editorWindows.size(), 1u) << "and its editor stays open";

    // Blank, cancelled: nothing.
    for (const auto& [result, text] : std::vector<std::pair<int, const char*>> { { 1, "   " }, { 0, "X" } })
    {
        main->saveAsNewPreset();
        answer (result, text);
        EXPECT_EQ (main->presets.size(), 4);
    }

    main->editorWindows.clear();
}

TEST_F (Presets, RenamingKeepsOwnNamesAndAvoidsOthers)
{
    create (settingsWith ("<PRESET name=\"A\"/><PRESET name=\"B\"/>", 0, false).get());

    // Typing a preset's own name keeps it, a clash with another gets " (2)", text is trimmed, and
    // a blank answer leaves the previous name, here "New".
    const std::vector<std::pair<const char*, const char*>> cases {
        { "A", "A" }, { "B", "B (2)" }, { "  New  ", "New" }, { "   ", "New" },
    };

    for (const auto& [typed, expected] : cases)
    {
        main->renamePreset (0);
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), utf8 ("名前を変更"));
        answer (AlertBox::accepted, typed);
        EXPECT_EQ (presetNames()[0], expected) << "typed '" << typed << "'";
        EXPECT_FALSE (marked()) << "renaming a clean preset keeps it clean";
    }
}

TEST_F (Presets, RenamingWhileChangedKeepsTheMarkUntilTheChangeIsUndone)
{
    // The stored preset renders otherwise than the live state made from it ("3" against
    // "3.0"): the reference must stay the state as applied, only under the new name.
    create (settingsWith ("<PRESET name=\"A\"/><PRESET name=\"B\" inputGain=\"3\"/>", 0, false).get());
    // Applying preset 1 makes the reference the state as applied, 3.0 dB, not the stored text "3".
    main->requestSwitch (1);
    ASSERT_FALSE (marked());

    setInputGain (5.0);
    tick (10);
    ASSERT_TRUE (marked());

    // Renaming must change only the name under the reference: the mark stays, and a name holding
    // markup characters is stored and shown as typed.
    main->renamePreset (1);
    answer (AlertBox::accepted, utf8 ("R&D \"<声>\""));
    EXPECT_EQ (presetNames()[1], utf8 ("R&D \"<声>\""));
    EXPECT_TRUE (marked()) << "renaming keeps the unsaved mark";
    EXPECT_TRUE (main->presetBox.getText().startsWith (utf8 ("R&D \"<声>\"")));

    // Returning to 3 dB clears the mark just as it would without the rename.
    setInputGain (3.0);
    tick (10);
    EXPECT_FALSE (marked()) << "once the change is undone the mark goes, as it does without the rename";

    // Renamed within the check's delay after a change: the change is not taken as saved.
    setInputGain (1.0);
    main->renamePreset (1);
    answer (AlertBox::accepted, "C");
    EXPECT_TRUE (marked());
}

TEST_F (Presets, DuplicatingCopiesTheStoredContentNextToIt)
{
    // C is in use and the live gain of 7 dB is never stored, so copies must come from stored
    // content.
    create (settingsWith ("<PRESET name=\"A\" inputGain=\"1\"/><PRESET name=\"B\"/><PRESET name=\"C\"/>", 2, false).get());
    setInputGain (7.0);

    // The copy goes right after its source with the copy suffix; the preset in use shifts from 2
    // to 3, and the list selects the copy.
    main->duplicatePreset (0);
    EXPECT_EQ (presetNames(), strings ({ "A", utf8 ("A のコピー"), "B", "C" }));
    EXPECT_EQ (main->currentPreset, 3) << "still C";
    EXPECT_EQ (main->presets[1]->getDoubleAttribute ("inputGain"), 1.0) << "the stored content, not the live gain";
    EXPECT_EQ (main->presetList.getSelectedRow(), 1);

    // A second copy of A clashes with the first, gets " (2)" and sits at index 1, pushing the
    // earlier copy to 2.
    main->duplicatePreset (0);
    EXPECT_EQ (presetNames()[1], utf8 ("A のコピー (2)"));
    // The list is now A, A copy (2), A copy, B, C; copying C at 4 puts its copy at 5 after it, so
    // the index in use stays 4.
    main->duplicatePreset (4);
    EXPECT_EQ (presetNames()[4], utf8 ("C"));
    EXPECT_EQ (presetNames()[5], utf8 ("C のコピー"));
    EXPECT_EQ (main->currentPreset, 4);
}

TEST_F (Presets, DeletingRemovesTheChosenPresetEvenWhenNamesAreShared)
{
    // Read from a file: two presets of one name, told apart by their gains.
    create (settingsWith ("<PRESET name=\"X\" inputGain=\"1\"/><PRESET name=\"Y\"/><PRESET name=\"X\" inputGain=\"2\"/>"
                          "<PRESET name=\"Z\"/>", 1, false).get());

    // Deletion goes by index: the second X, at 2, is removed and the first, with 1 dB, stays.
    main->deletePreset (2);
    auto* question = dialog();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getName(), utf8 ("プリセットの削除"));
    EXPECT_EQ (question->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (question->getDescription(), utf8 ("「X」を削除しますか？（元に戻せません）"));
    EXPECT_EQ (buttonTexts (*question), strings ({ utf8 ("削除"), utf8 ("キャンセル") }));
    answer (AlertBox::accepted);

    ASSERT_EQ (presetNames(), strings ({ "X", "Y", "Z" }));
    EXPECT_EQ (main->presets[0]->getDoubleAttribute ("inputGain"), 1.0) << "the other X stays";
    EXPECT_EQ (main->currentPreset, 1);

    // Cancelling the question deletes nothing.
    main->deletePreset (0);
    answer (AlertBox::dismissed);
    EXPECT_EQ (main->presets.size(), 3) << "cancelled";

    // Removing a preset listed before the one in use lowers the index in use, here from 1 to 0.
    main->deletePreset (0);
    answer (AlertBox::accepted);
    EXPECT_EQ (presetNames(), strings ({ "Y", "Z" }));
    EXPECT_EQ (main->currentPreset, 0) << "a preset listed before the one in use lowers its index";

    // The preset in use cannot be deleted; an information box says so and the list keeps both.
    main->deletePreset (0);
    auto* refusal = dialog();
    ASSERT_NE (refusal, nullptr);
    EXPECT_EQ (refusal->getAlertType(), juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (refusal->getDescription(), utf8 ("使用中のプリセットは削除できません。先に別のプリセットに切り替えてください。"));
    answer (AlertBox::dismissed);
    EXPECT_EQ (main->presets.size(), 2);
}

//==============================================================================
/** A quit while a preset dialog is open: its answer comes when the content is gone. */
TEST_F (PresetDialogLifetime, AnswersArrivingAfterTheContentIsGoneDoNothing)
{
    // Two presets with the first in use and one effect in the chain, so a late answer that
    // switched would change the slot count.
    addZam ("ZamComp");
    main->overwriteCurrentPreset();
    removeSlot (0);
    main->saveAsNewPreset();
    answer (AlertBox::accepted, "B");
    main->requestSwitch (0);
    ASSERT_EQ (main->currentPreset, 0);
    ASSERT_EQ (engine.slots.size(), 1u);

    // Each entry opens one preset dialog; the switch question needs a change first so the switch
    // asks at all.
    const std::vector<std::pair<const char*, std::function<void (MainComponent&)>>> dialogs {
        { "the switch question", [this] (MainComponent& m) { setInputGain (-5.0); m.requestSwitch (1); } },
        { "the delete question", [] (MainComponent& m) { m.deletePreset (1); } },
        { "the name prompt of saving", [] (MainComponent& m) { m.saveAsNewPreset(); } },
        { "the name prompt of renaming", [] (MainComponent& m) { m.renamePreset (0); } },
    };

    for (const auto& [what, open] : dialogs)
    {
        SCOPED_TRACE (what);
        open (*main);
        ASSERT_NE (dialog(), nullptr);

        // Destroying the content while the dialog is open; the answer that arrives afterwards must
        // do nothing.
        main = nullptr;
        answer (AlertBox::accepted, "Late");
        EXPECT_EQ (dialog(), nullptr);
        EXPECT_EQ (engine.slots.size(), 1u) << "the chain was not switched";

        // A fresh content for the next dialog; the engine's chain is left as it was.
        create (settingsWith ("<PRESET name=\"A\"/><PRESET name=\"B\"/>", 0, false).get());
    }
}

/** A quit while the export's question is open: its answer comes when the content is gone. */
TEST_F (PresetDialogLifetime, TheExportQuestionAnsweredAfterTheContentIsGoneDoesNothing)
{
    // A new folder under the temp directory holding a file with known text.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("export", {}, false);
    folder.createDirectory();
    const auto existing = folder.getChildFile ("voice.orlzpreset");
    existing.replaceWithText ("keep");
    main->exportPreset (0);
    // Choosing voice.xml in the folder that holds voice.orlzpreset brings up a question before
    // anything is written.
    chooseFile (folder.getChildFile ("voice.xml"));
    ASSERT_NE (dialog(), nullptr);

    // The content is destroyed before the question is answered; the existing file must keep its
    // text.
    main = nullptr;
    answer (AlertBox::accepted);
    EXPECT_EQ (existing.loadFileAsString(), "keep");
    // A fresh content for teardown, then the folder is removed.
    create (nullptr);
    folder.deleteRecursively();
}

//==============================================================================
TEST_F (PresetDialogTargets, EachDialogActsOnThePresetItNamedWhateverTheTraySwitchedOrSavedUnderIt)
{
    const auto inUseCannotBeDeleted = utf8 ("使用中のプリセットは削除できません。先に別のプリセットに切り替えてください。");

    struct Case
    {
        const char* what;
        int inUse;
        bool changed;      // the input gain moved to 7 dB before the dialog opens
        std::function<void (MainComponent&)> open;
        int switchTo;      // picked from the tray while the dialog is open
        int switchAnswer;  // the answer to the switch question; -1: it is not asked
        // The name typed into the dialog; null for delete, which has no field.
        const char* typed;
        juce::StringArray namesAfter;
        std::vector<double> gainsAfter;
        int inUseAfter;
        // The text of the box the answer must show; empty when none.
        juce::String told;
    };

    // Each case opens a dialog, switches from the tray under it and then accepts it. Answer codes
    // 1 save, 2 switch without saving and 0 cancel; e.g. P1 at 7 dB, delete P3 opened, the switch
    // saves P1 and moves to P2, then the delete removes P3: names P1 and P2, gains 7 and 2, P2 in
    // use.
    const std::vector<Case> cases {
        { "rename of a changed preset, saved by the switch", 0, true, [] (MainComponent& m) { m.renamePreset (0); },
          1, 1, "Renamed", { "Renamed", "P2", "P3" }, { 7, 2, 3 }, 1, {} },
        { "rename of a changed preset, switched without saving", 0, true, [] (MainComponent& m) { m.renamePreset (0); },
          1, 2, "Renamed", { "Renamed", "P2", "P3" }, { 1, 2, 3 }, 1, {} },
        { "rename of a preset switched to", 0, false, [] (MainComponent& m) { m.renamePreset (1); },
          1, -1, "Renamed", { "P1", "Renamed", "P3" }, { 1, 2, 3 }, 1, {} },
        { "delete of a preset switched to", 0, false, [] (MainComponent& m) { m.deletePreset (1); },
          1, -1, nullptr, { "P1", "P2", "P3" }, { 1, 2, 3 }, 1, inUseCannotBeDeleted },
        { "delete of a preset switched to with a save", 0, true, [] (MainComponent& m) { m.deletePreset (1); },
          1, 1, nullptr, { "P1", "P2", "P3" }, { 7, 2, 3 }, 1, inUseCannotBeDeleted },
        { "delete of another preset while the one in use is saved", 0, true, [] (MainComponent& m) { m.deletePreset (2); },
          1, 1, nullptr, { "P1", "P2" }, { 7, 2 }, 1, {} },
        { "save as new, then another preset switched to", 1, false, [] (MainComponent& m) { m.saveAsNewPreset(); },
          2, -1, "New", { "P1", "P2", "P3", "New" }, { 1, 2, 3, 2 }, 2, {} },
        { "save as new of a change, saved by the switch", 1, true, [] (MainComponent& m) { m.saveAsNewPreset(); },
          2, 1, "New", { "P1", "P2", "P3", "New" }, { 1, 7, 3, 7 }, 2, {} },
        { "save as new of a change, the switch cancelled", 1, true, [] (MainComponent& m) { m.saveAsNewPreset(); },
          2, 0, "New", { "P1", "P2", "P3", "New" }, { 1, 2, 3, 7 }, 3, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        makeThreePresets (c.inUse);

        if (c.changed)
            setInputGain (7.0);

        // The dialog is opened first; the tray's switch comes while it is still up.
        c.open (*main);
        auto* opened = dialog();
        ASSERT_NE (opened, nullptr);

        main->requestSwitch (c.switchTo);

        if (c.switchAnswer >= 0)
        {
            auto* question = dialog();
            ASSERT_NE (question, opened) << "the switch asks";
            ASSERT_EQ (question->getName(), utf8 ("プリセットの切り替え"));
            answer (c.switchAnswer);
        }

        // Once the switch question is answered, the first dialog must be the only one left open.
        ASSERT_EQ (dialog(), opened) << "the dialog is still open, alone";
        // Delete has no field, so an empty text is passed with the accept.
        answer (AlertBox::accepted, c.typed != nullptr ? juce::String (c.typed) : juce::String());

        if (c.told.isNotEmpty())
        {
            auto* box = dialog();
            EXPECT_NE (box, nullptr) << "the answer says why it did nothing";

            if (box != nullptr)
            {
                EXPECT_EQ (box->getDescription(), c.told);
                answer (AlertBox::dismissed);
            }
        }

        EXPECT_EQ (dialog(), nullptr);
        EXPECT_EQ (presetNames(), c.namesAfter);
        EXPECT_EQ (storedGains(), c.gainsAfter);
        EXPECT_EQ (main->currentPreset, c.inUseAfter);
        // The engine must run the preset in use as stored; e.g. the last case ends on New at 7 dB.
        EXPECT_EQ (engine.inputGainDb.load(), (float) c.gainsAfter[(size_t) c.inUseAfter]) << "the preset in use is what runs";
        EXPECT_FALSE (marked());
    }
}

TEST_F (PresetDialogTargets, APresetThatCannotBeFoundAgainIsToldAndNothingChanges)
{
    // Nothing the main window offers deletes, renames or moves presets while a dialog is open;
    // the answer still never guesses.
    struct Case
    {
        const char* what;
        std::function<void (MainComponent&)> open;
        std::function<void (juce::OwnedArray<juce::XmlElement>&)> change;
        const char* told;
    };

    // These change the presets directly while a dialog is open, something the window itself never
    // offers.
    const auto deleted = [] (juce::OwnedArray<juce::XmlElement>& p) { p.remove (1); };
    const auto renamed = [] (juce::OwnedArray<juce::XmlElement>& p) { p[1]->setAttribute ("name", "Elsewhere"); };
    // P3 is renamed P2 and the first two swapped, so index 1 holds P1 and the two P2s sit at 0 and
    // 2; the answer cannot tell which was meant.
    const auto movedAmongItsName = [] (juce::OwnedArray<juce::XmlElement>& p)
    {
        p[2]->setAttribute ("name", "P2");
        p.swap (0, 1);
    };

    const std::vector<Case> cases {
        { "rename, the preset deleted", [] (MainComponent& m) { m.renamePreset (1); }, deleted,
          "「P2」が見つからないため、名前を変更できませんでした。" },
        { "delete, the preset renamed", [] (MainComponent& m) { m.deletePreset (1); }, renamed,
          "「P2」が見つからないため、削除できませんでした。" },
        { "delete, moved among two of its name", [] (MainComponent& m) { m.deletePreset (1); }, movedAmongItsName,
          "「P2」が見つからないため、削除できませんでした。" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        makeThreePresets (0);
        c.open (*main);
        ASSERT_NE (dialog(), nullptr);
        // The change is made after the dialog has opened, so the answer finds its target gone or
        // ambiguous.
        c.change (main->presets);
        const auto before = presetNames();

        // The accept must refuse with a warning naming the preset, and the names must stay as they
        // were just before it.
        answer (AlertBox::accepted, "Typed");
        auto* box = dialog();
        EXPECT_NE (box, nullptr) << "the answer says why it did nothing";

        if (box != nullptr)
        {
            EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::WarningIcon);
            EXPECT_EQ (box->getDescription(), utf8 (c.told));
            answer (AlertBox::dismissed);
        }

        EXPECT_EQ (presetNames(), before);
    }
}
