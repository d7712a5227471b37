// The main timer's question whether its window can be seen: the same answer as the framework's,
// with the window system asked only now and then, and at once when the window comes back.

#include "ui/ShowingCheck.h"

#include "app/AppTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A window on the desktop with a component inside it, and a window system whose answer to
    "minimised?" the test sets and whose questions it counts.
*/
struct ShowingRig
{
    ShowingRig()
    {
        // The display's window class is the application's name.
        app_testing::behaveAsStandaloneApplication();
        window.setBounds (100, 100, 300, 200);
        window.addAndMakeVisible (inner);
        inner.setBounds (10, 10, 100, 100);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~ShowingRig() { window.removeFromDesktop(); }

    ShowingCheck::MinimisedQuestion question()
    {
        return [this] (juce::ComponentPeer&) { ++questions; return minimised; };
    }

    /** Ticks until the check says the component is not showing; a large number if never. */
    static int ticksUntilHidden (ShowingCheck& check)
    {
        int ticks = 0;

        while (check.isShowing() && ticks < 10 * ShowingCheck::ticksBetweenQuestions)
            ++ticks;

        return ticks;
    }

    juce::Component window, inner;
    bool minimised = false;
    int questions = 0;
};
}

TEST (ShowingCheck, AnswersAsTheFrameworkDoes)
{
    struct Case { const char* what; std::function<void (ShowingRig&)> change; bool showing; };
    const Case cases[] {
        { "a component in a visible window", [] (ShowingRig&) {}, true },
        { "a hidden component", [] (ShowingRig& r) { r.inner.setVisible (false); }, false },
        { "a hidden window", [] (ShowingRig& r) { r.window.setVisible (false); }, false },
        { "a window off the desktop", [] (ShowingRig& r) { r.window.removeFromDesktop(); }, false },
        { "a component taken out of its window", [] (ShowingRig& r) { r.window.removeChildComponent (&r.inner); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ShowingRig rig;
        ShowingCheck check (rig.inner);
        c.change (rig);
        EXPECT_EQ (check.isShowing(), c.showing);
        EXPECT_EQ (rig.inner.isShowing(), c.showing);
    }
}

TEST (ShowingCheck, AMinimisedWindowIsNoticedWithinItsTicksAndARestoredOneAtOnce)
{
    ShowingRig rig;
    ShowingCheck check (rig.inner, rig.question());

    for (int tick = 0; tick < 3 * ShowingCheck::ticksBetweenQuestions; ++tick)
        ASSERT_TRUE (check.isShowing());

    EXPECT_LE (rig.questions, 3) << "the window system is asked once every few ticks";

    rig.minimised = true;
    EXPECT_LT (ShowingRig::ticksUntilHidden (check), ShowingCheck::ticksBetweenQuestions) << "a minimised window is noticed";

    // Restored, the window comes to the front: the next tick asks again.
    rig.minimised = false;
    rig.window.toFront (false);
    EXPECT_TRUE (check.isShowing());
}

TEST (ShowingCheck, AWindowShownAgainOrAnotherWindowIsAskedAtOnce)
{
    ShowingRig rig;
    ShowingCheck check (rig.inner, rig.question());
    ASSERT_TRUE (check.isShowing());

    rig.minimised = true;
    rig.window.setVisible (false);
    EXPECT_FALSE (check.isShowing());
    rig.window.setVisible (true);
    EXPECT_FALSE (check.isShowing()) << "shown again, but still minimised";

    // Moved into another window, it follows that window's coming to the front.
    juce::Component other;
    other.setBounds (500, 100, 300, 200);
    other.addToDesktop (0);
    other.setVisible (true);
    other.addAndMakeVisible (rig.inner);
    rig.minimised = false;
    EXPECT_TRUE (check.isShowing());

    rig.minimised = true;
    ASSERT_LT (ShowingRig::ticksUntilHidden (check), ShowingCheck::ticksBetweenQuestions);
    rig.minimised = false;
    other.toFront (false);
    EXPECT_TRUE (check.isShowing());
    other.removeFromDesktop();
}
