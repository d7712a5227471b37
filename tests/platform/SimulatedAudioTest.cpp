/*
 * Tests the simulated devices that the shared "Windows Audio" types offer: their listing and
 * defaults, opening and failures, clock drift, the cable that loops playback into capture,
 * injected faults, settings read from the environment, and recording of what outputs play.
 * SimulatedRig resets the simulation, turns on the virtual clock and scans a shared type. Its
 * openDevice creates and opens a device and keeps the open error in lastError. Counter is the
 * callback that records block counts, sizes, virtual and host times and the input peak, and fills
 * its outputs with a constant. Under the virtual clock, time moves only through
 * SimulatedAudio::advance, so each test starts a device, advances, then reads its Counter.
 */
#include "engine/StableFakes.h"
#include "platform/PlatformAudio.h"
#include "platform/RenamedAudioDevice.h"
#include "platform/SimulatedAudio.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
/** Counts blocks and samples and keeps the first input channel of the last block. */
struct Counter : juce::AudioIODeviceCallback
{
    // Records what each block brought, then fills every non-null output channel with outputValue,
    // so whatever reads those outputs (the cable's capture side, a recording) sees that one
    // constant.
    void audioDeviceIOCallbackWithContext (const float* const* ins, int numIns, float* const* outs, int numOuts,
                                           int n, const juce::AudioIODeviceCallbackContext& context) override
    {
        ++blocks;
        samples += n;
        sizes.add (n);
        // times holds the virtual time at which each block arrived. hostTimes holds the context's
        // host time in seconds, or -1 when the device gives none, so the two can be compared block
        // by block.
        times.add (SimulatedAudio::getVirtualTime());
        hostTimes.add (context.hostTimeNs != nullptr ? (double) *context.hostTimeNs * 1.0e-9 : -1.0);
        // Counts blocks whose first input or output pointer is null; the null-channel fault
        // expects one per block.
        nullInputs += numIns > 0 && ins[0] == nullptr ? 1 : 0;
        nullOutputs += numOuts > 0 && outs[0] == nullptr ? 1 : 0;

        // peak looks only at input channel 0, and only when its pointer is present.
        if (numIns > 0 && ins[0] != nullptr)
            for (int i = 0; i < n; ++i)
                peak = juce::jmax (peak, std::abs (ins[0][i]));

        for (int ch = 0; ch < numOuts; ++ch)
            if (outs[ch] != nullptr)
                juce::FloatVectorOperations::fill (outs[ch], outputValue, n);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override { ++starts; }
    void audioDeviceStopped() override { ++stops; }

    int blocks = 0, starts = 0, stops = 0, nullInputs = 0, nullOutputs = 0;
    juce::int64 samples = 0;
    // outputValue defaults to 0.5; tests that check what an output carries set their own value.
    float peak = 0.0f, outputValue = 0.5f;
    juce::Array<int> sizes;
    juce::Array<double> times, hostTimes;

    /** How late each block came after its last sample had passed, at 48000 Hz. */
    double latestSeconds() const
    {
        // delivered is the running sample total, so block i's last sample was due at delivered /
        // 48000 seconds, and its lateness is its arrival time minus that. Example: a first block
        // of 480 samples arriving at 0.015 s is 0.015 - 0.01 = 0.005 s late. The rate is fixed,
        // which matches openDevice's default.
        juce::int64 delivered = 0;
        double latest = 0.0;

        for (int i = 0; i < blocks; ++i)
        {
            delivered += sizes[i];
            latest = juce::jmax (latest, times[i] - (double) delivered / 48000.0);
        }

        return latest;
    }
};

struct SimulatedRig
{
    // useSimulatedAudio comes before the type is created and scanned, and the virtual clock is on
    // before any device starts, so every device made from this rig runs on virtual time.
    SimulatedRig()
    {
        testing_support::useSimulatedAudio();
        SimulatedAudio::setVirtualClock (true);
        type = PlatformAudio::createWasapiType (juce::WASAPIDeviceMode::shared);
        type->scanForDevices();
    }

    // Resets the shared simulation so that faults, offsets and the clock do not reach the next
    // rig.
    ~SimulatedRig() { SimulatedAudio::reset(); }

    std::unique_ptr<juce::AudioIODevice> openDevice (const juce::String& output, const juce::String& input,
                                                     int blockSize = 480, double rate = 48000.0)
    {
        std::unique_ptr<juce::AudioIODevice> device (type->createDevice (output, input));
        // Set before creation, so a null device leaves "not created" here; otherwise open's
        // result, empty on success, replaces it.
        lastError = "not created";

        if (device != nullptr)
        {
            // Asks for two input and two output channels even for a one-sided device.
            juce::BigInteger ins, outs;
            ins.setRange (0, 2, true);
            outs.setRange (0, 2, true);
            lastError = device->open (ins, outs, rate, blockSize);
        }

        return device;
    }

    std::unique_ptr<juce::AudioIODeviceType> type;
    juce::String lastError;
};
}

TEST (SimulatedAudio, SharedTypesListTheSimulatedDevicesApart)
{
    SimulatedRig rig;
    ASSERT_NE (rig.type, nullptr);
    EXPECT_EQ (rig.type->getTypeName(), "Windows Audio");
    EXPECT_TRUE (rig.type->hasSeparateInputsAndOutputs());

    // The simulated devices come after whatever the machine has, and are the defaults.
    const auto inputs = rig.type->getDeviceNames (true);
    const auto outputs = rig.type->getDeviceNames (false);
    // Real entries are whatever precedes the two simulated ones; the ASSERT_GE lines stop the test
    // if the list holds fewer than two.
    const auto realInputs = inputs.size() - 2, realOutputs = outputs.size() - 2;
    ASSERT_GE (realInputs, 0);
    ASSERT_GE (realOutputs, 0);
    EXPECT_EQ (inputs.indexOf (SimulatedAudio::microphoneName), realInputs) << testing::PrintToString (inputs);
    EXPECT_EQ (inputs.indexOf (SimulatedAudio::cableOutputName), realInputs + 1);
    EXPECT_EQ (outputs.indexOf (SimulatedAudio::cableInputName), realOutputs) << testing::PrintToString (outputs);
    EXPECT_EQ (outputs.indexOf (SimulatedAudio::headphonesName), realOutputs + 1);
    EXPECT_EQ (rig.type->getDefaultDeviceIndex (true), realInputs);
    EXPECT_EQ (rig.type->getDefaultDeviceIndex (false), realOutputs);

    EXPECT_EQ (PlatformAudio::createWasapiType (juce::WASAPIDeviceMode::sharedLowLatency)->getTypeName(),
               "Windows Audio (Low Latency Mode)");
    // Exclusive mode gives no type at all, unlike the two shared modes.
    EXPECT_EQ (PlatformAudio::createWasapiType (juce::WASAPIDeviceMode::exclusive), nullptr);

    // createDevice takes the output name first and the input name second: the microphone as an
    // output, the headphones as an input, or no name at all each yield null.
    EXPECT_EQ (rig.type->createDevice (SimulatedAudio::microphoneName, {}), nullptr);
    EXPECT_EQ (rig.type->createDevice ({}, SimulatedAudio::headphonesName), nullptr);
    EXPECT_EQ (rig.type->createDevice ({}, {}), nullptr);

    std::unique_ptr<juce::AudioIODevice> mic (rig.type->createDevice ({}, SimulatedAudio::microphoneName));
    ASSERT_NE (mic, nullptr);
    EXPECT_EQ (rig.type->getIndexOfDevice (mic.get(), true), realInputs);
    EXPECT_EQ (rig.type->getIndexOfDevice (mic.get(), false), -1);
    // The rates and the range of buffer sizes that the simulated devices report.
    EXPECT_EQ (mic->getAvailableSampleRates(), juce::Array<double> ({ 44100.0, 48000.0, 96000.0 }));
    EXPECT_EQ (mic->getAvailableBufferSizes().getFirst(), 128);
    EXPECT_EQ (mic->getAvailableBufferSizes().getLast(), 2048);
}

TEST (SimulatedAudio, ManagerOffersTheSharedTypesAfterItsDefaults)
{
    testing_support::useSimulatedAudio();
    juce::AudioDeviceManager manager;
    PlatformAudio::appendSharedTypes (manager);
    // Called twice. If the second call added copies, indexOf would find the first copy at size - 4
    // and the checks below would fail.
    PlatformAudio::appendSharedTypes (manager);

    juce::StringArray names;

    for (auto* t : manager.getAvailableDeviceTypes())
        names.add (t->getTypeName());

   #if ! JUCE_WINDOWS
    // On other platforms the framework's own default type, ALSA, stays first.
    EXPECT_EQ (names.indexOf ("ALSA"), 0);
   #endif
    EXPECT_EQ (names.indexOf (PlatformAudio::sharedTypeName), names.size() - 2);
    EXPECT_EQ (names.indexOf (PlatformAudio::lowLatencyTypeName), names.size() - 1);

    SimulatedAudio::setVirtualClock (true);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = SimulatedAudio::headphonesName;
    manager.setCurrentAudioDeviceType (PlatformAudio::sharedTypeName, true);
    // Zero inputs and two outputs; an empty string means the headphones opened under the shared
    // type.
    EXPECT_EQ (manager.initialise (0, 2, nullptr, false, {}, &setup), "");
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (manager.getCurrentAudioDevice()->getName(), SimulatedAudio::headphonesName);
    manager.closeAudioDevice();
    SimulatedAudio::reset();
}

TEST (SimulatedAudio, ClockOffsetSetsTheDeliveredRate)
{
    for (auto ppm : { -450.0, 0.0, 1000.0 })
    {
        SimulatedRig rig;
        SimulatedAudio::setClockOffsetPpm (SimulatedAudio::headphonesName, ppm);
        auto device = rig.openDevice (SimulatedAudio::headphonesName, {});
        ASSERT_NE (device, nullptr);
        ASSERT_EQ (rig.lastError, "");
        Counter counter;
        device->start (&counter);
        SimulatedAudio::advance (100.0);
        device->stop();

        // Expected samples are 100 s × 48000 × (1 + ppm × 1e-6): 1000 ppm gives 4,804,800 and -450
        // ppm gives 4,778,400, within one 480-sample block.
        EXPECT_NEAR ((double) counter.samples, 100.0 * 48000.0 * (1.0 + ppm * 1.0e-6), 480.0) << ppm;
        EXPECT_EQ (counter.starts, 1);
        EXPECT_EQ (counter.stops, 1);
    }
}

TEST (SimulatedAudio, OpenFailureAndListChanges)
{
    SimulatedRig rig;
    // A set failure still yields a device; only open fails, with this message, and leaves it
    // closed.
    SimulatedAudio::setOpenFailure (SimulatedAudio::microphoneName, "device in use");
    auto mic = rig.openDevice ({}, SimulatedAudio::microphoneName);
    ASSERT_NE (mic, nullptr);
    EXPECT_EQ (rig.lastError, "device in use");
    EXPECT_FALSE (mic->isOpen());

    // An empty message clears the failure, and the next open succeeds.
    SimulatedAudio::setOpenFailure (SimulatedAudio::microphoneName, {});
    mic = rig.openDevice ({}, SimulatedAudio::microphoneName);
    EXPECT_EQ (rig.lastError, "");

    struct Listener : juce::AudioIODeviceType::Listener
    {
        void audioDeviceListChanged() override { ++changes; }
        int changes = 0;
    } listener;

    rig.type->addListener (&listener);
    // Making the microphone unavailable notifies the listener once, drops only that name from the
    // inputs, and from then on createDevice for it gives null.
    SimulatedAudio::setDeviceAvailable (SimulatedAudio::microphoneName, false);
    EXPECT_EQ (listener.changes, 1);
    EXPECT_FALSE (rig.type->getDeviceNames (true).contains (SimulatedAudio::microphoneName));
    EXPECT_TRUE (rig.type->getDeviceNames (true).contains (SimulatedAudio::cableOutputName));
    EXPECT_EQ (rig.type->createDevice ({}, SimulatedAudio::microphoneName), nullptr);
    rig.type->removeListener (&listener);
}

TEST (SimulatedAudio, CableCarriesWhatItsRenderSidePlays)
{
    SimulatedRig rig;
    Counter player, recorder;
    auto render = rig.openDevice (SimulatedAudio::cableInputName, {});
    ASSERT_NE (render, nullptr);
    auto capture = rig.openDevice ({}, SimulatedAudio::cableOutputName);
    ASSERT_NE (capture, nullptr);
    // The render side plays a constant 0.3, so a capture peak of exactly 0.3 shows the cable
    // carried it without change, about one second's 48000 samples.
    player.outputValue = 0.3f;
    render->start (&player);
    capture->start (&recorder);
    SimulatedAudio::advance (1.0);

    EXPECT_FLOAT_EQ (recorder.peak, 0.3f);
    EXPECT_NEAR ((double) recorder.samples, 48000.0, 480.0);
}

TEST (SimulatedAudio, MicrophoneSpeaksAtAVoicesLevel)
{
    SimulatedRig rig;
    Counter counter;
    auto mic = rig.openDevice ({}, SimulatedAudio::microphoneName);
    ASSERT_NE (mic, nullptr);
    mic->start (&counter);
    SimulatedAudio::advance (2.0);
    EXPECT_GT (counter.peak, 0.05f);
    EXPECT_LT (counter.peak, 0.9f);
    // The input latency equals the 480-sample block size openDevice asks for.
    EXPECT_EQ (mic->getInputLatencyInSamples(), 480);
}

TEST (SimulatedAudio, FaultsForTests)
{
    // Each case sets its fault before the microphone is opened and checks the Counter and the
    // device after one virtual second.
    struct Case
    {
        const char* name;
        std::function<void()> apply;
        std::function<void (const Counter&, juce::AudioIODevice&)> check;
    };

    const Case cases[] {
        { "null channels", [] { SimulatedAudio::setNullChannelMask (SimulatedAudio::microphoneName, 1); },
          [] (const Counter& c, juce::AudioIODevice&) { EXPECT_EQ (c.nullInputs, c.blocks); } },
        { "odd blocks", [] { SimulatedAudio::setBlockSizePattern (SimulatedAudio::microphoneName, { 480, 13, 947 }); },
          [] (const Counter& c, juce::AudioIODevice&)
          {
              // The first three blocks follow the pattern; the total may miss 48000 by up to 947,
              // its largest block.
              EXPECT_EQ (c.sizes[0], 480);
              EXPECT_EQ (c.sizes[1], 13);
              EXPECT_EQ (c.sizes[2], 947);
              EXPECT_NEAR ((double) c.samples, 48000.0, 947.0);
          } },
        { "burst", [] { SimulatedAudio::burst (SimulatedAudio::microphoneName, 5); },
          [] (const Counter& c, juce::AudioIODevice&)
          {
              // The first five blocks arrive at one virtual time, yet the total stays one second's
              // worth.
              EXPECT_EQ (c.times[0], c.times[4]);
              EXPECT_NEAR ((double) c.samples, 48000.0, 480.0);
          } },
        { "stall", [] { SimulatedAudio::stall (SimulatedAudio::microphoneName, 0.2); },
          [] (const Counter& c, juce::AudioIODevice& device)
          {
              EXPECT_EQ (device.getXRunCount(), 1);
              // The first block arrives at 0.21 s: the 0.2 s stall plus the 0.01 s that 480
              // samples span at 48000 Hz. Blocks 0 to 19, due by 0.2 s, arrive together then.
              EXPECT_NEAR (c.times[0], 0.21, 1.0e-9);
              EXPECT_EQ (c.times[0], c.times[19]);
              EXPECT_NEAR ((double) c.samples, 48000.0, 480.0);
          } },
        { "late wakes", [] { SimulatedAudio::setLateWakes (SimulatedAudio::microphoneName, 0.015, 0.2, 5); },
          [] (const Counter& c, juce::AudioIODevice& device)
          {
              // Late wakes delay blocks by more than 5 ms but never beyond the 0.015 s given, and
              // count as no xrun.
              EXPECT_EQ (device.getXRunCount(), 0);
              EXPECT_GT (c.latestSeconds(), 0.005);
              EXPECT_LE (c.latestSeconds(), 0.015 + 1.0e-9);
              EXPECT_NEAR ((double) c.samples, 48000.0, 480.0);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh rig per case, so one case's fault never reaches the next.
        SimulatedRig rig;
        c.apply();
        auto mic = rig.openDevice ({}, SimulatedAudio::microphoneName);
        ASSERT_NE (mic, nullptr);
        ASSERT_EQ (rig.lastError, "");
        Counter counter;
        mic->start (&counter);
        SimulatedAudio::advance (1.0);
        mic->stop();
        c.check (counter, *mic);
    }
}

TEST (SimulatedAudio, LateWakesRepeatWithTheirSeedAndBlocksCarryTheVirtualTime)
{
    const auto run = [] (juce::int64 seed)
    {
        SimulatedRig rig;
        SimulatedAudio::setLateWakes (SimulatedAudio::microphoneName, 0.015, 0.1, seed);
        auto mic = rig.openDevice ({}, SimulatedAudio::microphoneName);
        Counter counter;
        mic->start (&counter);
        SimulatedAudio::advance (2.0);
        mic->stop();
        return counter;
    };

    // The same seed repeats the same block times and another seed changes them.
    const auto first = run (3);
    EXPECT_EQ (first.times, run (3).times);
    EXPECT_NE (first.times, run (4).times);

    // Each block's host time in the context equals the virtual time it arrived at.
    for (int i = 0; i < first.blocks; ++i)
        ASSERT_NEAR (first.hostTimes[i], first.times[i], 1.0e-9) << i;
}

TEST (SimulatedAudio, RealThreadsKeepTheWallClock)
{
    // No rig here, so the virtual clock stays off and the device runs on a thread of its own.
    testing_support::useSimulatedAudio();
    auto type = PlatformAudio::createWasapiType (juce::WASAPIDeviceMode::shared);
    type->scanForDevices();
    std::unique_ptr<juce::AudioIODevice> device (type->createDevice (SimulatedAudio::headphonesName, {}));
    ASSERT_NE (device, nullptr);
    juce::BigInteger outs;
    outs.setRange (0, 2, true);
    ASSERT_EQ (device->open ({}, outs, 48000.0, 480), "");

    // Measured rather than assumed: on a loaded machine the sleep may last longer than asked.
    Counter counter;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    device->start (&counter);
    juce::Thread::sleep (500);
    device->stop();
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    // Allows a tenth of a second's samples, 4800, either way of the measured time.
    EXPECT_NEAR ((double) counter.samples, seconds * 48000.0, 0.1 * 48000.0);
    EXPECT_EQ (counter.stops, 1);

    // As the system's devices, a real thread gives its blocks no time of its own.
    EXPECT_EQ (counter.hostTimes.getFirst(), -1.0);
}

TEST (SimulatedAudio, EnvironmentForcesTheListAndSetsTheMicrophonesDrift)
{
    SimulatedAudio::reset();
    setenv (SimulatedAudio::forceVariable, "1", 1);
    setenv (SimulatedAudio::driftVariable, "-250.5", 1);
    auto type = PlatformAudio::createWasapiType (juce::WASAPIDeviceMode::shared);
    // Unset right after the type is made, so the checks below show the variables are read when the
    // type is created.
    unsetenv (SimulatedAudio::forceVariable);
    unsetenv (SimulatedAudio::driftVariable);

    EXPECT_TRUE (SimulatedAudio::isForced());
    EXPECT_EQ (SimulatedAudio::getClockOffsetPpm (SimulatedAudio::microphoneName), -250.5);
    // The drift applies only to the microphone; other devices keep an offset of zero.
    EXPECT_EQ (SimulatedAudio::getClockOffsetPpm (SimulatedAudio::cableInputName), 0.0);
    SimulatedAudio::reset();
}

TEST (SimulatedAudio, EnvironmentMakesTheMicrophoneSpeakASine)
{
    SimulatedRig rig;
    setenv (SimulatedAudio::sineVariable, "1000", 1);
    // The sine variable is read by applyEnvironment, here after the rig has already reset the
    // simulation.
    SimulatedAudio::applyEnvironment();
    unsetenv (SimulatedAudio::sineVariable);

    Counter counter;
    auto mic = rig.openDevice ({}, SimulatedAudio::microphoneName);
    ASSERT_NE (mic, nullptr);
    mic->start (&counter);
    SimulatedAudio::advance (0.1);
    // A 1000 Hz sine peaking near 0.5 within a tenth of a second.
    EXPECT_NEAR (counter.peak, 0.5f, 0.01f);
}

// What another process can hear of the program: the cable's render side and the headphones
// append what they play, with the rate of each start beside it; other devices record nothing.
TEST (SimulatedAudio, RecordFolderGetsWhatTheOutputDevicesPlay)
{
    SimulatedRig rig;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("recording", {});
    setenv (SimulatedAudio::recordVariable, folder.getFullPathName().toRawUTF8(), 1);

    // Each play opens an output at its own rate, runs half a virtual second and closes it.
    const auto play = [&] (const juce::String& output, double rate, float value)
    {
        Counter player;
        player.outputValue = value;
        auto device = rig.openDevice (output, {}, 480, rate);
        ASSERT_NE (device, nullptr);
        device->start (&player);
        SimulatedAudio::advance (0.5);
        device->close();
    };

    play (SimulatedAudio::cableInputName, 48000.0, 0.25f);
    play (SimulatedAudio::cableInputName, 44100.0, -0.5f);
    play (SimulatedAudio::headphonesName, 96000.0, 0.125f);
    unsetenv (SimulatedAudio::recordVariable);

    const auto samplesOf = [&] (const char* name)
    {
        juce::MemoryBlock data;
        folder.getChildFile (name).loadFileAsData (data);
        std::vector<float> samples (data.getSize() / sizeof (float));
        std::memcpy (samples.data(), data.getData(), samples.size() * sizeof (float));
        return samples;
    };

    const auto cable = samplesOf ("cable.f32");
    // Two starts on the cable: 0.5 s at 48000 is 24000 frames and 0.5 s at 44100 is 22050, two
    // interleaved channels each, so about 92,100 floats, allowing two blocks per start on both
    // channels.
    ASSERT_NEAR ((double) cable.size(), 2.0 * (24000 + 22050), 2.0 * 2 * 480);
    EXPECT_EQ (cable.front(), 0.25f);
    EXPECT_EQ (cable[1], 0.25f) << "both channels, interleaved";
    EXPECT_EQ (cable.back(), -0.5f) << "the second start is appended";
    // The rate file holds the rate of the last start, 44100.
    EXPECT_EQ (folder.getChildFile ("cable.rate").loadFileAsString(), "44100");

    const auto headphones = samplesOf ("headphones.f32");
    // Half a second at 96000 Hz is 48000 frames, times two channels.
    EXPECT_NEAR ((double) headphones.size(), 2.0 * 48000, 2.0 * 2 * 480);
    EXPECT_EQ (headphones.front(), 0.125f);
    EXPECT_EQ (folder.getChildFile ("headphones.rate").loadFileAsString(), "96000");
    // Two sample files and two rate files, so nothing else was recorded.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 4);

    folder.deleteRecursively();
}

TEST (SimulatedAudio, RealDevicesCarryTheSharedTypesName)
{
    // The raw pointer is kept so the fake can still be inspected after the wrapper takes ownership
    // of it.
    auto* fake = new stable_fakes::FakeDevice ("hw:0", {});
    // The wrapper reports the shared type's name while keeping the inner device's own name, and
    // passes open, start, stop and close through to it.
    RenamedAudioDevice device (std::unique_ptr<juce::AudioIODevice> (fake), PlatformAudio::sharedTypeName);
    EXPECT_EQ (device.getTypeName(), PlatformAudio::sharedTypeName);
    EXPECT_EQ (device.getName(), "hw:0");

    juce::BigInteger outs;
    outs.setRange (0, 2, true);
    EXPECT_EQ (device.open ({}, outs, 44100.0, 256), "");
    EXPECT_EQ (device.getCurrentSampleRate(), 44100.0);
    EXPECT_EQ (device.getCurrentBufferSizeSamples(), 256);
    EXPECT_EQ (device.getActiveOutputChannels(), outs);

    stable_fakes::RecordingClient client;
    device.start (&client);
    EXPECT_EQ (fake->callback, &client);
    device.stop();
    device.close();
    // close on the wrapper reaches the fake and leaves it closed.
    EXPECT_FALSE (fake->opened);
}
