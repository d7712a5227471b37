#pragma once

#include "UiTestSupport.h"

#include "app/AppTestSupport.h"
#include "platform/PlatformAudio.h"
#include "platform/SimulatedAudio.h"
#include "support/TestSupport.h"
#include "ui/MainComponent.h"
#include "look/Utf8.h"

#include <vector>

namespace ui_testing
{
/** A message box that was shown: its title, message and icon. */
struct ShownBox
{
    juce::String title, message;
    juce::MessageBoxIconType icon;
};

/** The alert windows that are modal now, closed (with result 0) once they are read. */
inline std::vector<ShownBox> takeMessageBoxes()
{
    std::vector<ShownBox> boxes;
    auto& modal = *juce::ModalComponentManager::getInstance();

    for (int i = modal.getNumModalComponents(); --i >= 0;)
    {
        if (auto* box = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
        {
            const auto prefix = box->getName() + ". ";
            boxes.push_back ({ box->getName(), box->getDescription().fromFirstOccurrenceOf (prefix, false, false),
                               box->getAlertType() });
            box->exitModalState (0);
        }
    }

    // Their callbacks come in a message of the framework's own.
    EXPECT_TRUE (testing_support::pumpPostedMessages()) << "the closed boxes' callbacks run";
    return boxes;
}

/** The main window's content over an engine on the simulated devices, with the virtual clock:
    the devices play only while the test advances the clock. The main timer is stopped; the
    test ticks it itself.
*/
/** Message boxes and the notice are windows of their own: the framework's X error handlers
    must be there before the look and feel first reaches the display.
*/
struct StandaloneFirst
{
    StandaloneFirst() { app_testing::behaveAsStandaloneApplication(); }
};

struct SimulatedMain : public StandaloneFirst, public WithLookAndFeel
{
    SimulatedMain()
    {
        SimulatedAudio::reset();
        SimulatedAudio::setForced (true);
        SimulatedAudio::setVirtualClock (true);
    }

    ~SimulatedMain() override
    {
        takeMessageBoxes();
        main = nullptr;

        if (engine != nullptr)
        {
            engine->monitorDeviceManager.closeAudioDevice();
            engine->deviceManager.closeAudioDevice();
        }

        engine = nullptr;
        EXPECT_TRUE (testing_support::pumpPostedMessages());
        SimulatedAudio::reset();
        PlatformAudio::setSharedModeAvailable (true);
    }

    void create()
    {
        engine = std::make_unique<AudioEngine>();
        main = std::make_unique<MainComponent> (*engine);
        main->stopTimer();
        main->onOpenWebPage = [this] (const juce::URL& url) { opened.add (url.toString (false)); };
    }

    /** Opens the simulated microphone and cable as the main device and lets the engine run on it. */
    void openMainDevice (const juce::String& typeName = PlatformAudio::sharedTypeName,
                         double rate = 48000.0, int block = 480)
    {
        auto& manager = engine->deviceManager;
        manager.initialise (1, 2, nullptr, false);
        manager.setCurrentAudioDeviceType (typeName, true);

        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = SimulatedAudio::cableInputName;
        setup.inputDeviceName = SimulatedAudio::microphoneName;
        setup.sampleRate = rate;
        setup.bufferSize = block;
        ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), "");
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
        manager.addAudioCallback (engine.get());
        // The selector and the main component hear of the new device through change messages.
        ASSERT_TRUE (testing_support::pumpPostedMessages());
    }

    /** Chooses the headphones as the monitor, as the user does on the monitor page. */
    void chooseHeadphones (const juce::String& name = SimulatedAudio::headphonesName)
    {
        main->showPage (MainComponent::monitorPage);
        main->monitorDeviceBox.setText (name, juce::dontSendNotification);
    }

    bool monitorIsOpen() const
    {
        auto* device = engine->monitorDeviceManager.getCurrentAudioDevice();
        return engine->monitorOn.load() && device != nullptr && device->isPlaying();
    }

    std::unique_ptr<AudioEngine> engine;
    std::unique_ptr<MainComponent> main;
    juce::StringArray opened;
};

/** Collects what a simulated output device plays, on the thread that advances the clock. */
struct Recorder
{
    explicit Recorder (const juce::String& deviceName)
    {
        SimulatedAudio::setOutputTap (deviceName, [this] (const float* const* channels, int numChannels, int numSamples)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                left.push_back (numChannels > 0 && channels[0] != nullptr ? channels[0][i] : 0.0f);
                right.push_back (numChannels > 1 && channels[1] != nullptr ? channels[1][i] : 0.0f);
            }
        });
    }

    void clear() { left.clear(); right.clear(); }

    std::vector<float> left, right;
};

/** Mean and RMS around the mean of the last n samples. */
struct Figures
{
    double mean = 0.0, rms = 0.0;
};

inline Figures lastFigures (const std::vector<float>& samples, size_t n)
{
    Figures f;
    n = std::min (n, samples.size());

    if (n == 0)
        return f;

    const auto begin = samples.end() - (std::ptrdiff_t) n;

    for (auto it = begin; it != samples.end(); ++it)
        f.mean += *it;

    f.mean /= (double) n;

    for (auto it = begin; it != samples.end(); ++it)
        f.rms += (*it - f.mean) * (*it - f.mean);

    f.rms = std::sqrt (f.rms / (double) n);
    return f;
}

/** The power of one frequency in the last n samples (Goertzel), relative to full scale. */
inline double toneLevel (const std::vector<float>& samples, size_t n, double hz, double rate)
{
    n = std::min (n, samples.size());
    const auto w = juce::MathConstants<double>::twoPi * hz / rate;
    const auto coeff = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;

    for (auto it = samples.end() - (std::ptrdiff_t) n; it != samples.end(); ++it)
    {
        const auto s0 = *it + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }

    const auto power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return n == 0 ? 0.0 : 2.0 * std::sqrt (std::max (0.0, power)) / (double) n;
}
}
