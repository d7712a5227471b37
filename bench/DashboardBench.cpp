// One tick of the main timer as the main thread lives it, with the dashboard showing in a
// window of the default size at the default scale: the timer step and the painting it causes, with three
// real effects in the chain and a voice moving the meters and the spectrum between ticks, as
// the audio thread would. The figure is the main thread's own CPU time per tick, averaged over
// every tick, so the heavier ticks on which the health figures, the status line and the trial
// labels update count as often as they come. The audio blocks that feed the voice are left out.

#include "EngineRig.h"

#include "settings/AppSettings.h"
#include "settings/UiScale.h"
#include "ui/MainComponent.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{
double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

/** A voice-like signal: harmonics of a gliding pitch, in syllables of about a fifth of a
    second, with a little breath noise, so that every block differs from the last.
*/
class Voice
{
public:
    void fill (std::vector<float>& block)
    {
        for (auto& sample : block)
        {
            const auto t = (double) n++ / bench::rate;
            const auto pitch = 150.0 + 40.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.7 * t);
            phase += 2.0 * juce::MathConstants<double>::pi * pitch / bench::rate;
            const auto syllable = std::pow (std::sin (juce::MathConstants<double>::pi * 4.7 * t), 2.0);

            double value = 0.0;

            for (int h = 1; h <= 8; ++h)
                value += std::sin ((double) h * phase) / (double) h;

            sample = (float) (0.15 * syllable * value) + 0.01f * (random.nextFloat() - 0.5f);
        }
    }

private:
    juce::int64 n = 0;
    double phase = 0.0;
    juce::Random random { 42 };
};
}

static void BM_MainTimerTick (benchmark::State& state)
{
    bench::EngineRig rig;

    if (! rig.addZam3())
    {
        state.SkipWithError ("zam-plugins not installed");
        return;
    }

    Voice voice;
    // The audio thread's share of one tick: 33 ms of 10 ms blocks.
    int tick = 0;
    const auto blocksPerTick = [&tick] { return (++tick % 3) == 0 ? 4 : 3; };
    const auto feed = [&] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            voice.fill (rig.input);
            rig.block();
        }
    };

    feed (40);

    // The scale a first start chooses for the display, as the program applies it.
    auto& desktop = juce::Desktop::getInstance();
    const auto scaleBefore = desktop.getGlobalScaleFactor();
    const auto scalePercent = UiScale::fitToPrimaryDisplay (AppSettings().uiScale);
    desktop.setGlobalScaleFactor ((float) scalePercent / 100.0f);

    MainComponent main (rig.engine);
    main.stopTimer();
    main.refreshChain();
    main.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    main.setVisible (true);
    main.showPage (0);
    main.fftSizeBox.setSelectedId (11, juce::sendNotificationSync);

    // The window is mapped, exposed and painted whole once, as at the start.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    auto* peer = main.getPeer();

    if (peer == nullptr || ! main.isShowing())
    {
        desktop.setGlobalScaleFactor (scaleBefore);
        state.SkipWithError ("the main component is not showing (no display?)");
        return;
    }

    // Painting that the window leaves for later would escape the figure: a see-through
    // component over everything counts the paints outside the measured part.
    struct LatePaints : public juce::Component
    {
        void paint (juce::Graphics&) override { count += measuring ? 0 : 1; }
        bool measuring = false;
        int count = 0;
    } latePaints;

    latePaints.setInterceptsMouseClicks (false, false);
    main.addAndMakeVisible (latePaints);
    latePaints.setBounds (main.getLocalBounds());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    latePaints.count = 0;

    auto* messages = juce::MessageManager::getInstance();
    constexpr double periodMs = 1000.0 / 30.0;
    double stepSeconds = 0.0, paintSeconds = 0.0;

    for (auto _ : state)
    {
        const auto periodStart = juce::Time::getMillisecondCounterHiRes();
        feed (blocksPerTick());

        latePaints.measuring = true;
        const auto start = threadSeconds();
        main.timerCallback();
        const auto stepped = threadSeconds();
        peer->performAnyPendingRepaintsNow();
        const auto painted = threadSeconds();
        latePaints.measuring = false;
        state.SetIterationTime (painted - start);
        stepSeconds += stepped - start;
        paintSeconds += painted - stepped;

        // The rest of the period goes to the message loop, which takes the display's word that
        // it has the picture: until then the window would not paint again.
        while (juce::Time::getMillisecondCounterHiRes() < periodStart + periodMs)
            messages->runDispatchLoopUntil (1);
    }

    // Where the time went: the timer step and the painting it asked for.
    state.counters["step_us"] = benchmark::Counter (stepSeconds * 1.0e6, benchmark::Counter::kAvgIterations);
    state.counters["paint_us"] = benchmark::Counter (paintSeconds * 1.0e6, benchmark::Counter::kAvgIterations);

    state.counters["late_paints"] = latePaints.count;
    main.removeChildComponent (&latePaints);
    main.removeFromDesktop();
    desktop.setGlobalScaleFactor (scaleBefore);
    state.counters["scale_percent"] = scalePercent;
}
BENCHMARK (BM_MainTimerTick)->Unit (benchmark::kMicrosecond)->UseManualTime()->Iterations (300);
