// The part of the screen that windows may use, on a laptop's screen with a panel along its
// bottom, at every interface scale.

#include "OwnDisplay.h"
#include "AppTestSupport.h"

#include "platform/PlatformUserArea.h"

#include <gtest/gtest.h>

TEST (UserArea, ThePanelIsLeftOutAtEveryInterfaceScale)
{
    OwnDisplay display (true, true, { 1366, 768 }, 40);
    ASSERT_TRUE (display.isReady()) << "Xvfb, openbox and trayer (scripts/deps)";
    app_testing::behaveAsStandaloneApplication();
    // The framework lets go of the display before it ends.
    struct FrameworkEndsFirst { ~FrameworkEndsFirst() { juce::shutdownJuce_GUI(); } } frameworkEndsFirst;
    auto& desktop = juce::Desktop::getInstance();

    // The desktop's units at a scale: the screen's 1366 x 728 free pixels, in whole units.
    struct Case { float scale; juce::Rectangle<int> free; };
    const Case cases[] {
        { 1.0f, { 0, 0, 1366, 728 } },
        { 1.15f, { 0, 0, 1187, 633 } },
        { 1.3f, { 0, 0, 1050, 560 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        desktop.setGlobalScaleFactor (c.scale);
        const auto* primary = desktop.getDisplays().getPrimaryDisplay();
        ASSERT_NE (primary, nullptr);
        const auto free = PlatformUserArea::of (*primary);
        EXPECT_EQ (free, c.free) << free.toString();
    }

    desktop.setGlobalScaleFactor (1.0f);
}
