// The notification-area icon: its clicks, its menu acting on the running program, docking
// with a tray host and running without one.

#include "AppProcess.h"
#include "MouseEvents.h"
#include "OwnDisplay.h"
#include "RunningApp.h"

#include "app/PresetMenu.h"
#include "app/TrayIcon.h"
#include "app/TrayMenu.h"
#include "look/Palette.h"
#include "ui/SimulatedMainFixture.h"
#include "look/Utf8.h"

#include <optional>

namespace
{
/** The program started at logon, with the mini window's option off. */
AppProcess startAtLogon()
{
    const auto file = settingsFile();
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithText ("<KELVANE stableMigrated=\"1\" miniOnClose=\"0\"/>"));
    return AppProcess ({ "--autostart" });
}

/** The program's windows that the X server has, as decimal ids: all, or only the mapped ones. */
juce::StringArray programWindows (const AppProcess& app, bool mappedOnly)
{
    juce::StringArray command { "xdotool", "search", "--all" };

    if (mappedOnly)
        command.add ("--onlyvisible");

    command.addArray ({ "--pid", juce::String ((int) app.pid()) });
    auto windows = juce::StringArray::fromLines (OwnDisplay::run (command).trim());
    windows.removeEmptyStrings();
    return windows;
}

juce::StringArray mappedWindows (const AppProcess& app)
{
    return programWindows (app, true);
}

/** Waits until one icon is docked and square at the size the tray gives (more than a sliver). */
bool waitForIcon (juce::String& icon)
{
    juce::StringArray docked;
    juce::Point<int> size;

    const auto found = waitUntil (20000, [&]
    {
        docked = OwnDisplay::dockedProgramWindows();
        icon = docked.size() == 1 ? docked[0] : juce::String();
        size = icon.isNotEmpty() ? OwnDisplay::sizeOf (icon) : juce::Point<int>();
        return size.x >= 16 && size.x == size.y;
    });

    if (! found)
        ADD_FAILURE() << "docked: " << docked.joinIntoString (" ") << ", size " << size.toString();

    return found;
}

/** Where a window is on the screen and how large, as the X server has it; empty when it is gone. */
juce::Rectangle<int> screenAreaOf (const juce::String& window)
{
    // "  Position: 20,0 (screen: 0)" and "  Geometry: 1240x800"
    const auto text = OwnDisplay::run ({ "xdotool", "getwindowgeometry", window });
    const auto position = text.fromFirstOccurrenceOf ("Position:", false, false).trim();
    const auto geometry = text.fromFirstOccurrenceOf ("Geometry:", false, false).trim();

    if (position.isEmpty() || geometry.isEmpty())
        return {};

    return { position.getIntValue(), position.fromFirstOccurrenceOf (",", false, false).getIntValue(),
             geometry.getIntValue(), geometry.fromFirstOccurrenceOf ("x", false, false).getIntValue() };
}

/** The frame a window manager put around a window; none while it has not told it. */
std::optional<juce::BorderSize<int>> frameOf (const juce::String& window)
{
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 5": left, right, top, bottom
    const auto values = juce::StringArray::fromTokens (OwnDisplay::run ({ "xprop", "-id", window, "_NET_FRAME_EXTENTS" })
                                                           .fromFirstOccurrenceOf ("=", false, false), ",", {});

    if (values.size() != 4)
        return std::nullopt;

    return juce::BorderSize<int> (values[2].trim().getIntValue(), values[0].trim().getIntValue(),
                                  values[3].trim().getIntValue(), values[1].trim().getIntValue());
}

/** Waits until the program shows its main window where it stays; where that is, or empty.

    Under a window manager the program shows the window first at the size it has and fits it
    again, frame and all, into the free area once the manager has framed it: the place to
    compare is the one after that fit, not the first one the window is seen at.
*/
juce::Rectangle<int> waitForMainWindowShown (const AppProcess& app)
{
    const auto free = OwnDisplay::freeArea();
    juce::Rectangle<int> area;

    waitUntil (20000, [&]
    {
        const auto shown = app.mainWindows (true);
        area = shown.size() == 1 ? screenAreaOf (shown[0]) : juce::Rectangle<int>();

        if (area.isEmpty() || free.isEmpty())
            return ! area.isEmpty();

        const auto frame = frameOf (shown[0]);
        return frame.has_value() && area.getWidth() + frame->getLeftAndRight() <= free.getWidth()
               && area.getHeight() + frame->getTopAndBottom() <= free.getHeight();
    });
    return area;
}

/** Clicks a button in the middle of a window, not at its edge. */
void clickMiddle (const juce::String& window, int button)
{
    const auto size = OwnDisplay::sizeOf (window);
    OwnDisplay::run ({ "xdotool", "mousemove", "--window", window, juce::String (size.x / 2), juce::String (size.y / 2),
                       "click", juce::String (button) });
}

void addPresets (MainComponent& main, const juce::StringArray& names)
{
    main.presets.clear();

    for (const auto& name : names)
    {
        auto* preset = main.presets.add (new juce::XmlElement ("PRESET"));
        preset->setAttribute ("name", name);
    }
}
}

TEST (TrayIcon, TheRightButtonAsksForTheMenuAndAnyOtherOpensTheMainWindow)
{
    app_testing::behaveAsStandaloneApplication();
    TrayIcon icon;
    juce::StringArray calls;
    icon.onLeftClick = [&] { calls.add ("left"); };
    icon.onRightClick = [&] { calls.add ("right"); };

    const juce::Point<float> at (4.0f, 4.0f);
    icon.mouseDown (app_testing::mouseEventAt (icon, at, app_testing::rightButton, at));
    icon.mouseDown (app_testing::mouseEventAt (icon, at, app_testing::leftButton, at));
    icon.mouseDown (app_testing::mouseEventAt (icon, at, juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier), at));

    EXPECT_EQ (calls, juce::StringArray ("right", "left", "left"));
}

TEST (TrayIcon, TheMenuItemsActOnTheRunningProgram)
{
    // The program's own icon, docked in a tray host.
    OwnDisplay display (true);
    ASSERT_TRUE (display.isReady()) << "Xvfb and trayer (scripts/deps)";

    // The framework lets go of the display before it ends.
    struct FrameworkEndsFirst { ~FrameworkEndsFirst() { juce::shutdownJuce_GUI(); } } frameworkEndsFirst;
    app_testing::RunningApp running ("miniOnClose=\"0\"", "--autostart");
    auto& app = running.app;
    ASSERT_TRUE (app.hasTrayIcon());
    ASSERT_TRUE (waitUntil (20000, [] { return OwnDisplay::dockedProgramWindows().size() == 1; })) << "the icon is docked";
    auto& engine = running.engine();
    addPresets (running.main(), { "Talk", "Sing", "Game" });
    running.main().currentPreset = 1;

    const auto menuNow = [&] { return app_testing::describeMenu (TrayMenu (app).create()); };
    const auto choose = [&] (int id) { TrayMenu (app).chosen (app, id); };

    const juce::StringArray expected { utf8 ("メイン画面を表示#1"), utf8 ("小窓を表示#2"),
                                       utf8 ("プリセット [Talk#100, *Sing#101, Game#102]"), juce::String ("-"),
                                       utf8 ("エフェクトを全部オフ#3"), utf8 ("ミュート#4"), juce::String ("-"), utf8 ("終了#5") };
    EXPECT_EQ (menuNow(), expected);

    choose (2);
    EXPECT_TRUE (running.miniShown());
    EXPECT_EQ (menuNow()[1], utf8 ("小窓を隠す#2"));

    choose (2);
    EXPECT_FALSE (running.miniShown());

    choose (3);
    EXPECT_TRUE (engine.bypassAll.load());
    choose (4);
    EXPECT_TRUE (engine.mute.load());
    EXPECT_EQ (menuNow()[4], utf8 ("*エフェクトを全部オフ#3"));
    EXPECT_EQ (menuNow()[5], utf8 ("*ミュート#4"));

    // The mini window's mute button follows within ten of its ticks.
    choose (2);
    ASSERT_NE (app.mini, nullptr);

    for (int i = 0; i < 10; ++i)
        app.mini->tick();

    EXPECT_EQ (app.mini->muteButton.kind, Glyph::mutedMicrophone);
    EXPECT_EQ (app.mini->muteButton.iconColour, Palette::danger);
    EXPECT_EQ (app.mini->currentStatus().text, utf8 ("ミュート中"));

    choose (3);
    choose (4);
    EXPECT_FALSE (engine.bypassAll.load());
    EXPECT_FALSE (engine.mute.load());

    ASSERT_FALSE (running.mainShown()) << "started at logon";
    choose (1);
    EXPECT_TRUE (running.mainShown());
    EXPECT_FALSE (running.miniShown()) << "showing the main window hides the mini window";

    choose (0);
    choose (77);
    EXPECT_TRUE (running.mainShown());
    EXPECT_FALSE (engine.mute.load());
}

TEST (TrayIcon, AMenuLeftOpenDoesWhatItsItemsOfferedWhenItOpened)
{
    app_testing::RunningApp running;
    auto& app = running.app;
    auto& engine = running.engine();

    struct Case { int id; std::atomic<bool>& flag; bool shown; bool meanwhile; };
    const std::vector<Case> cases {
        { TrayMenu::muteId, engine.mute, false, true },            // muted elsewhere: "ミュート" still mutes
        { TrayMenu::muteId, engine.mute, true, false },            // unmuted elsewhere: the ticked item still unmutes
        { TrayMenu::effectsOffId, engine.bypassAll, false, true },
        { TrayMenu::effectsOffId, engine.bypassAll, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + (c.shown ? " ticked" : " unticked"));
        c.flag = c.shown;
        const TrayMenu leftOpen (app);
        c.flag = c.meanwhile;
        leftOpen.chosen (app, c.id);
        EXPECT_EQ (c.flag.load(), ! c.shown);
    }

    // "小窓を表示" shows the mini window, also when it came up meanwhile.
    const TrayMenu leftOpen (app);
    app.showMini();
    leftOpen.chosen (app, TrayMenu::miniId);
    EXPECT_TRUE (running.miniShown());
}

TEST (TrayIcon, APresetMenuLeftOpenFindsTheChosenPresetWhereverItIsNow)
{
    app_testing::RunningApp running;
    auto& main = running.main();
    addPresets (main, { "Talk", "Sing", "Game" });

    struct Case { const char* change; int chosenId; int expected; };
    const std::vector<Case> cases {
        { "nothing",            101, 1 },
        { "first deleted",      101, 0 },  // "Sing" moved up one place
        { "new one in front",   101, 2 },
        { "chosen deleted",     101, -1 }, // never another preset in its place
        { "chosen renamed away", 101, -1 },
        { "list reversed",      100, 2 },
        { "not an item",        103, -1 },
    };

    for (const auto& c : cases)
    {
        addPresets (main, { "Talk", "Sing", "Game" });
        const PresetMenu menu (main);
        const juce::String change (c.change);

        if (change == "first deleted")
            main.presets.remove (0);
        else if (change == "new one in front")
            main.presets.insert (0, new juce::XmlElement ("PRESET"));
        else if (change == "chosen deleted")
        {
            main.presets.remove (1);
            // Whatever the allocator hands out now may sit where the deleted one was.
            main.presets.insert (1, new juce::XmlElement ("PRESET"));
            main.presets[1]->setAttribute ("name", "Other");
        }
        else if (change == "chosen renamed away")
            main.presets[1]->setAttribute ("name", "Renamed");
        else if (change == "list reversed")
            main.presets.swap (0, 2);

        EXPECT_EQ (menu.indexNow (main, c.chosenId), c.expected) << c.change;
    }
}

TEST (TrayIcon, WithoutATrayHostTheProgramStartsWithoutTheIconAndClosingLeavesTheMiniWindow)
{
    // This display has no tray host: the tests that need one bring their own display.
    app_testing::RunningApp running ("miniOnClose=\"0\"");
    EXPECT_FALSE (running.app.hasTrayIcon());
    ASSERT_TRUE (running.mainShown());

    running.app.mainWindow->closeButtonPressed();
    EXPECT_FALSE (running.mainShown());
    EXPECT_TRUE (running.miniShown()) << "with no icon the mini window is the way back, whatever its option";

    // Hiding it would leave nothing to click: the main window comes back instead.
    running.app.mini->onHide();
    EXPECT_TRUE (running.mainShown());
    EXPECT_FALSE (running.miniShown());
}

//==============================================================================
TEST (TrayIcon, TheProgramStartedWithoutATrayHostRunsAndQuitsNormally)
{
    OwnDisplay display (false);
    ASSERT_TRUE (display.isReady());

    AppProcess app;
    ASSERT_TRUE (app.waitUntilUp (20000));
    EXPECT_TRUE (waitUntil (20000, [&] { return ! app.mainWindows (true).isEmpty(); }));

    // Still running after the start, whatever its icon met: a second start is handed over to it.
    AppProcess second;
    EXPECT_EQ (second.waitForExit (20000), 0);
    EXPECT_TRUE (app.isRunning());
    EXPECT_TRUE (OwnDisplay::dockedProgramWindows().isEmpty());

    app.terminate();
    EXPECT_EQ (app.waitForExit (10000), 0);
}

TEST (TrayIcon, TheIconDocksWithATrayHostAndItsClicksReachTheProgram)
{
    // Each click is the first thing the user does, while nothing else of the program is on
    // screen or has the focus.
    for (const bool windowManager : { false, true })
    {
        for (const int button : { 1, 3 })
        {
            SCOPED_TRACE ((windowManager ? "with a window manager, button " : "without a window manager, button ")
                          + std::to_string (button));
            OwnDisplay display (true, windowManager);
            ASSERT_TRUE (display.isReady()) << "Xvfb, trayer and openbox (scripts/deps)";
            AppProcess app = startAtLogon();
            ASSERT_TRUE (app.waitUntilUp (20000));

            juce::String icon;
            // The icon comes at the end of the start, after any other window it would make.
            ASSERT_TRUE (waitForIcon (icon)) << "the icon is docked in the tray, square at the tray's size";
            const juce::StringArray onlyTheIcon (juce::String (icon.getHexValue64()));
            EXPECT_EQ (mappedWindows (app), onlyTheIcon) << "started at logon, in the tray only";

            clickMiddle (icon, button);

            if (button == 1)
            {
                EXPECT_TRUE (waitUntil (20000, [&] { return ! app.mainWindows (true).isEmpty(); })) << "a left click opens the main window";
                app.terminate();
            }
            else
            {
                EXPECT_TRUE (waitUntil (20000, [&] { return mappedWindows (app).size() > 1; })) << "a right click opens the menu";
                juce::Thread::sleep (500);
                EXPECT_GT (mappedWindows (app).size(), 1) << "and it stays open";

                // Another right click: one menu, not one over the other. The new menu is a
                // window of its own, and the first one went before it came.
                const auto before = mappedWindows (app);
                clickMiddle (icon, 3);
                juce::StringArray mapped;
                juce::String menu;
                EXPECT_TRUE (waitUntil (20000, [&]
                {
                    mapped = mappedWindows (app);

                    for (const auto& window : mapped)
                        if (! before.contains (window))
                            menu = window;

                    return menu.isNotEmpty();
                })) << "the menu opens anew";
                EXPECT_EQ (mapped.size(), 2) << "the icon and one menu: " << mapped.joinIntoString (" ");

                // That one takes the keys, a moment after it shows: its last item quits.
                EXPECT_TRUE (waitUntil (20000, [&]
                {
                    return OwnDisplay::run ({ "xdotool", "getwindowfocus" }).trim() == menu;
                })) << "the new menu has the keys";
                OwnDisplay::run ({ "xdotool", "key", "Up", "Return" });
            }

            EXPECT_EQ (app.waitForExit (15000), 0) << "the program ends through its normal shutdown";
        }
    }
}

TEST (TrayIcon, APresetsLongNameKeepsThePresetMenuBesideTheMenuOnTheScreen)
{
    OwnDisplay display (true);
    ASSERT_TRUE (display.isReady()) << "Xvfb and trayer (scripts/deps)";
    juce::String longName;

    while (longName.length() < 300)
        longName << utf8 ("とても長い名前のプリセット");

    longName = longName.substring (0, 300);
    juce::XmlElement document ("KELVANE");
    document.setAttribute ("stableMigrated", 1);
    document.setAttribute ("miniOnClose", 0);
    auto* presets = document.createNewChildElement ("PRESETS");

    for (const auto& name : { juce::String ("Talk"), longName, juce::String ("Game") })
        presets->createNewChildElement ("PRESET")->setAttribute ("name", name);

    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (document.writeTo (settingsFile()));
    AppProcess app ({ "--autostart" });
    ASSERT_TRUE (app.waitUntilUp (20000));
    juce::String icon;
    ASSERT_TRUE (waitForIcon (icon));
    juce::Thread::sleep (500);

    // The menu, then its third entry's submenu.
    clickMiddle (icon, 3);
    ASSERT_TRUE (waitUntil (20000, [&] { return mappedWindows (app).size() == 2; })) << "the menu opens";
    OwnDisplay::run ({ "xdotool", "key", "--delay", "150", "Down", "Down", "Down", "Right" });
    juce::Array<juce::Rectangle<int>> menus;

    ASSERT_TRUE (waitUntil (20000, [&]
    {
        menus.clear();

        for (const auto& window : mappedWindows (app))
            if (window != juce::String (icon.getHexValue64()))
                menus.add (screenAreaOf (window));

        return menus.size() == 2;
    })) << "the preset submenu opens";

    const juce::Rectangle<int> screen (0, 0, 1280, 800);

    for (const auto& menu : menus)
        EXPECT_TRUE (screen.contains (menu)) << menu.toString();

    EXPECT_FALSE (menus[0].intersects (menus[1])) << menus[0].toString() << " and " << menus[1].toString()
                                                  << ": the submenu stands beside its menu";
    app.terminate();
    EXPECT_EQ (app.waitForExit (10000), 0);
}

TEST (TrayIcon, ALogonStartMakesNoMainWindowUntilItIsShownAndThenShowsItWhereAnyStartDoes)
{
    // Shown by the icon's click, or by a second start that hands itself over.
    struct Case { bool windowManager; bool byClick; };

    for (const auto c : { Case { false, true }, Case { true, false }, Case { true, true } })
    {
        SCOPED_TRACE (juce::String (c.windowManager ? "with" : "without") + " a window manager, shown by "
                      + (c.byClick ? "the icon" : "a second start"));
        OwnDisplay display (true, c.windowManager);
        ASSERT_TRUE (display.isReady()) << "Xvfb, trayer and openbox (scripts/deps)";

        juce::Rectangle<int> expected;
        {
            AppProcess app;
            ASSERT_TRUE (app.waitUntilUp (20000));
            expected = waitForMainWindowShown (app);
            ASSERT_FALSE (expected.isEmpty()) << "a plain start shows the main window";
            app.terminate();
            ASSERT_EQ (app.waitForExit (10000), 0);
        }

        AppProcess app = startAtLogon();
        ASSERT_TRUE (app.waitUntilUp (20000));
        juce::String icon;
        // The icon comes at the end of the start, after a main window would have been made.
        ASSERT_TRUE (waitForIcon (icon));
        EXPECT_EQ (programWindows (app, false), juce::StringArray (juce::String (icon.getHexValue64())))
            << "no native window but the icon's, mapped or not";

        if (c.byClick)
        {
            clickMiddle (icon, 1);
        }
        else
        {
            AppProcess second;
            EXPECT_EQ (second.waitForExit (20000), 0);
        }

        EXPECT_EQ (waitForMainWindowShown (app), expected) << "where a start that shows it at once puts it";

        app.terminate();
        EXPECT_EQ (app.waitForExit (10000), 0);
    }
}

TEST (TrayIcon, ALogonStartWithoutATrayHostShowsTheMiniWindow)
{
    for (const bool windowManager : { false, true })
    {
        SCOPED_TRACE (windowManager ? "with a window manager" : "without a window manager");
        OwnDisplay display (false, windowManager);
        ASSERT_TRUE (display.isReady()) << "Xvfb and openbox (scripts/deps)";
        AppProcess app = startAtLogon();
        ASSERT_TRUE (app.waitUntilUp (20000));

        // The mini window comes at the end of the start, after a main window would have shown.
        const auto isMini = [] (const juce::String& window) { return OwnDisplay::sizeOf (window) == juce::Point<int> (300, 116); };
        juce::StringArray mapped;
        EXPECT_TRUE (waitUntil (20000, [&]
        {
            mapped = mappedWindows (app);
            return std::any_of (mapped.begin(), mapped.end(), isMini);
        })) << "the mini window shows: " << mapped.joinIntoString (" ");
        ASSERT_EQ (mapped.size(), 1) << "and only it: " << mapped.joinIntoString (" ");
        EXPECT_TRUE (app.mainWindows (true).isEmpty());

        app.terminate();
        EXPECT_EQ (app.waitForExit (10000), 0);
    }
}

TEST (TrayIcon, TheIconComesWhenATrayHostStartsAfterTheProgram)
{
    OwnDisplay display (false, true);
    ASSERT_TRUE (display.isReady()) << "Xvfb and openbox (scripts/deps)";
    AppProcess app = startAtLogon();
    ASSERT_TRUE (app.waitUntilUp (20000));
    ASSERT_TRUE (waitUntil (20000, [&] { return mappedWindows (app).size() == 1; })) << "the mini window";

    ASSERT_TRUE (display.startTrayHost());
    juce::String icon;
    ASSERT_TRUE (waitForIcon (icon)) << "a tray host that starts later gets the icon";

    clickMiddle (icon, 1);
    EXPECT_TRUE (waitUntil (20000, [&] { return ! app.mainWindows (true).isEmpty(); })) << "and its click opens the main window";

    app.terminate();
    EXPECT_EQ (app.waitForExit (10000), 0);
}

TEST (TrayIcon, ATrayHostThatRestartsGetsTheIconBackAndTheMiniWindowBridgesTheGap)
{
    OwnDisplay display (true, true);
    ASSERT_TRUE (display.isReady()) << "Xvfb, trayer and openbox (scripts/deps)";
    AppProcess app = startAtLogon();
    ASSERT_TRUE (app.waitUntilUp (20000));
    juce::String icon;
    ASSERT_TRUE (waitForIcon (icon));
    ASSERT_EQ (mappedWindows (app).size(), 1) << "the icon only";

    ASSERT_TRUE (display.stopTrayHost());
    // The mini window comes once the program has seen the tray go, and the icon goes with it.
    juce::StringArray mapped;
    EXPECT_TRUE (waitUntil (10000, [&]
    {
        mapped = mappedWindows (app);
        return mapped.contains (juce::String (icon.getHexValue64())) || mapped.size() != 1 ? false
                   : OwnDisplay::sizeOf (mapped[0]) == juce::Point<int> (300, 116);
    })) << "without its tray the icon is nowhere on screen, and the mini window is the way back: " << mapped.joinIntoString (" ");

    ASSERT_TRUE (display.startTrayHost());
    EXPECT_TRUE (waitForIcon (icon)) << "the restarted tray host gets it back";

    app.terminate();
    EXPECT_EQ (app.waitForExit (10000), 0);
}

TEST (TrayIcon, AMenuSwitchAsksAboutUnsavedChangesAndFindsTheChosenPresetAfterChanges)
{
    const auto file = settingsFile();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText ("<KELVANE stableMigrated=\"1\"><PRESETS current=\"0\">"
                                       "<PRESET name=\"Talk\" inputGain=\"0\" outputGain=\"0\"/>"
                                       "<PRESET name=\"Sing\" inputGain=\"3\" outputGain=\"0\"/>"
                                       "<PRESET name=\"Game\" inputGain=\"-2\" outputGain=\"0\"/>"
                                       "</PRESETS></KELVANE>"));

    app_testing::RunningApp running;
    auto& main = running.main();
    ASSERT_EQ (main.presets.size(), 3);
    ASSERT_EQ (main.currentPreset, 0);

    // Without unsaved changes the switch is immediate.
    TrayMenu (running.app).chosen (running.app, 101);
    EXPECT_EQ (main.currentPreset, 1);
    EXPECT_EQ (running.engine().inputGainDb.load(), 3.0f);

    // With one, the question comes first and the preset stays until it is answered.
    main.inputGainSlider.setValue (7.0, juce::sendNotificationSync);
    TrayMenu (running.app).chosen (running.app, 100);
    EXPECT_EQ (main.currentPreset, 1);
    const auto boxes = ui_testing::takeMessageBoxes();
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].title, utf8 ("プリセットの切り替え"));
    main.inputGainSlider.setValue (3.0, juce::sendNotificationSync);
    main.checkDirty();
    ASSERT_FALSE (main.presetDirty);

    // A menu left open while the first preset goes: "Game" is chosen, "Game" is switched to.
    const TrayMenu leftOpen (running.app);
    main.presets.remove (0);
    main.currentPreset = 0;
    leftOpen.chosen (running.app, 102);
    EXPECT_EQ (main.currentPreset, 1);
    EXPECT_EQ (main.presets[main.currentPreset]->getStringAttribute ("name"), "Game");
    EXPECT_EQ (running.engine().inputGainDb.load(), -2.0f);
}
