#pragma once

#include "platform/SimulatedAudio.h"

#include <atomic>

class SimulatedDevice;
class SharedAudioDeviceType;

/** What the simulated devices share: the per-device controls, the cable's loop, the device
    types to tell about list changes and the virtual clock. One instance per process.
*/
class SimulatedAudioState
{
public:
    static SimulatedAudioState& get();

    enum Endpoint { microphone, cableInput, cableOutput, headphones, numEndpoints };

    /** Index of a simulated device name, or -1. */
    static int indexOf (const juce::String& deviceName);
    static const juce::String& nameOf (int endpoint);
    static bool isInput (int endpoint);
    static int numChannels (int endpoint);

    /** Wakes of the device's thread that come late: each wake is late with that chance, by
        up to maxSeconds, drawn from a generator seeded with seed when the device starts.
    */
    struct LateWakes
    {
        double maxSeconds = 0.0;
        double chancePerWake = 0.0;
        juce::int64 seed = 0;
    };

    struct Settings
    {
        // Read by the device's own thread.
        std::atomic<double> ppm { 0.0 };
        std::atomic<int> nullMask { 0 };
        std::atomic<int> pendingBursts { 0 };
        std::atomic<double> pendingStall { 0.0 };
        std::atomic<bool> available { true };

        // Read when a device opens or starts, under settingsLock.
        juce::String openFailure;
        int failingBufferSize = 0;       // 0: the failure holds at every size
        double failingSampleRate = 0.0;  // 0: at every rate
        std::vector<int> blockPattern;
        juce::Array<int> bufferSizes;
        juce::Array<double> sampleRates;
        SimulatedAudio::OutputTap tap;
        LateWakes lateWakes;
        double backlogSeconds = 0.0;     // handed over at once, backlogAfterSeconds after start
        double backlogAfterSeconds = 0.0;
        double slowStartSeconds = 0.0;   // at slowStartPace times the rate, after start
        double slowStartPace = 1.0;
        double wanderSeconds = 0.0;      // blocks up to that late, over a period, then on time
        double wanderPeriodSeconds = 1.0;
    };

    void reset();

    Settings settings[numEndpoints];
    juce::CriticalSection settingsLock;

    std::atomic<bool> forced { false };
    std::atomic<double> sineHz { 0.0 };
    std::atomic<int> clickPeriod { 0 };

    // The cable: what its render side plays, its capture side records.
    static constexpr int cableSize = 1 << 16;
    juce::AbstractFifo cableFifo { cableSize };
    juce::AudioBuffer<float> cableBuffer { 2, cableSize };

    juce::Array<SharedAudioDeviceType*> listeningTypes;

    //==============================================================================
    void addRunningDevice (SimulatedDevice* device);
    void removeRunningDevice (SimulatedDevice* device);
    void advance (double seconds);

    std::atomic<bool> virtualClock { false };
    std::atomic<double> virtualTime { 0.0 };

private:
    SimulatedAudioState();

    juce::CriticalSection clockLock;
    juce::Array<SimulatedDevice*> runningDevices;
};
