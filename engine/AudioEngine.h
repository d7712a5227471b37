#pragma once

#include "engine/CrashedPlugins.h"
#include "engine/DriftReader.h"
#include "engine/MonitorDeviceManager.h"
#include "engine/PluginSlot.h"
#include "engine/ShadowPair.h"
#include "engine/StableDeviceManager.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

/** The orderings of the effect list: manufacturer, then name, both lower-cased and compared
    by code point.
*/
bool pluginSortLess (const juce::PluginDescription& a, const juce::PluginDescription& b);

/** The one audio engine of the program.

    The main device calls it once per block: it makes the microphone's first channel a stereo
    pair, applies the input gain, runs the chain of plug-ins, mutes or applies the output gain,
    meters, keeps the spectrum ring, feeds the monitor and measures its own load. It also owns
    the device managers, the plug-in format manager, the known plug-ins and the chain.

    Threads: everything but the three device callbacks and MonitorCallback runs on the message
    thread. The audio thread holds chainLock for the whole of a block; the message thread takes
    it only to exchange containers, so a plug-in is never created or destroyed under it.
*/
class AudioEngine : public juce::AudioIODeviceCallback
{
public:
    AudioEngine();
    ~AudioEngine() override;

    //==============================================================================
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                           int numInputChannels,
                                           float* const* outputChannelData,
                                           int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    //==============================================================================
    /** Runs the chain, or the cloned chain, in place on the buffer. Audio thread, lock held. */
    void processChain (juce::AudioBuffer<float>& buffer, int numSamples, bool useShadow,
                       bool meter, bool allOff, juce::MidiBuffer& midi);

    /** Writes one stereo block into the monitor FIFO; what does not fit is dropped. time: when
        the block runs (DriftReader::blockTime), which the monitor's drift correction reads.
    */
    void pushMonitor (const float* left, const float* right, int numSamples, double time);

    /** The whole path's latency: what the device reports for its input and its output (a
        stable device's input includes the wait in its buffer), plus every switched-on plug-in's.
    */
    double getLatencyMs() const;

    /** Starts the peak load afresh from the present load. Any thread; a block that ends at
        the same moment cannot undo it.
    */
    void resetCpuPeak() noexcept;

    /** Whether the main device has an input and an output open, so that the voice reaches the
        output; a device with one side only (after a failed switch) carries nothing.
    */
    bool carriesVoice() const;

    //==============================================================================
    /** Creates, sets up and prepares a slot without touching the chain; on failure returns
        an empty pointer and the reason in error.
    */
    std::shared_ptr<PluginSlot> createSlot (const juce::PluginDescription& desc,
                                            const juce::MemoryBlock* state,
                                            bool bypass,
                                            juce::String& error);

    /** Asks a plug-in for stereo in and stereo out where it can take it. */
    static void configureBuses (juce::AudioPluginInstance& instance);

    /** Publishes chain as the new chain; chain comes back holding the audio thread's previous
        one, which the caller lets go of after the call.
    */
    void setChain (std::vector<std::shared_ptr<PluginSlot>>& chain);

    /** Moves one slot so that it ends at index to; invalid indices are ignored. */
    void moveSlot (int from, int to);

    /** Replaces the chain with the SLOT children of parent; returns the names of the slots
        that could not be loaded. An entry whose plug-in is not known, is an instrument or does
        not load keeps its place as a slot without an instance, which saveChainToXml writes
        back as it was read; an entry without a "PLUGIN" or with an unreadable "state" is left
        out.
    */
    juce::StringArray loadChainFromXml (const juce::XmlElement& parent);

    /** Appends one SLOT child per slot of the chain. */
    void saveChainToXml (juce::XmlElement& parent) const;

    /** Appends the SLOT children that saveChainToXml would write right after loading the SLOT
        children of stored, as far as that can be told without loading any plug-in: each
        plug-in is taken to report back the state it was given. What the stored element says
        in other words (another attribute order, "true" for 1) comes out in the one form the
        chain is written in.
    */
    void renderStoredChain (const juce::XmlElement& stored, juce::XmlElement& parent) const;

    /** The names of the chain's effects whose plug-in failed since they were last named here
        (or switched on again): each failure is named once. Message thread.
    */
    juce::StringArray takeNewFailures();

    /** The text that tells the user which effects were switched off because they failed. */
    static juce::String describeSlotFailures (const juce::StringArray& failedEffects);

    /** What a slot without an instance says where its editor or settings would be. */
    static juce::String describeNotLoaded (const PluginSlot& slot);

    //==============================================================================
    /** Resolves a stored description against the known plug-ins, so that a chain or a preset
        can only load a module the scanner has seen. Returns false when it is not known.
    */
    bool resolveKnownPlugin (const juce::PluginDescription& stored, juce::PluginDescription& known) const;

    /** Reads a saved state in the chain XML's text form. Returns false for a text that a chain
        would not load: a byte count that is negative, not a number, or more than the text holds.
    */
    static bool readStateText (const juce::String& text, juce::MemoryBlock& state);

    //==============================================================================
    /** Stops recording and playback and starts a fresh take of up to ten seconds. */
    void startRecording();

    /** Ends a recording before the take is full; the take keeps what was recorded. */
    void stopRecording();

    /** True when there is a take recorded at the rate the device runs at now. */
    bool isTakeUsable() const;

    /** Clones every slot of the chain from its present state, unless force is false and the
        cloned chain already matches the chain. Returns the names of the effects that could
        not be cloned; then nothing is published, because a cloned chain without them would
        drop those effects from the live voice, and a loop that is playing is stopped.
        With reasons, each failed effect's error text is appended to it, in the same order.
    */
    juce::StringArray rebuildShadowChain (bool force, juce::StringArray* reasons = nullptr);

    /** Builds the cloned chain and starts the loop from the take's first sample. Returns the
        names of the effects that could not be cloned; the loop does not start then.
    */
    juce::StringArray startLoop();

    /** Lets the loop go: the live voice returns to the main chain after the tail. */
    void stopLoop();

    /** The text that tells the user which effects kept the loop from starting. */
    static juce::String describeCloneFailures (const juce::StringArray& failedEffects);

    /** Copies every parameter of the chain into its clone where it differs. Main timer. */
    void mirrorShadowParameters();

    /** Lets go of the cloned chain once no loop plays and the tail is over. Main timer. */
    void releaseShadowChain();

    /** The loop block of the trial state: the take through the main chain, for the monitor.
        Audio thread, lock held.
    */
    void processPlaybackBlock (int numSamples, int spectrumSourceOfBlock, bool allOff);

    /** Lists the outputs of the shared "Windows Audio" type that can serve as the monitor. */
    juce::StringArray getMonitorOutputNames();

    /** Asks the monitor's reader to empty the monitor FIFO before its next block. Only the
        reader may move the FIFO's read position, so other threads never empty it themselves.
    */
    void requestMonitorFifoReset() noexcept;

    /** Copies the count newest samples of a spectrum ring, oldest first, into dest; count is
        at most spectrumSize. Never blocks the thread that writes the ring.
    */
    static void readSpectrumRing (const std::atomic<float>* ring, int writePos, float* dest, int count) noexcept;

    juce::Array<juce::PluginDescription> getVst3Effects() const;
    juce::FileSearchPath getDefaultVst3Paths() const;

    //==============================================================================
    /** The monitor device's callback: pulls the monitor FIFO with drift correction. */
    class MonitorCallback : public juce::AudioIODeviceCallback
    {
    public:
        explicit MonitorCallback (AudioEngine& engine);
        ~MonitorCallback() override;

        void audioDeviceIOCallbackWithContext (const float* const* inputChannelData,
                                               int numInputChannels,
                                               float* const* outputChannelData,
                                               int numOutputChannels,
                                               int numSamples,
                                               const juce::AudioIODeviceCallbackContext& context) override;
        void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
        void audioDeviceStopped() override;

        /** Empties the monitor FIFO from the reading side and primes afresh. Only this
            callback's thread, or its start while it gets no blocks, may call it.
        */
        void emptyFifo() noexcept;

        AudioEngine* owner;
        DriftReader reader;
        double ratio = 1.0;   // the last corrected block's, for a look from outside

    private:
        JUCE_DECLARE_NON_COPYABLE (MonitorCallback)
    };

    //==============================================================================
    static constexpr int spectrumSize = 8192;
    static constexpr int monitorFifoSize = 32768;
    static constexpr int maxWorkChannels = 8;

    StableDeviceManager deviceManager;
    MonitorDeviceManager monitorDeviceManager;
    juce::AudioPluginFormatManager formatManager;
    juce::KnownPluginList knownPlugins;
    /** What the known list's blacklisted files were like when they crashed a scan. */
    CrashedPlugins crashedPlugins;
    juce::FileSearchPath scanPath;

    std::atomic<float> inputGainDb { 0.0f };
    std::atomic<float> outputGainDb { 0.0f };
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> outputLevelLeft { 0.0f };
    std::atomic<float> outputLevelRight { 0.0f };
    std::atomic<bool> bypassAll { false };
    std::atomic<bool> mute { false };
    std::atomic<bool> monitorOn { false };
    std::atomic<int> spectrumSource { 0 };
    // Read by the monitor thread and the interface while only device start writes them.
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<int> blockSize { 256 };
    std::atomic<bool> recording { false };
    std::atomic<bool> playing { false };
    std::atomic<bool> playDry { false };
    std::atomic<float> cpuLoad { 0.0f };
    std::atomic<float> cpuPeak { 0.0f };
    std::atomic<int> overrunCount { 0 };
    std::atomic<int> deviceStartCount { 0 };
    std::atomic<int> playbackPhase { 0 };
    juce::SpinLock chainLock;

    std::vector<std::shared_ptr<PluginSlot>> slots;
    std::vector<std::shared_ptr<PluginSlot>> activeSlots;

    juce::AudioBuffer<float> workBuffer { maxWorkChannels, 4096 };
    juce::MidiBuffer workMidi;
    // The audio thread writes the ring while the interface reads it, without waiting for each
    // other: every sample is an atomic of its own (relaxed, so a plain move on x86), and the
    // write position is published after the samples it covers. A reader may see a frame that
    // mixes two blocks, never a torn sample.
    std::atomic<float> spectrumRing[spectrumSize] {};
    std::atomic<int> spectrumWritePos { 0 };

    juce::AudioBuffer<float> takeBuffer { 1, 1 };
    double takeSampleRate = 0.0;
    std::atomic<int> takeWritePos { 0 };
    std::atomic<int> takeLength { 0 };
    std::atomic<bool> restartPlayback { false };
    int playPos = 0;

    std::vector<ShadowPair> shadowPairs;
    std::vector<ShadowPair> activeShadowPairs;

    juce::AudioBuffer<float> playbackBuffer { maxWorkChannels, 4096 };
    juce::AudioBuffer<float> crossfadeBuffer { maxWorkChannels, 4096 };
    int phaseCounter = 0;
    juce::MidiBuffer auxMidi;

    juce::AbstractFifo monitorFifo { monitorFifoSize };
    juce::AudioBuffer<float> monitorFifoBuffer;
    std::atomic<bool> monitorFifoResetPending { false };
    DriftReader::WriterClock monitorClock;

    MonitorCallback monitorCallback { *this };

private:
    void writeSpectrum (const float* data, int numSamples) noexcept;

    // The trial's share of the block (recording, the playback states) and of device start.
    void recordTake (const float* input, int numSamples);
    int beginTrialBlock();
    void processTrialState (int state, int numSamples, bool allOff);
    void endTrialBlock (int state, int numSamples);
    void resetTrialOnDeviceStart (double newRate);
    int fadeLength() const noexcept;
    bool shadowChainMatchesChain() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioEngine)
};
