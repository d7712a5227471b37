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

        // "--screenshots DIR": write a picture of every page, then quit.
        const auto folder = PageScreenshots::folderFromCommandLine (juce::StringArray::fromTokens (commandLine, true));

        if (folder != juce::File())
        {
            juce::Timer::callAfterDelay (1000, [mainComponent, folder]
            {
                const auto written = PageScreenshots::writeAll (*mainComponent, folder);
                std::cout << written.size() << " screenshots written to " << folder.getFullPathName() << std::endl;
                juce::JUCEApplication::getInstance()->setApplicationReturnValue (written.size() == MainComponent::numPages ? 0 : 1);
                juce::JUCEApplication::getInstance()->systemRequestedQuit();
            });
        }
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
