// The program on a laptop's screen with a panel along its bottom, under a window manager, and on
// a small screen without one: its window starts where the user sees all of it and can reach the
// quit button.

#include "ProgramEnding.h"
#include "AppProcess.h"
#include "DeskWindows.h"
#include "OwnDisplay.h"
#include "PictureFigures.h"
#include "ProgramLayout.h"

#include "platform/SimulatedAudio.h"
#include "settings/AppSettings.h"
#include "settings/SettingsFile.h"
#include "settings/UiScale.h"

#include <gtest/gtest.h>

namespace
{
constexpr int startTimeoutMs = 60000;
constexpr int uiTimeoutMs = 20000;

struct Screen
{
    const char* name;
    juce::Point<int> size;
    bool windowManager;
    int panelHeight;
    /** The scale the program is to choose for the screen. */
    int expectedScale;
};

const Screen screens[] {
    { "a laptop's 1366 x 768 with a 40 px panel under openbox", { 1366, 768 }, true, 40, 100 },
    { "1024 x 768 without a window manager", { 1024, 768 }, false, 0, 90 },
};

/** The numbers of a window system property, as xprop writes them. */
juce::Array<int> cardinals (const juce::StringArray& command)
{
    juce::Array<int> values;

    for (const auto& token : juce::StringArray::fromTokens (OwnDisplay::run (command).fromFirstOccurrenceOf ("=", false, false), ",", {}))
        if (token.trim().containsOnly ("0123456789"))
            values.add (token.trim().getIntValue());

    return values;
}

class SmallScreen : public ::testing::TestWithParam<Screen>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (display.isReady()) << "Xvfb, openbox and trayer (scripts/deps)";
        SimulatedAudio::setForced (true);
    }

    void TearDown() override
    {
        ProgramEnding::end (app);
    }

    /** The area that windows may use: what the window manager leaves free of panels, or the whole screen. */
    juce::Rectangle<int> userArea() const
    {
        const auto work = cardinals ({ "xprop", "-root", "_NET_WORKAREA" });

        if (work.size() >= 4)
            return { work[0], work[1], work[2], work[3] };

        return DeskWindows::screen();
    }

    /** The window's area with the frame that the window manager put around it. */
    static juce::Rectangle<int> withFrame (const juce::String& window)
    {
        const auto area = DeskWindows::screenArea (window);
        const auto frame = cardinals ({ "xprop", "-id", window, "_NET_FRAME_EXTENTS" });

        if (frame.size() < 4)
            return area;

        return juce::BorderSize<int> (frame[2], frame[0], frame[3], frame[1]).addedTo (area);
    }

    /** Waits for the main window to be mapped and to stay where it is for a second. */
    juce::String settledMainWindow()
    {
        juce::String window;
        juce::Rectangle<int> last;
        auto stableSince = juce::Time::getMillisecondCounter();

        waitUntil (startTimeoutMs, [&]
        {
            for (const auto& candidate : app->mainWindows (true))
                if (DeskWindows::screenArea (candidate).getWidth() >= 600)
                    window = candidate;

            const auto now = window.isEmpty() ? juce::Rectangle<int>() : withFrame (window);

            if (now != last || now.isEmpty())
            {
                last = now;
                stableSince = juce::Time::getMillisecondCounter();
            }

            return ! now.isEmpty() && juce::Time::getMillisecondCounter() - stableSince > 1000;
        });

        return window;
    }

    ProgramLayout layout;
    // The panel is the tray host; the small screen has neither.
    OwnDisplay display { GetParam().panelHeight > 0, GetParam().windowManager, GetParam().size, GetParam().panelHeight };
    std::unique_ptr<AppProcess> app;
};
}

TEST_P (SmallScreen, TheWindowStartsInsideTheFreeAreaWithItsStatusAndQuitButtonShowing)
{
    const auto& screen = GetParam();
    app = std::make_unique<AppProcess>();
    ASSERT_TRUE (app->waitUntilUp (startTimeoutMs));
    const auto window = settledMainWindow();
    ASSERT_TRUE (window.isNotEmpty()) << "the main window shows";

    // Asked while the program keeps the display up: a display without clients starts afresh.
    const auto free = userArea();
    ASSERT_EQ (free, juce::Rectangle<int> (0, 0, screen.size.x, screen.size.y - screen.panelHeight))
        << "the panel reserves its room";

    const auto area = DeskWindows::screenArea (window);
    EXPECT_TRUE (free.contains (withFrame (window))) << "the window " << withFrame (window).toString()
                                                     << " with its frame, in " << free.toString();

    // The program chose the scale the screen allows: the window's content is that scale's share
    // of its size in its own units.
    const auto scale = UiScale::fit (AppSettings().uiScale, &free, 1.0f);
    EXPECT_EQ (scale, screen.expectedScale);
    layout.placeMainWindow (area, scale);
    auto& main = layout.main();

    for (auto* widget : std::initializer_list<juce::Component*> { &main.statusBar, &main.quitButton, &main.presetMoreButton,
                                                                  &main.bypassAllSwitch })
    {
        // Scaled, an edge may round out by a pixel.
        const auto shown = layout.screenAreaOf (*widget).reduced (1);
        EXPECT_TRUE (free.contains (shown) && area.contains (shown)) << shown.toString() << " in " << area.toString();
    }

    // What the user sees there: the status line's text and the quit button's face.
    const auto status = layout.screenAreaOf (main.statusBar);
    const auto statusPicture = DeskWindows::grab (status);
    EXPECT_LT (PictureFigures::shareNear (statusPicture, statusPicture.getBounds(), statusPicture.getPixelAt (2, 2), 10), 0.97f)
        << "the status line has text";

    const auto quit = layout.screenAreaOf (main.quitButton);
    const auto quitPicture = DeskWindows::grab (quit);
    EXPECT_LT (PictureFigures::shareNear (quitPicture, quitPicture.getBounds(), quitPicture.getPixelAt (1, 1), 10), 0.97f)
        << "the quit button has its face and text";

    // Another display size asked for on the advanced page: the screen still holds no more, and
    // the window stays inside it.
    DeskWindows::clickAt (layout.screenPointOf (*main.navButtons[MainComponent::advancedPage]));
    main.showPage (MainComponent::advancedPage);
    DeskWindows::clickAt (layout.screenPointOf (main.uiScaleBox));
    juce::String menu;
    ASSERT_TRUE (waitUntil (uiTimeoutMs, [&]
    {
        for (const auto& other : DeskWindows::visibleWindows (app->pid()))
            if (other != window && DeskWindows::screenArea (other).getHeight() > 40)
                menu = other;

        return menu.isNotEmpty();
    })) << "the box shows its sizes";

    // The next size below the one shown, 130 %, by keys; without a window manager they go to
    // the window under the pointer.
    const auto items = DeskWindows::screenArea (menu);
    OwnDisplay::run ({ "xdotool", "mousemove", "--sync", juce::String (items.getCentreX()), juce::String (items.getCentreY()) });
    DeskWindows::keys ({ "Down", "Return" });
    OwnDisplay::run ({ "xdotool", "mousemove", "--sync", "0", "0" });
    EXPECT_TRUE (waitUntil (uiTimeoutMs, []
    {
        const auto saved = juce::parseXML (settingsFile());
        return saved != nullptr && saved->getIntAttribute ("uiScale") == 130;
    })) << "the choice is saved at once";

    const auto after = settledMainWindow();
    EXPECT_TRUE (free.contains (withFrame (after))) << withFrame (after).toString() << " in " << free.toString();
    EXPECT_EQ (DeskWindows::screenArea (after), area) << "the scale the screen allows is the one it had";

    // And the quit button does its job where it shows.
    DeskWindows::clickAt (layout.screenPointOf (main.quitButton));
    EXPECT_EQ (app->waitForExit (30000), 0) << "the quit button ends the program";
}

INSTANTIATE_TEST_SUITE_P (Screens, SmallScreen, ::testing::ValuesIn (screens),
                          [] (const ::testing::TestParamInfo<Screen>& info)
                          {
                              return info.param.windowManager ? std::string ("LaptopWithPanelUnderOpenbox")
                                                              : std::string ("SmallWithoutWindowManager");
                          });
