// The plug-in picker: its filter over name and maker, the count and the empty note, and the
// ways of picking, which all close the dialog before the callback runs.

#include "ScanTestSupport.h"
#include "UiTestSupport.h"

#include "ui/LaunchDialog.h"
#include "ui/PluginPickerComponent.h"
#include "look/Utf8.h"

using namespace ui_testing;

namespace
{
// Fixture whose engine's known-plug-in list the tests fill through add, and whose counters the
// picker's callbacks update once launch has wired them.
struct PluginPicker : public AllowWindows, public WithLookAndFeel
{
    void add (const char* name, const char* maker, bool instrument = false)
    {
        // The file path and both ids come from the name, so each added name gets its own file and
        // id; pluginFormatName is always VST3 here.
        juce::PluginDescription d;
        d.name = utf8 (name);
        d.manufacturerName = utf8 (maker);
        d.pluginFormatName = "VST3";
        d.isInstrument = instrument;
        d.fileOrIdentifier = "/vst3/" + d.name + ".vst3";
        d.uniqueId = d.deprecatedUid = d.name.hashCode();
        engine.knownPlugins.addType (d);
    }

    // Seven entries, one of them the instrument "Synth", so six effects are listed. The entries
    // mix maker case ("acme"/"Acme"), use Japanese and accented text, and include "Mystery" with
    // an empty maker, which the filter cases below rely on.
    void addTheSet()
    {
        add ("Reverb", "Zeta");
        add ("delay", "acme");
        add ("Chorus", "Acme");
        add ("Synth", "Acme", true);
        add ("ノイズ除去", "日本音響");
        add ("Égaliseur", "Société Son");
        add ("Mystery", "");
    }

    // Reads shownPlugins in list order, so the comparisons check the order as well as which
    // plug-ins are shown.
    static juce::StringArray shownNames (const PluginPickerComponent& picker)
    {
        juce::StringArray names;

        for (const auto& d : picker.shownPlugins)
            names.add (d.name);

        return names;
    }

    /** A picker in its dialog, whose callbacks count into this fixture. */
    PluginPickerComponent* launch()
    {
        // Each callback records how many dialogs are open at the moment it runs; the tests expect
        // 0, which shows the dialog was gone before the callback.
        auto* picker = new PluginPickerComponent (engine,
            [this] (juce::PluginDescription d) { picked.add (d.name); dialogsAtCallback = openDialogs().size(); },
            [this] { ++addFileCalls; dialogsAtCallback = openDialogs().size(); },
            [this] { ++scanCalls; dialogsAtCallback = openDialogs().size(); });
        launchDialog (picker, utf8 ("エフェクトを追加"), true);
        return picker;
    }

    AudioEngine engine;
    juce::StringArray picked;
    // dialogsAtCallback starts at -1, so a value of 0 can only come from a callback that ran.
    int addFileCalls = 0, scanCalls = 0, dialogsAtCallback = -1;
};

// Stands in for the add-file and scan callbacks in tests that build the picker without a dialog.
auto noop = [] {};

juce::StringArray names (std::initializer_list<const char*> texts)
{
    juce::StringArray result;

    // Each literal goes through utf8, as in add, so expected names compare equal to the stored
    // ones, including non-ASCII text.
    for (auto* t : texts)
        result.add (utf8 (t));

    return result;
}

/** Types into the search box; the box tells of the change through the message queue. */
void type (PluginPickerComponent& picker, const char* text)
{
    picker.searchBox.setText (utf8 (text), juce::sendNotification);
    // The filter runs only once the posted change is handled, so this assertion makes sure the
    // list is current before the test reads it.
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the box's change is handled";
}

juce::MouseEvent doubleClickOn (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    // A double-click on c at its origin: click count 2, not dragged, with the press and the event
    // at the same time.
    return { juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, {}, now, 2, false };
}
}

TEST_F (PluginPicker, TheFilterMatchesNameOrMakerIgnoringCase)
{
    addTheSet();
    PluginPickerComponent picker (engine, [] (juce::PluginDescription) {}, noop, noop);

    // The effects in the list's order: by maker, then name; the instrument is not there.
    const auto all = names ({ "Mystery", "Chorus", "delay", "Égaliseur", "Reverb", "ノイズ除去" });
    // Six effects in the expected order; "Synth" is missing because it is an instrument.
    ASSERT_EQ (shownNames (picker), all) << "an empty query shows every effect";

    struct Case { const char* query; juce::StringArray expected; };
    // Surrounding spaces are trimmed ("   " shows everything, "  rev " finds Reverb). "E" matches
    // five entries: "Mystery" through its "e", "Chorus" only through its maker "Acme", and so on;
    // "ノイズ除去" has no E. "synth" finds nothing because instruments are never shown.
    const std::vector<Case> cases {
        { "   ", all },
        { "acme", names ({ "Chorus", "delay" }) },
        { "ACME", names ({ "Chorus", "delay" }) },
        { "  rev ", names ({ "Reverb" }) },
        { "E", names ({ "Mystery", "Chorus", "delay", "Égaliseur", "Reverb" }) }, // Chorus by its maker
        { "ノイズ", names ({ "ノイズ除去" }) },
        { "日本", names ({ "ノイズ除去" }) },
        { "ÉGALI", names ({ "Égaliseur" }) },
        { "égali", names ({ "Égaliseur" }) },
        { "SOCIÉTÉ", names ({ "Égaliseur" }) },
        { "synth", {} },
        { "メーカー不明", {} },
        { "zzz", {} },
    };

    for (const auto& c : cases)
    {
        type (picker, c.query);
        const auto expected = c.expected;
        EXPECT_EQ (shownNames (picker), expected) << c.query;
        // The count is shown over all six effects, e.g. "acme" gives "2 / 6 個".
        EXPECT_EQ (picker.countLabel.getText(), juce::String (expected.size()) + utf8 (" / 6 個")) << c.query;
        EXPECT_FALSE (picker.emptyNote.isVisible()) << "a filter that matches nothing is no empty list";
        // When anything matches, the first row is selected, so picking works without a click.
        EXPECT_EQ (picker.list.getSelectedRow(), expected.isEmpty() ? -1 : 0) << c.query;
    }
}

TEST_F (PluginPicker, NothingKnownShowsTheNoteOverTheEmptyList)
{
    // The only known plug-in is an instrument, so no effects exist and the note shows "0 / 0 個".
    add ("Synth", "Acme", true);
    PluginPickerComponent picker (engine, [] (juce::PluginDescription) {}, noop, noop);

    EXPECT_TRUE (picker.emptyNote.isVisible());
    EXPECT_EQ (picker.emptyNote.getText(), utf8 ("まだVSTが見つかっていません。\n「VSTをスキャン」を押してください。"));
    EXPECT_EQ (picker.countLabel.getText(), utf8 ("0 / 0 個"));
    EXPECT_EQ (picker.emptyNote.getBounds(), picker.list.getBounds());
    // Both start true, so the call has to clear each of them for the check to pass.
    bool self = true, children = true;
    picker.emptyNote.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children) << "clicks reach the list beneath";
}

TEST_F (PluginPicker, EveryWayOfPickingClosesTheDialogFirst)
{
    addTheSet();

    const std::vector<std::pair<const char*, std::function<void (PluginPickerComponent&)>>> ways {
        { "add button", [] (PluginPickerComponent& p) { p.addButton.triggerClick(); } },
        { "Return in the search box", [] (PluginPickerComponent& p) { p.searchBox.onReturnKey(); } },
        { "Return in the list", [] (PluginPickerComponent& p) { p.returnKeyPressed (0); } },
        { "double-click", [] (PluginPickerComponent& p) { p.listBoxItemDoubleClicked (0, doubleClickOn (p.list)); } },
    };

    // Each way gets a fresh picker filtered to "acme", so row 0 is "Chorus".
    for (const auto& [name, pick] : ways)
    {
        picked.clear();
        auto* picker = launch();
        type (*picker, "acme");
        pick (*picker);

        ASSERT_TRUE (pumpUntil (2000, [this] { return ! picked.isEmpty(); })) << name;
        // Pumps a little longer so that a second pick would also land in picked and fail the
        // comparison.
        pumpUntil (100, [] { return false; });
        EXPECT_EQ (picked, juce::StringArray ("Chorus")) << name;
        EXPECT_EQ (dialogsAtCallback, 0) << name;
    }
}

TEST_F (PluginPicker, WithoutARowNothingIsPickedAndTheOtherButtonsHandOver)
{
    addTheSet();
    auto* picker = launch();
    type (*picker, "zzz");
    picker->addButton.triggerClick();
    // With "zzz" no row is shown, so row 0 does not exist and none of these calls may pick
    // anything.
    picker->returnKeyPressed (0);
    picker->listBoxItemDoubleClicked (0, doubleClickOn (picker->list));
    pumpUntil (200, [] { return false; });
    EXPECT_TRUE (picked.isEmpty());
    ASSERT_EQ (openDialogs().size(), 1) << "the picker stays open";

    picker->scanButton.triggerClick();
    ASSERT_TRUE (pumpUntil (2000, [this] { return scanCalls == 1; }));
    EXPECT_EQ (dialogsAtCallback, 0);

    // The scan closed the earlier picker, so a new one is launched for the add-file button.
    launch()->addFileButton.triggerClick();
    ASSERT_TRUE (pumpUntil (2000, [this] { return addFileCalls == 1; }));
    EXPECT_EQ (dialogsAtCallback, 0);

    // Escape calls nothing, pressed on the dialog or in the search box, which has the keys.
    for (const auto inSearchBox : { false, true })
    {
        SCOPED_TRACE (inSearchBox ? "search box" : "dialog");
        auto* shown = launch();
        auto* target = inSearchBox ? static_cast<juce::Component*> (&shown->searchBox)
                                   : static_cast<juce::Component*> (openDialogs()[0]);
        target->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (pumpUntil (2000, [] { return openDialogs().isEmpty(); }));
        pumpUntil (100, [] { return false; });
        // The sum stays at 2, from the one scan call and the one add-file call above, so Escape
        // ran no callback in either round.
        EXPECT_EQ (scanCalls + addFileCalls + picked.size(), 2);
    }
}
