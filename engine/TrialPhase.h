#pragma once

/** The phases of a trial take's looped playback, as the engine's playbackPhase holds them. */
namespace TrialPhase
{
enum : int
{
    idle = 0,     ///< the live voice through the main chain
    warmUp,       ///< the clones run unheard on a copy of the live voice
    fadeToClones, ///< the output fades from the main chain to the clones
    trial,        ///< the output carries the live voice through the clones; the main chain plays
                  ///< the looped take for the monitor
    tail,         ///< the main chain is fed silence unheard until its tails have died away
    fadeBack      ///< the output fades from the clones to the main chain
};
}
