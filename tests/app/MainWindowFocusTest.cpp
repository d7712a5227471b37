// The keyboard after the main window shows, however it is shown, with a window manager and
// without one: a control has the focus and Tab goes on from it.

#include "OwnDisplay.h"
#include "RunningApp.h"

#include "ui/ScanTestSupport.h"

using namespace app_testing;
using ui_testing::describeFocus;
using ui_testing::pumpUntil;

namespace
{
/** Waits until the control with the keyboard focus is the main window's first control. */
bool firstControlGetsTheFocus (MainComponent& main)
{
    return pumpUntil (10000, [&main]
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr && focused == main.firstControl();
    });
}

class MainWindowFocus : public ::testing::TestWithParam<bool> {};
}

TEST_P (MainWindowFocus, TheFirstControlOfThePageShowingHasTheKeysHoweverTheWindowIsShown)
{
    ASSERT_TRUE (useOwnDisplay (GetParam())) << "Xvfb and openbox (scripts/deps)";

    struct Case
    {
        const char* how;
        const char* commandLine;
        /** What the user does once the program is up, until the window shows. */
        std::function<void (RunningApp&)> show;
        /** The page that is to show then. */
        int page;
    };

    const std::vector<Case> cases {
        { "a start", "", [] (RunningApp&) {}, MainComponent::dashboardPage },
        // From the tray, the mini window or a second start, which all bring the window forward.
        { "a start at logon, shown later", "--autostart", [] (RunningApp& r) { r.app.showMainWindow(); }, MainComponent::dashboardPage },
        { "closed on the presets page and shown again", "", [] (RunningApp& r)
          {
              ASSERT_TRUE (firstControlGetsTheFocus (r.main())) << describeFocus();
              r.main().showPage (MainComponent::presetsPage);
              r.app.mainWindow->closeButtonPressed();
              // The hidden window lets go of its native window; shown, it makes a new one.
              ASSERT_TRUE (pumpUntil (5000, [&] { return ! r.app.mainWindow->isOnDesktop(); }));
              r.app.showMainWindow();
          }, MainComponent::presetsPage },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        RunningApp running ("miniOnClose=\"0\"", c.commandLine);
        c.show (running);
        ASSERT_FALSE (testing::Test::HasFatalFailure());
        ASSERT_TRUE (running.mainShown());

        auto& main = running.main();
        EXPECT_EQ (main.currentPage, c.page);
        ASSERT_TRUE (firstControlGetsTheFocus (main)) << "the focus is on " << describeFocus();
        EXPECT_TRUE (main.pages[c.page].isParentOf (main.firstControl()));

        // Tab goes on to the next control.
        auto* first = juce::Component::getCurrentlyFocusedComponent();
        EXPECT_TRUE (ui_testing::pressKey (*running.app.mainWindow, juce::KeyPress (juce::KeyPress::tabKey)));
        auto* next = juce::Component::getCurrentlyFocusedComponent();
        EXPECT_NE (next, first);
        EXPECT_TRUE (next != nullptr && running.app.mainWindow->isParentOf (next)) << describeFocus();
    }
}

INSTANTIATE_TEST_SUITE_P (Desktops, MainWindowFocus, ::testing::Bool(),
                          [] (const ::testing::TestParamInfo<bool>& info)
                          {
                              return info.param ? std::string ("UnderAWindowManager") : std::string ("WithoutAWindowManager");
                          });
