// What a tick of the main timer paints on the dashboard: only what changed, and never the
// cards and the window behind the meters and the spectrum; and a page shown again shows what
// changed while it was hidden.

#include "MainComponentRig.h"

#include "look/Alerts.h"
#include "look/Palette.h"
#include "support/TestSupport.h"

#include <cmath>

using ui_testing::MainComponentRig;
using ui_testing::colourDistance;
using ui_testing::paintComponent;

namespace
{
/** A see-through component that notes the area of every paint it takes part in. */
struct PaintProbe : public juce::Component
{
    PaintProbe() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override { painted = painted.getUnion (g.getClipBounds().translated (getX(), getY())); }

    juce::Rectangle<int> painted;
};

/** The main component in a window of its own with the dashboard showing, a probe over all of
    it and one behind the dashboard's widgets, just above the page's own picture; at the
    interface scale of the test's parameter, in percent (the fixture's own tests: 100).
*/
struct DashboardRepaints : public MainComponentRig
{
    explicit DashboardRepaints (int scalePercent = 100)
    {
        juce::Desktop::getInstance().setGlobalScaleFactor ((float) scalePercent / 100.0f);
        main->addToDesktop (0);
        main->setVisible (true);
        main->showPage (MainComponent::dashboardPage);
        main->addAndMakeVisible (front);
        front.setBounds (main->getLocalBounds());
        main->pages[MainComponent::dashboardPage].addAndMakeVisible (behind);
        behind.toBack();
        behind.setBounds (main->pages[MainComponent::dashboardPage].getLocalBounds());

        // The window's first picture is whole; what the display asks for later is not a tick's.
        EXPECT_TRUE (testing_support::pumpUntil (5000, [this] { return front.painted.contains (main->getLocalBounds()); }));
        waitUntilQuiet();
    }

    ~DashboardRepaints() override
    {
        main->removeFromDesktop();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }

    /** Ticks once and lets the window paint; what the front probe saw, in the main component.
        What the display asked for before the tick (a late expose on a busy machine) is let
        through first, so that only the tick's own painting is counted.
    */
    juce::Rectangle<int> paintedByTick()
    {
        waitUntilQuiet();
        front.painted = behind.painted = {};
        tick();
        testing_support::pumpMessages (60);
        return front.painted;
    }

    /** Lets the window paint until it has painted nothing for twice 50 ms in a row, or for two
        seconds at most.
    */
    void waitUntilQuiet()
    {
        for (int quiet = 0, waited = 0; quiet < 2 && waited < 2000; waited += 50)
        {
            front.painted = behind.painted = {};
            testing_support::pumpMessages (50);
            quiet = front.painted.isEmpty() ? quiet + 1 : 0;
        }
    }

    juce::Rectangle<int> inMain (const juce::Component& c, juce::Rectangle<int> area) const
    {
        return main->getLocalArea (&c, area);
    }

    void speak (double hz)
    {
        for (int i = 0; i < AudioEngine::spectrumSize; ++i)
            engine.spectrumRing[i] = hz > 0.0 ? (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 48000.0)) : 0.0f;
    }

    PaintProbe front, behind;
};

/** At the interface's scales, the fractional ones among them: there a widget's edge pixels are
    shared with the card behind it.
*/
struct DashboardRepaintsAtScale : public DashboardRepaints, public testing::WithParamInterface<int>
{
    DashboardRepaintsAtScale() : DashboardRepaints (GetParam()) {}
};
}

TEST_P (DashboardRepaintsAtScale, ATickPaintsOnlyWhatChangedAndNeverThePageBehindIt)
{
    ASSERT_TRUE (main->isShowing());
    engine.sampleRate = 48000.0;
    speak (0.0);
    tick (60);
    ASSERT_TRUE (testing_support::pumpPostedMessages());

    // Silence that has settled: the meters, the curve, the chip and the status stay as drawn.
    EXPECT_TRUE (paintedByTick().isEmpty());

    struct Case { const char* what; std::function<void()> change; std::function<juce::Rectangle<int>()> within; };
    const Case cases[] {
        { "the input level", [this] { engine.inputLevel = 0.5f; },
          [this] { return inMain (main->inputMeter, main->inputMeter.getBarsArea()); } },
        { "the input level falling to silence", [this] { engine.inputLevel = 0.0f; },
          [this] { return inMain (main->inputMeter, main->inputMeter.getBarsArea()); } },
        { "the right output level", [this] { engine.outputLevelRight = 0.25f; },
          [this] { return inMain (main->outputMeter, main->outputMeter.getBarsArea()); } },
        { "a tone in the spectrum", [this] { speak (1000.0); },
          [this] { return inMain (main->spectrum, main->spectrum.getPlotArea().getSmallestIntegerContainer().expanded (2)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change();
        const auto painted = paintedByTick();
        EXPECT_FALSE (painted.isEmpty());
        // At a fractional scale the window's pixels reach past the logical area's edges.
        const auto within = c.within().expanded (GetParam() % 100 == 0 ? 0 : 1);
        EXPECT_TRUE (within.contains (painted)) << painted.toString() << " in " << within.toString();
        EXPECT_TRUE (behind.painted.isEmpty()) << behind.painted.toString();
    }

    // A steady tone and steady levels settle too, the marker having fallen to the level.
    tick (90);
    ASSERT_TRUE (testing_support::pumpPostedMessages());
    EXPECT_TRUE (paintedByTick().isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Scales, DashboardRepaintsAtScale, testing::Values (100, 115, 130));

TEST_F (DashboardRepaints, ADashboardShownAgainShowsWhatChangedWhileItWasHidden)
{
    engine.sampleRate = 48000.0;
    speak (0.0);
    tick (60);

    main->showPage (MainComponent::chainPage);
    engine.inputLevel = 1.0f;
    speak (1000.0);
    tick (5);
    main->showPage (MainComponent::dashboardPage);
    tick();

    EXPECT_EQ (main->inputMeter.levels[0], 1.0f);
    const auto meter = paintComponent (main->inputMeter, Palette::card);
    const auto bars = main->inputMeter.getBarsArea();
    // The top segment is lit.
    EXPECT_LT (colourDistance (meter.getPixelAt (bars.getCentreX(), bars.getY() + 8), Palette::danger), 8);

    const auto& levels = main->spectrum.levels;
    const auto peak = (size_t) std::distance (levels.begin(), std::max_element (levels.begin(), levels.end()));
    EXPECT_NEAR ((double) peak * 48000.0 / main->spectrum.getFftSize(), 1000.0, 30.0);
    EXPECT_GT (levels[peak], -60.0f);
}

TEST_F (DashboardRepaints, TheSpectrumKeepsMovingWhileAMessageBoxIsUp)
{
    // A message box is modal and takes the keyboard focus from the main window; the timer goes
    // on feeding the spectrum and its window goes on painting it.
    engine.sampleRate = 48000.0;
    speak (0.0);
    tick (60);

    showNotice ("Orlenza");
    ASSERT_TRUE (testing_support::pumpUntil (5000, [] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));

    speak (1000.0);
    const auto painted = paintedByTick();
    tick (5);

    EXPECT_TRUE (painted.intersects (inMain (main->spectrum, main->spectrum.getLocalBounds())));
    const auto& levels = main->spectrum.levels;
    const auto peak = (size_t) std::distance (levels.begin(), std::max_element (levels.begin(), levels.end()));
    EXPECT_NEAR ((double) peak * 48000.0 / main->spectrum.getFftSize(), 1000.0, 30.0);
    EXPECT_GT (levels[peak], -60.0f);
}
