// One tick of the main timer with the dashboard showing: the meters, a 2048-point spectrum and
// the health step, with three real effects in the chain. The tick measured is every 30th, the
// heaviest, on which the health figures, the status line and the trial labels all update.

#include "EngineRig.h"

#include "ui/MainComponent.h"

#include <benchmark/benchmark.h>

static void BM_MainTimerTick (benchmark::State& state)
{
    bench::EngineRig rig;

    if (! rig.addZam3())
    {
        state.SkipWithError ("zam-plugins not installed");
        return;
    }

    // The ring and the meters hold the voice as the audio thread would leave them.
    for (int i = 0; i < 40; ++i)
        rig.block();

    MainComponent main (rig.engine);
    main.stopTimer();
    main.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    main.setVisible (true);
    main.showPage (0);
    main.fftSizeBox.setSelectedId (11, juce::sendNotificationSync);

    if (! main.isShowing())
    {
        state.SkipWithError ("the main component is not showing (no display?)");
        return;
    }

    for (auto _ : state)
    {
        main.tickCount = 29;
        main.timerCallback();
    }

    main.removeFromDesktop();
}
BENCHMARK (BM_MainTimerTick)->Unit (benchmark::kMicrosecond);
