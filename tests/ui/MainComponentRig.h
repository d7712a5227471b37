#pragma once

#include "engine/StableFakes.h"

#include "UiTestSupport.h"

#include "app/AppTestSupport.h"

#include "platform/SimulatedAudio.h"
#include "support/TestSupport.h"
#include "ui/MainComponent.h"

namespace ui_testing
{
/** Comes first, before anything reaches the display: a failed device switch shows a message
    box in a window of its own.
*/
struct AsStandaloneApplication
{
    AsStandaloneApplication() { app_testing::behaveAsStandaloneApplication(); }
};

/** A main component over its own engine, its timer stopped so that a test ticks it by hand. */
struct MainComponentRig : private AsStandaloneApplication,
                          public WithLookAndFeel
{
    MainComponentRig()
    {
        main = std::make_unique<MainComponent> (engine);
        main->stopTimer();
    }

    ~MainComponentRig() override
    {
        // Message boxes a test provoked go before the component they belong to.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        testing_support::pumpPostedMessages();
        main = nullptr;
        engine.deviceManager.removeAudioCallback (&engine);
        engine.deviceManager.closeAudioDevice();

        if (simulated)
            SimulatedAudio::reset();
    }

    void tick (int n = 1)
    {
        for (int i = 0; i < n; ++i)
            main->timerCallback();
    }

    /** Opens the simulated microphone and cable on a device type, on the virtual clock, with
        the engine as the device's callback; fails the test when it does not open.
    */
    void openSimulated (const juce::String& typeName = "Windows Audio", int bufferSize = 480, double rate = 48000.0)
    {
        simulated = true;
        SimulatedAudio::setForced (true);
        SimulatedAudio::setVirtualClock (true);

        // The window may have listed the machine's own devices before they were asked for.
        for (auto* type : engine.deviceManager.getAvailableDeviceTypes())
            type->scanForDevices();

        engine.deviceManager.addAudioCallback (&engine);
        const auto error = stable_fakes::openSimulatedVoice (engine.deviceManager, typeName, rate, bufferSize);
        ASSERT_TRUE (error.isEmpty()) << error;
        ASSERT_NE (engine.deviceManager.getCurrentAudioDevice(), nullptr);
        main->refreshDeviceCombos();
        main->updateStatus();
    }

    AudioEngine engine;
    std::unique_ptr<MainComponent> main;
    bool simulated = false;
};
}
