// The mini window: its state line, meter and preset line from the engine and the presets,
// its buttons, its placement and dragging within the display, and its menus.

#include "MouseEvents.h"
#include "RunningApp.h"

#include "look/Palette.h"
#include "settings/AppSettings.h"
#include "look/Utf8.h"

namespace
{
// Builds a display from its total and free (user) areas at scale 1, so logical coordinates equal
// pixels and `placeMini` can be checked against made-up desktop layouts without real screens.
juce::Displays::Display displayOf (juce::Rectangle<int> total, juce::Rectangle<int> user, bool isMain)
{
    juce::Displays::Display d;
    d.totalArea = total;
    d.userArea = user;
    d.isMain = isMain;
    d.scale = 1.0;
    return d;
}

/** The mini window of a running program, shown. */
struct ShownMini : public app_testing::RunningApp
{
    // The attributes given come after `uiScale="100"`, so sizes and bounds checked later, such as
    // 300 by 116 and the button rectangles, are in unscaled pixels.
    explicit ShownMini (const juce::String& attributes = {}) : RunningApp ("uiScale=\"100\" " + attributes)
    {
        app.showMini();
        EXPECT_NE (app.mini, nullptr);
    }

    MiniWidget& mini() { return *app.mini; }
};
}

// Each row sets every input, and `currentStatus` gives the first state that applies, in this
// order: no device, playing, recording, mute, a recent dropout, all effects off, running. For
// example, mute together with a recent dropout and all off gives the mute line in the danger
// colour.
TEST (MiniWindow, TheStateLineTakesTheFirstStateThatApplies)
{
    ShownMini shown;
    auto& engine = shown.engine();
    auto& main = shown.main();
    ASSERT_NE (engine.deviceManager.getCurrentAudioDevice(), nullptr);

    struct Case { bool device, playing, recording, mute, recentDropout, oldDropout, allOff; const char* text; juce::Colour colour; };
    const std::vector<Case> cases {
        { true,  false, false, false, false, false, false, "稼働中",                     Palette::running },
        { true,  false, false, false, false, false, true,  "稼働中（エフェクト全オフ）", Palette::warning },
        { true,  false, false, false, true,  false, true,  "稼働中（音切れあり）",       Palette::warning },
        { true,  false, false, false, false, true,  true,  "稼働中（エフェクト全オフ）", Palette::warning },
        { true,  false, false, true,  true,  false, true,  "ミュート中",                 Palette::danger },
        { true,  false, true,  true,  false, false, false, "試し録りを録音中",           Palette::danger },
        { true,  true,  true,  true,  false, false, false, "試し録りを再生中",           Palette::accentLight },
        { false, true,  false, true,  false, false, false, "停止中",                     Palette::danger },
    };

    for (const auto& c : cases)
    {
        // The device is never reopened, so the row without a device has to stay last; any row
        // after it would also see no device.
        if (! c.device)
            engine.deviceManager.closeAudioDevice();

        engine.playing = c.playing;
        engine.recording = c.recording;
        engine.mute = c.mute;
        engine.bypassAll = c.allOff;
        // Three dropouts stamped 1 s ago count as recent, and stamped 61 s ago as old. The fourth
        // row shows that an old dropout leaves the all-off line in place.
        main.dropoutCount = (c.recentDropout || c.oldDropout) ? 3 : 0;
        main.lastDropoutMs = juce::Time::getMillisecondCounterHiRes() - (c.oldDropout ? 61000.0 : 1000.0);

        const auto status = shown.mini().currentStatus();
        EXPECT_EQ (status.text, utf8 (c.text)) << c.text;
        EXPECT_EQ (status.colour, c.colour) << c.text;
    }

    // Leaves the engine neither playing nor recording once the rows are done.
    engine.playing = false;
    engine.recording = false;
}

// The meter has 18 segments, and segment i lights once the meter value passes (i + 0.5) / 18. The
// meter value is 0 at -60 dBFS and 1 at 0 dBFS.
TEST (MiniWindow, TheMeterLightsItsSegmentsFromTheOutputPeak)
{
    ShownMini shown;
    auto& mini = shown.mini();

    // What the window draws: a pixel fully inside each of the 18 segments.
    const auto picture = [&] { return mini.createComponentSnapshot (mini.getLocalBounds(), true, 1.0f); };
    const auto segmentPixel = [&] (const juce::Image& image, int i)
    {
        // The pixel sits one to the right of the segment's rounded-down left edge, so it never
        // lands on a boundary. With a 270-pixel meter, each segment is 15 wide, and segment 3 is
        // sampled at floor(x + 45) + 1.
        const auto width = (float) mini.meterArea.getWidth() / 18.0f;
        const auto x = (int) std::floor ((float) mini.meterArea.getX() + (float) i * width) + 1;
        return image.getPixelAt (x, mini.meterArea.getCentreY());
    };

    // A snapshot at a peak of 0 is the unlit reference that every later picture is compared with,
    // segment by segment.
    shown.engine().outputLevelLeft = 0.0f;
    mini.tick();
    const auto unlit = picture();

    const auto litNow = [&]
    {
        const auto image = picture();
        int lit = 0;

        for (int i = 0; i < 18; ++i)
        {
            const auto now = segmentPixel (image, i), dark = segmentPixel (unlit, i);
            // A segment counts as lit when its red, green and blue differ from the unlit picture
            // by more than 40 in total. Checking `lit == i` at each lit segment proves the lit
            // segments are one unbroken run from the left.
            const auto difference = std::abs (now.getRed() - dark.getRed()) + std::abs (now.getGreen() - dark.getGreen())
                                  + std::abs (now.getBlue() - dark.getBlue());

            // Lit segments form one run from the left.
            if (difference > 40)
            {
                EXPECT_EQ (lit, i) << "segment " << i;
                ++lit;
            }
        }

        return lit;
    };

    // The peak that puts the meter (0 at -60 dBFS, 1 at 0 dBFS) at a value.
    const auto peakFor = [] (float meter) { return juce::Decibels::decibelsToGain (meter * 60.0f - 60.0f); };

    // -30 dBFS gives a meter of 0.5, so segments 0 to 8 (thresholds up to 8.5/18 = 0.4722) light,
    // which is 9. -57 dBFS gives 0.05, past only the first threshold. -6 dBFS gives 0.9 = 16.2/18,
    // so 16 light. The -57 row between the two threshold rows moves the level far away first,
    // since a change of only 0.004 would fall below the meter's step and be ignored.
    struct Case { float peak; int lit; };
    const std::vector<Case> cases {
        { 0.0f, 0 }, { -0.5f, 0 }, { 0.0005f, 0 },                 // silence, nonsense, below -60 dBFS
        { 1.0f, 18 }, { 2.0f, 18 },                                 // 0 dBFS and above
        { juce::Decibels::decibelsToGain (-30.0f), 9 },             // t up to 0.4722
        { juce::Decibels::decibelsToGain (-57.0f), 1 },
        { juce::Decibels::decibelsToGain (-6.0f), 16 },
        // Either side of the ninth segment's threshold, 8.5 / 18 of the meter.
        { peakFor (8.5f / 18.0f + 0.002f), 9 },
        { juce::Decibels::decibelsToGain (-57.0f), 1 },
        { peakFor (8.5f / 18.0f - 0.002f), 8 },
    };

    // Each row needs a `tick` to carry the engine's peak into the meter before the picture is
    // taken.
    for (const auto& c : cases)
    {
        shown.engine().outputLevelLeft = c.peak;
        mini.tick();
        EXPECT_EQ (litNow(), c.lit) << c.peak;
    }

    // Green at the bottom, the warning colour near the top and the danger colour at the top.
    shown.engine().outputLevelLeft = 1.0f;
    mini.tick();
    const auto full = picture();
    // Two colours count as the same when their channel differences add up to less than 12.
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()) < 12;
    };
    // The bottom segment's colour is `meterGreen` moved toward `meterYellow` by its centre
    // position, (0.5/18) / 0.85, which is about 0.033.
    EXPECT_TRUE (near (segmentPixel (full, 0), Palette::meterGreen.interpolatedWith (Palette::meterYellow, (0.5f / 18.0f) / 0.85f)));
    EXPECT_TRUE (near (segmentPixel (full, 16), Palette::warning));
    EXPECT_TRUE (near (segmentPixel (full, 17), Palette::danger));

    // Changes below the meter's step leave the value (and the picture) alone.
    shown.engine().outputLevelLeft = juce::Decibels::decibelsToGain (-30.0f);
    // -30 dBFS gives a meter of 0.5 and -29.9 dBFS gives about 0.5017, a change of about 0.0017.
    // That is too small to move `level`.
    mini.tick();
    const auto before = mini.level;
    shown.engine().outputLevelLeft = juce::Decibels::decibelsToGain (-29.9f);
    mini.tick();
    EXPECT_EQ (mini.level, before);
}

TEST (MiniWindow, ThePresetLineShowsTheCurrentPresetAndItsUnsavedMark)
{
    ShownMini shown;
    auto& main = shown.main();
    auto& mini = shown.mini();
    // The list is rebuilt with exactly two presets, so index 2 is just past the end.
    main.presets.clear();

    for (const auto* name : { "Talk", "Sing" })
        main.presets.add (new juce::XmlElement ("PRESET"))->setAttribute ("name", name);

    // An index in range shows the preset's name, followed by the unsaved mark when it is dirty. An
    // index past the end or -1 shows an empty line, even when dirty.
    struct Case { int current; bool dirty; const char* text; };
    const std::vector<Case> cases {
        { 1, false, "Sing" }, { 0, true, "Talk ＊" }, { 2, false, "" }, { -1, true, "" },
    };

    for (const auto& c : cases)
    {
        main.currentPreset = c.current;
        main.presetDirty = c.dirty;
        mini.tick();
        EXPECT_EQ (mini.presetText, utf8 (c.text)) << c.current;
    }

    // Puts back a valid current preset with nothing unsaved.
    main.currentPreset = 0;
    main.presetDirty = false;
}

TEST (MiniWindow, ItsButtonsSwitchTheEngineAndShowItsFlags)
{
    ShownMini shown;
    auto& mini = shown.mini();
    auto& engine = shown.engine();

    // At scale 100 the window is 300 by 116. The three 34-wide buttons are centred in 100-pixel
    // columns, with centres at 50, 150 and 250, which gives x = 33, 133 and 233. The preset button
    // ends at x = 292, 8 pixels inside the right edge.
    EXPECT_EQ (mini.getWidth(), 300);
    EXPECT_EQ (mini.getHeight(), 116);
    EXPECT_TRUE (mini.isAlwaysOnTop());
    EXPECT_EQ (mini.effectsButton.getBounds(), juce::Rectangle<int> (33, 80, 34, 30));
    EXPECT_EQ (mini.muteButton.getBounds(), juce::Rectangle<int> (133, 80, 34, 30));
    EXPECT_EQ (mini.openButton.getBounds(), juce::Rectangle<int> (233, 80, 34, 30));
    EXPECT_EQ (mini.presetButton.getBounds(), juce::Rectangle<int> (268, 12, 24, 30));

    EXPECT_EQ (mini.effectsButton.iconColour, Palette::accentLight);
    EXPECT_EQ (mini.muteButton.kind, Glyph::microphone);

    // The clicks are handled through posted messages, so the engine flags and icons are checked
    // only after the queue is pumped.
    mini.effectsButton.triggerClick();
    mini.muteButton.triggerClick();
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the clicks are handled";
    EXPECT_TRUE (engine.bypassAll.load());
    EXPECT_TRUE (engine.mute.load());
    EXPECT_EQ (mini.effectsButton.iconColour, Palette::textDim);
    EXPECT_EQ (mini.effectsButton.getTooltip(), utf8 ("エフェクト：全部オフ（押すとオン）"));
    EXPECT_EQ (mini.muteButton.kind, Glyph::mutedMicrophone);
    EXPECT_EQ (mini.muteButton.getTooltip(), utf8 ("ミュート中（押すと解除）"));

    mini.openButton.triggerClick();
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
    // The open button brings the main window forward and hides the mini window.
    EXPECT_TRUE (shown.mainShown());
    EXPECT_FALSE (shown.miniShown());
}

TEST (MiniWindow, ItFollowsTheEngineOnlyWhileShownAndAWindowShownAgainShowsTheStateAtOnce)
{
    ShownMini shown;
    auto& mini = shown.mini();
    auto& engine = shown.engine();
    auto& main = shown.main();
    EXPECT_TRUE (mini.isFollowing());

    // Once hidden, the window stops following the engine, so the changes made next are not seen
    // until it is shown again.
    mini.setVisible (false);
    EXPECT_FALSE (mini.isFollowing());

    // What changes while nobody sees the window: the flags, the level and the preset's mark.
    engine.mute = true;
    engine.outputLevelLeft = 1.0f;
    main.presetDirty = true;
    // The expected text is taken now, with the mark set. The assertion after it proves the window
    // has not yet picked it up.
    const auto expectedPreset = mini.currentPresetText();
    ASSERT_NE (mini.presetText, expectedPreset);

    // Showing the window again updates the level, the preset line and the mute icon at once,
    // without waiting for a refresh.
    mini.setVisible (true);
    EXPECT_TRUE (mini.isFollowing());
    EXPECT_EQ (mini.level, 1.0f);
    EXPECT_EQ (mini.presetText, expectedPreset);
    EXPECT_EQ (mini.muteButton.kind, Glyph::mutedMicrophone);
    EXPECT_EQ (mini.muteButton.iconColour, Palette::danger);

    // Shown, it steps by itself with the display's refreshes, at most 30 times a second.
    const auto ticksBefore = mini.ticks;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (testing_support::pumpUntil (10000, [&] { return mini.ticks - ticksBefore >= 10; })) << "it steps";
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    // The tick count may not pass 30 per elapsed second, plus 2 for rounding. For example, after
    // 0.5 s at most 17 ticks are allowed.
    EXPECT_LE (mini.ticks - ticksBefore, (int) (seconds * 30.0) + 2) << "in " << seconds << " s";

    engine.mute = false;
    engine.outputLevelLeft = 0.0f;
    main.presetDirty = false;
}

//==============================================================================
TEST (MiniWindow, ANewWindowIsPlacedWhollyWithinADisplay)
{
    // The default corner is the free area's bottom right, less the size and a 16-pixel margin:
    // 1920 - 300 - 16 = 1604 and 1040 - 116 - 16 = 908.
    const juce::Point<int> size (300, 116);
    const juce::Array<juce::Displays::Display> one { displayOf ({ 0, 0, 1920, 1080 }, { 0, 0, 1920, 1040 }, true) };
    const juce::Array<juce::Displays::Display> two { displayOf ({ 0, 0, 1920, 1080 }, { 0, 0, 1920, 1040 }, true),
                                                     displayOf ({ 1920, 0, 1280, 1024 }, { 1920, 0, 1280, 1024 }, false) };

    struct Case { const char* what; juce::Point<int> remembered; const juce::Array<juce::Displays::Display>* displays; juce::Point<int> expected; };
    // A position off every display, or one whose right or bottom edge would overflow an int, goes
    // back to the default corner. A window partly off its display is pushed just inside the free
    // area: 1920 - 300 = 1620 on the right and 1040 - 116 = 924 above the taskbar. A window
    // spanning two displays is kept on the first. With no displays at all, the same corner is
    // still returned.
    const std::vector<Case> cases {
        { "never placed",                 { -1, -1 },          &one, { 1604, 908 } },
        { "remembered",                   { 100, 200 },        &one, { 100, 200 } },
        { "on a second display",          { 2500, 300 },       &two, { 2500, 300 } },
        { "second display gone",          { 2500, 300 },       &one, { 1604, 908 } },
        { "hanging off the right edge",   { 1880, 100 },       &one, { 1620, 100 } },
        { "under the taskbar",            { 500, 1050 },       &one, { 500, 924 } },
        { "across two displays",          { 1800, 100 },       &two, { 1620, 100 } },
        { "near the integer limit",       { 2147483640, 5 },   &one, { 1604, 908 } },
        { "far below",                    { 10, -2147483000 }, &one, { 1604, 908 } },
        { "no displays at all",           { -1, -1 },          nullptr, { 1604, 908 } },
    };

    const juce::Array<juce::Displays::Display> none;

    // With no displays, an empty array is passed in place of a null pointer.
    for (const auto& c : cases)
        EXPECT_EQ (KelvaneApplication::placeMini (c.remembered, size, c.displays != nullptr ? *c.displays : none), c.expected)
            << c.what;
}

TEST (MiniWindow, ARememberedPositionIsReadWithRangeChecks)
{
    // When either value is out of range or not a plain integer, both coordinates come back as -1.
    // A missing `miniY` reads as 0 while `miniX` is kept, as in the last row.
    struct Case { const char* attributes; int x, y; };
    const std::vector<Case> cases {
        { "miniX=\"120\" miniY=\"-40\"",         120, -40 },
        { "miniX=\"2147483647\" miniY=\"0\"",    -1, -1 },
        { "miniX=\"99999999999999\" miniY=\"0\"", -1, -1 },
        { "miniX=\"100\" miniY=\"-99999999999\"", -1, -1 },
        { "miniX=\"100\" miniY=\"abc\"",          -1, -1 },
        { "miniX=\"1e3\" miniY=\"5\"",            -1, -1 },
        { "miniX=\"-5\" miniY=\"5\"",             -1, -1 },
        { "miniX=\"1000000\"",                    1000000, 0 },
    };

    for (const auto& c : cases)
    {
        const auto document = juce::parseXML ("<KELVANE " + juce::String (c.attributes) + "/>");
        ASSERT_NE (document, nullptr);
        const auto settings = AppSettings::fromXml (document.get());
        EXPECT_EQ (settings.miniX, c.x) << c.attributes;
        EXPECT_EQ (settings.miniY, c.y) << c.attributes;
    }
}

TEST (MiniWindow, ARememberedPositionOffEveryDisplayComesBackToTheDefaultCorner)
{
    // At x = 5000 the window is off every display, so it is placed at the primary display's
    // default corner. The stored value stays 5000, because the fallback corner is never written
    // back.
    ShownMini shown ("miniX=\"5000\" miniY=\"300\"");
    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (primary, nullptr);

    const auto corner = primary->userArea.getBottomRight() - juce::Point<int> (316, 132);
    EXPECT_EQ (shown.mini().getScreenPosition(), corner);
    EXPECT_EQ (shown.app.miniX, 5000) << "the default place is not stored";
}

TEST (MiniWindow, ClosingTheMainWindowWithTheOptionOnShowsItAndSwitchingTheOptionOffHidesIt)
{
    app_testing::RunningApp running ("miniOnClose=\"1\"");
    ASSERT_TRUE (running.mainShown());
    // With the option on, no mini window exists until the main window is closed.
    EXPECT_EQ (running.app.mini, nullptr);

    running.app.mainWindow->closeButtonPressed();
    EXPECT_FALSE (running.mainShown());
    EXPECT_TRUE (running.miniShown());

    // Switching the option off while the mini window is showing hides it.
    running.main().miniOnCloseSwitch.triggerClick();
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
    EXPECT_FALSE (running.main().miniOnCloseSwitch.getToggleState());
    EXPECT_FALSE (running.miniShown());
}

TEST (MiniWindow, AHiddenWindowHasNoNativeWindowAndAWindowShownAgainGetsOneInItsPlace)
{
    // A native window runs refresh callbacks for as long as it lives, mapped or not. The scale
    // the display's size gives does not map whole pixels onto whole pixels.
    app_testing::RunningApp running ("miniOnClose=\"1\"");
    auto& main = *running.app.mainWindow;
    const auto mainPlace = main.getScreenPosition();

    // Closing the main window drops its native window. The mini window is shown with a native
    // window of its own.
    main.closeButtonPressed();
    ASSERT_TRUE (testing_support::pumpPostedMessages());
    ASSERT_NE (running.app.mini, nullptr);
    auto& mini = *running.app.mini;
    EXPECT_FALSE (main.isOnDesktop()) << "the closed main window";
    ASSERT_NE (mini.getPeer(), nullptr);
    const auto miniPlace = mini.getScreenPosition();

    running.app.showMainWindow();
    EXPECT_TRUE (testing_support::pumpUntil (5000, [&] { return ! mini.isOnDesktop() && main.isShowing(); }));
    EXPECT_FALSE (mini.isOnDesktop()) << "the hidden mini window";
    ASSERT_NE (main.getPeer(), nullptr);
    EXPECT_TRUE (main.isShowing());
    // The new native window takes the main window's earlier place.
    EXPECT_EQ (main.getScreenPosition(), mainPlace);

    main.closeButtonPressed();
    EXPECT_TRUE (testing_support::pumpUntil (5000, [&] { return mini.isShowing() && ! main.isOnDesktop(); }));
    ASSERT_NE (mini.getPeer(), nullptr);
    EXPECT_TRUE (mini.isShowing());
    EXPECT_EQ (mini.getScreenPosition(), miniPlace);
    // The mini window's new native window carries every flag in `desktopFlags` again, and stays on
    // top.
    EXPECT_EQ (mini.getPeer()->getStyleFlags() & MiniWidget::desktopFlags, MiniWidget::desktopFlags);
    EXPECT_TRUE (mini.isAlwaysOnTop());

    // Hidden and shown again before the message loop lets go of the native window: it stays.
    mini.setVisible (false);
    mini.setVisible (true);
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the hide's letting go has come and gone";
    EXPECT_TRUE (mini.isOnDesktop());
}

TEST (MiniWindow, ADragStopsWithTheWholeWindowVisibleAndTheReleaseIsSaved)
{
    ShownMini shown ("miniX=\"200\" miniY=\"200\"");
    auto& mini = shown.mini();
    ASSERT_EQ (mini.getScreenPosition(), juce::Point<int> (200, 200));
    // The display holding the window gives the free area that the drag is clamped to.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (mini.getScreenBounds());
    ASSERT_NE (display, nullptr);

    // The dragger follows the real pointer for a window on the desktop, so the constraint it
    // applies is asked for directly.
    mini.screenConstrainer.setBoundsForComponent (&mini, mini.getBounds() + juce::Point<int> (50, 30), false, false, false, false);
    // A move of 50 by 30 stays inside the free area, so it is applied unchanged: 200 + 50 = 250
    // and 200 + 30 = 230.
    EXPECT_EQ (mini.getScreenPosition(), juce::Point<int> (250, 230));

    // A move far past the bottom right is clamped so the whole window sits in the free area's
    // bottom-right corner.
    mini.screenConstrainer.setBoundsForComponent (&mini, mini.getBounds() + juce::Point<int> (8000, 8000), false, false, false, false);
    EXPECT_TRUE (display->userArea.contains (mini.getScreenBounds())) << mini.getScreenBounds().toString();
    EXPECT_EQ (mini.getScreenBounds().getBottomRight(), display->userArea.getBottomRight());

    // A move far past the top left stops at the free area's top-left corner.
    mini.screenConstrainer.setBoundsForComponent (&mini, mini.getBounds() - juce::Point<int> (9000, 9000), false, false, false, false);
    EXPECT_EQ (mini.getScreenPosition(), display->userArea.getPosition());

    const juce::Point<float> down (150.0f, 60.0f);
    // The release stores the window's screen position in the program and writes the settings file
    // at once.
    mini.mouseUp (app_testing::mouseEventAt (mini, down, app_testing::leftButton, down));
    EXPECT_EQ (shown.app.miniX, mini.getScreenX());
    EXPECT_EQ (shown.app.miniY, mini.getScreenY());

    const auto saved = juce::parseXML (settingsFile());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("miniX"), mini.getScreenX()) << "written at the release";
    EXPECT_EQ (saved->getIntAttribute ("miniY"), mini.getScreenY());
}

TEST (MiniWindow, TheRightButtonOpensTheMenuWithoutDraggingAndADoubleClickOpensTheMainWindow)
{
    ShownMini shown;
    auto& mini = shown.mini();
    const auto before = mini.getScreenPosition();

    const juce::Point<float> at (150.0f, 60.0f);
    // A right-button press opens the window menu. Dismissing all menus returns true only if a menu
    // was open.
    mini.mouseDown (app_testing::mouseEventAt (mini, at, app_testing::rightButton, at));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the window menu was open";
    // A drag with the right button held leaves the window where it was.
    mini.mouseDrag (app_testing::mouseEventAt (mini, at + juce::Point<float> (-100.0f, -100.0f), app_testing::rightButton, at));
    ASSERT_TRUE (testing_support::pumpPostedMessages());
    EXPECT_EQ (mini.getScreenPosition(), before) << "no drag with the right button";

    mini.showPresetMenu();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the preset menu was open";
    ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the dismissed menu's answer is handled";

    // With the main window hidden, a left double click brings it back and hides the mini window.
    shown.app.mainWindow->setVisible (false);
    mini.mouseDoubleClick (app_testing::mouseEventAt (mini, at, app_testing::leftButton, at, 2));
    EXPECT_TRUE (shown.mainShown());
    EXPECT_FALSE (shown.miniShown());
}

//==============================================================================
namespace
{
/** A left click on a button of a window on the desktop, through the window's native events,
    as the window system delivers it. On Linux the framework gives the window the keys on a
    press: the window that had them loses them, and this one gains them.
*/
void clickThroughWindow (juce::Component& button)
{
    // Events are sent to the button's native window, so the button's centre is converted into the
    // coordinates of that window's top-level component.
    auto* peer = button.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto at = peer->getComponent().getLocalPoint (&button, button.getLocalBounds().getCentre()).toFloat();

    // The window holding the focus is told it lost it before this window gains it, as happens on a
    // press from the window system.
    if (auto* keys = juce::Component::getCurrentlyFocusedComponent())
        if (auto* before = keys->getPeer(); before != nullptr && before != peer)
            before->handleFocusLoss();

    peer->handleFocusGain();

    // A press with the left button and then a release with no buttons, at the same point, make one
    // click.
    for (const auto mods : { app_testing::leftButton, juce::ModifierKeys() })
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
}

/** The dialog in front, and the answer that closes it. */
void answerDialog()
{
    // The front modal component is closed with result 0. The message loop is then pumped until no
    // modal component is left, or for 5 s at most.
    if (auto* dialog = juce::Component::getCurrentlyModalComponent())
        dialog->exitModalState (0);

    testing_support::pumpUntil (5000, [] { return juce::Component::getNumCurrentlyModalComponents() == 0; });
}

/** A window's place in the desktop's order, from the back to the front. */
int desktopPlace (const juce::Component& window)
{
    // Desktop components are listed from back to front, so a higher index means nearer the front.
    // A window not on the desktop gives -1.
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent (i) == &window)
            return i;

    return -1;
}
}

TEST (MiniWindow, ItsButtonsAnswerWhileADialogOfTheMainWindowWaitsForItsAnswer)
{
    app_testing::RunningApp running ("uiScale=\"100\"");
    auto& app = running.app;
    auto& main = running.main();
    auto& engine = running.engine();
    // A second preset gives the switch and delete questions an index 1 to act on.
    main.presets.add (main.createPresetXml ("Other").release());
    main.refreshPresetHeader();

    struct Case { const char* dialog; std::function<void()> open; };
    const std::vector<Case> cases {
        { "the name prompt", [&] { main.saveAsNewPreset(); } },
        { "the switch question", [&] { main.inputGainSlider.setValue (5.0, juce::sendNotificationSync); main.requestSwitch (1); } },
        { "the delete question", [&] { main.deletePreset (1); } },
        { "a message box", [] { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Orlenza", "Note"); } },
        { "the cable notice", [&] { main.checkVbCable (true); } },
        { "a dialog window", [&] { main.showScanSettings(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dialog);
        app.showMainWindow();
        c.open();
        ASSERT_TRUE (testing_support::pumpUntil (5000, [] { return juce::Component::getNumCurrentlyModalComponents() > 0; })) << "the dialog opens";

        // The main window closed with its x, the dialog still open: the mini window comes up.
        app.mainWindow->closeButtonPressed();
        ASSERT_TRUE (running.miniShown());
        auto& mini = *app.mini;
        EXPECT_TRUE (main.muteSwitch.isCurrentlyBlockedByAnotherModalComponent()) << "the main window waits for the answer";

        auto* dialog = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (dialog, nullptr);
        const auto* typing = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_TRUE (typing == dialog || dialog->isParentOf (typing)) << "the dialog has the keys";

        // The mini window's buttons still act while the main window is blocked by the dialog.
        // Clicking them does not move the focus away from the dialog.
        clickThroughWindow (mini.muteButton);
        EXPECT_TRUE (engine.mute.load()) << "the mini window mutes";
        clickThroughWindow (mini.muteButton);
        EXPECT_FALSE (engine.mute.load()) << "and unmutes";
        clickThroughWindow (mini.effectsButton);
        EXPECT_TRUE (engine.bypassAll.load()) << "and switches the effects off";
        clickThroughWindow (mini.effectsButton);
        EXPECT_FALSE (engine.bypassAll.load());
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), typing) << "the keys stay where they were";

        // Its open button brings the main window back, with the dialog in front of it and the
        // keys where they were in it.
        clickThroughWindow (mini.openButton);
        EXPECT_TRUE (running.mainShown());
        // Brought back by the open button, the main window sits behind the dialog, and the focus
        // stays where it was in the dialog.
        EXPECT_GT (desktopPlace (*dialog), desktopPlace (*app.mainWindow)) << "the dialog is in front of the main window";
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), typing) << "with the keys";

        // Each row closes its dialog, so the next row starts with no modal component.
        answerDialog();
    }
}

TEST (MiniWindow, ClosingTheMainWindowCancelsItsFileChooserWhichWouldKeepTheMiniWindowWaiting)
{
    app_testing::RunningApp running ("uiScale=\"100\"");
    auto& app = running.app;
    // The plugin chooser is modal until it closes, as the wait after this call checks.
    running.main().choosePlugin();
    ASSERT_TRUE (testing_support::pumpUntil (5000, [] { return juce::Component::getNumCurrentlyModalComponents() > 0; })) << "the chooser opens";

    // Closing the main window cancels the chooser and clears `fileChooser`, so afterwards no modal
    // component is left.
    app.mainWindow->closeButtonPressed();
    ASSERT_TRUE (running.miniShown());
    EXPECT_TRUE (testing_support::pumpUntil (5000, [] { return juce::Component::getNumCurrentlyModalComponents() == 0; })) << "the chooser is gone";
    EXPECT_EQ (running.main().fileChooser, nullptr);

    clickThroughWindow (app.mini->muteButton);
    EXPECT_TRUE (running.engine().mute.load()) << "the mini window mutes";
}
