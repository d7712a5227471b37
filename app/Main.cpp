#include "app/KelvaneLookAndFeel.h"
#include "app/MainWindow.h"
#include "engine/AudioEngine.h"
#include "ui/MainComponent.h"
#include "ui/PageScreenshots.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KelvaneApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Orlenza"; }
    const juce::String getApplicationVersion() override { return ORLENZA_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String& commandLine) override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

        engine = std::make_unique<AudioEngine>();
        engine->deviceManager.initialiseWithDefaultDevices (1, 2);
        engine->deviceManager.addAudioCallback (engine.get());

        auto content = std::make_unique<MainComponent> (*engine);
        auto* mainComponent = content.get();
        window = std::make_unique<MainWindow> ("Orlenza", std::move (content));
        window->onClose = [] { juce::JUCEApplication::getInstance()->systemRequestedQuit(); };
        window->setVisible (true);

        PageScreenshots::scheduleFromCommandLine (commandLine, *mainComponent);
    }

    void shutdown() override
    {
        window = nullptr;
        engine = nullptr;
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

private:
    KelvaneLookAndFeel lookAndFeel;
    std::unique_ptr<AudioEngine> engine;
    std::unique_ptr<MainWindow> window;
};

START_JUCE_APPLICATION (KelvaneApplication)
