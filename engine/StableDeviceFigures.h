#pragma once

/** What stable mode shows of its device at one moment, read through StableDeviceManager.

    The fill is the level the drift correction sees and holds: what the microphone has taken
    in by the current output block, less what was played, so it does not jump by an input block
    whenever the two sides' blocks pass each other. The target is the level the correction holds
    it at. A device without both halves, or no stable device at all, shows nothing running.
*/
struct StableDeviceFigures
{
    bool present = false;       // the device is a stable-mode device: the counts are its own
    bool running = false;       // a stable device with both halves is playing
    int underruns = 0;          // since it started: blocks the buffer could not cover, and refills
    int overflows = 0;          // since it started: input blocks without room, and excesses cut
    int innerXruns = 0;         // what its two inner devices count, each at least 0
    int fillSamples = 0;
    int targetSamples = 0;
    int inputBlockSamples = 0;  // the microphone's block: how far the level moves as the sides pass
    float driftPpm = 0.0f;      // the correction of the last corrected block: -500 ... +500
};
