#include "app/MainWindow.h"
#include "engine/AudioEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KelvaneApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Orlenza"; }
    const juce::String getApplicationVersion() override { return ORLENZA_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String&) override
    {
        engine = std::make_unique<AudioEngine>();
        engine->deviceManager.initialiseWithDefaultDevices (1, 2);
        engine->deviceManager.addAudioCallback (engine.get());

        auto content = std::make_unique<juce::Component>();
        content->setSize (1100, 720);
        window = std::make_unique<MainWindow> ("Orlenza", std::move (content));
        window->onClose = [] { juce::JUCEApplication::getInstance()->systemRequestedQuit(); };
        window->setVisible (true);
    }

    void shutdown() override
    {
        window = nullptr;
        engine = nullptr;
    }

private:
    std::unique_ptr<AudioEngine> engine;
    std::unique_ptr<MainWindow> window;
};

START_JUCE_APPLICATION (KelvaneApplication)
