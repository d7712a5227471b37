// The program with the keyboard alone, from its start, under a window manager: the focus shows
// on the control that has it, Tab moves it, and the presets page is reached and a preset
// switched with Return, without a click.

#include "ProgramEnding.h"
#include "AppProcess.h"
#include "DeskWindows.h"
#include "OwnDisplay.h"
#include "PictureFigures.h"
#include "ProgramLayout.h"

#include "look/Palette.h"
#include "platform/SimulatedAudio.h"
#include "settings/SettingsFile.h"
#include "settings/UiScale.h"

#include <gtest/gtest.h>

namespace
{
constexpr int startTimeoutMs = 60000;
constexpr int uiTimeoutMs = 20000;
/** More presses than the main window has controls. */
constexpr int mostTabs = 80;

class AcceptanceByKeyboard : public ::testing::Test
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

    /** Starts the program on a settings file and waits for its main window to show. */
    void start (const juce::String& settings)
    {
        settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithText (settings));
        app = std::make_unique<AppProcess>();

        ASSERT_TRUE (waitUntil (startTimeoutMs, [this]
        {
            for (const auto& candidate : app->mainWindows (true))
                if (DeskWindows::screenArea (candidate).getWidth() >= 800)
                    window = candidate;

            return window.isNotEmpty();
        })) << "the main window shows";
    }

    /** Lays the twin out where the window is now: the window manager may still move or size it
        after it shows.
    */
    void placeTwin()
    {
        const auto screen = DeskWindows::screen();
        layout.placeMainWindow (DeskWindows::screenArea (window), UiScale::fit (requestedUiScale, &screen, 1.0f));
    }

    /** Whether the focus ring is on the screen around a widget of the main window: as many
        pixels of its colour as the widget's edge is long. (The rings of a slider's thumb and a
        switch's track are shorter.)
    */
    bool ringShows (juce::Component& widget)
    {
        placeTwin();
        const auto area = layout.screenAreaOf (widget);
        const auto picture = DeskWindows::grab (area);
        const auto near = PictureFigures::shareNear (picture, picture.getBounds(), Palette::accentLight, 24)
                        * (float) (area.getWidth() * area.getHeight());
        return near >= (float) (2 * (area.getWidth() + area.getHeight()));
    }

    /** The control of the main window whose ring shows, other than one. */
    juce::Component* ringedOtherThan (const juce::Component* other)
    {
        for (auto* control : juce::KeyboardFocusTraverser().getAllComponents (&layout.main()))
            if (control != other && ringShows (*control))
                return control;

        return nullptr;
    }

    /** Presses Tab (or Shift+Tab) until the ring shows around a widget, as a user watching the
        screen does: after each key, until the ring has left the control it was on and shows on
        another.
    */
    bool tabTo (juce::Component& widget, bool backwards = false)
    {
        auto* at = ringedOtherThan (nullptr);

        for (int i = 0; i < mostTabs && at != &widget; ++i)
        {
            DeskWindows::keys ({ backwards ? "shift+Tab" : "Tab" });

            // The window draws the move a moment after the key; a ring this test does not
            // find (see ringShows) is given a second.
            if (at != nullptr)
                waitUntil (3000, [&] { return ! ringShows (*at); });

            juce::Component* next = nullptr;
            waitUntil (1000, [&] { return (next = ringedOtherThan (at)) != nullptr; });
            at = next;
        }

        return at == &widget;
    }

    /** What the screen shows, kept beside the test's home for a step that failed. */
    juce::String keepScreen (const juce::String& name) const
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        const auto file = home.getSiblingFile (home.getFileName() + "-" + name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (DeskWindows::grab (DeskWindows::screen()), out)
                   ? file.getFullPathName() : juce::String ("(no picture)");
    }

    ProgramLayout layout;
    juce::String window;
    OwnDisplay display { true, true };
    std::unique_ptr<AppProcess> app;
};
}

TEST_F (AcceptanceByKeyboard, AfterAStartTheKeysReachTheControlsAndSwitchAPreset)
{
    start ("<KELVANE stableMigrated=\"1\"><PRESETS current=\"0\"><PRESET name=\"Talk\"/><PRESET name=\"Sing\"/></PRESETS></KELVANE>");
    ASSERT_FALSE (HasFatalFailure());
    auto& main = layout.main();

    // No click: the dashboard's first control has the keys, and shows it.
    auto* first = main.firstControl();
    ASSERT_EQ (first, &main.inputDeviceBox);
    EXPECT_TRUE (waitUntil (uiTimeoutMs, [&] { return ringShows (*first); }))
        << "the first control shows the focus: " << keepScreen ("first-control");

    DeskWindows::keys ({ "Tab" });
    EXPECT_TRUE (waitUntil (uiTimeoutMs, [&] { return ringShows (main.outputDeviceBox) && ! ringShows (*first); }))
        << "Tab moves the focus, and the ring with it: " << keepScreen ("tab");

    // To the presets page's button in the sidebar, and Return on it.
    ASSERT_TRUE (tabTo (*main.navButtons[MainComponent::presetsPage])) << "Tab reaches the presets page's button: " << keepScreen ("navigation");
    DeskWindows::keys ({ "Return" });
    main.showPage (MainComponent::presetsPage);

    // The list comes after the sidebar and the quit button; the second preset, and Return.
    ASSERT_TRUE (tabTo (main.presetList)) << "Tab reaches the presets list: " << keepScreen ("list");
    DeskWindows::keys ({ "Down", "Down", "Return" });
    EXPECT_TRUE (waitUntil (uiTimeoutMs, []
    {
        const auto saved = juce::parseXML (settingsFile());
        const auto* list = saved != nullptr ? saved->getChildByName ("PRESETS") : nullptr;
        return list != nullptr && list->getIntAttribute ("current") == 1;
    })) << "Return on the row switches to it:\n" << settingsFile().loadFileAsString() << "\n" << keepScreen ("switch");

    // The button Return would press shows it has the focus.
    ASSERT_TRUE (tabTo (main.quitButton, true)) << "Shift+Tab goes back to the quit button: " << keepScreen ("quit");
    DeskWindows::keys ({ "Return" });
    EXPECT_EQ (app->waitForExit (30000), 0) << "Return on it ends the program";
}
