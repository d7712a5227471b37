#pragma once

#include "UiTestSupport.h"
#include "../app/AppTestSupport.h"

#include "look/AlertBox.h"
#include "settings/AppSettings.h"
#include "support/TestSupport.h"
#include "ui/MainComponent.h"
#include "look/Utf8.h"

namespace ui_testing
{
inline juce::StringArray strings (std::initializer_list<juce::String> items)
{
    juce::StringArray a;

    for (const auto& item : items)
        a.add (item);

    return a;
}

/** A main window's content on an engine of its own, started as from an empty settings file,
    with the timer driven by the test tick by tick.
*/
/** Dialogs and editor windows are windows of their own, which need the framework's X error
    handlers: set up before anything else touches the display.
*/
struct AsStandaloneApplication
{
    AsStandaloneApplication() { app_testing::behaveAsStandaloneApplication(); }
};

struct PresetRig : private AsStandaloneApplication, public WithLookAndFeel
{
    PresetRig()
    {
        create (nullptr);
    }

    ~PresetRig() override
    {
        closeDialogs();
        main = nullptr;
        EXPECT_TRUE (testing_support::pumpPostedMessages());
    }

    /** A fresh content, restored from a settings document (null: a first start). */
    void create (const juce::XmlElement* document)
    {
        closeDialogs();
        main = nullptr;
        main = std::make_unique<MainComponent> (engine);
        main->stopTimer();
        main->onSettingsChanged = [this] { ++saves; };

        main->loadFromSettings (document);
    }

    /** What a write of the settings file would hold, as a document. */
    std::unique_ptr<juce::XmlElement> settingsDocument()
    {
        AppSettings s;
        s.plugins = std::make_unique<juce::XmlElement> ("PLUGINS");
        engine.saveChainToXml (*s.plugins);
        main->storeSettings (s);
        return s.toXml();
    }

    /** Quits and starts again from what the quit wrote: an empty chain, the gains and the
        content restored from the document. The known plug-ins stay, as the file keeps them.
    */
    void restart()
    {
        const auto document = settingsDocument();
        closeDialogs();
        main = nullptr;
        std::vector<std::shared_ptr<PluginSlot>> empty;
        engine.setChain (empty);
        empty.clear();

        const auto settings = AppSettings::fromXml (document.get());
        engine.inputGainDb = settings.inputGainDb;
        engine.outputGainDb = settings.outputGainDb;
        create (document.get());
    }

    void tick (int n = 1)
    {
        for (int i = 0; i < n; ++i)
            main->timerCallback();
    }

    /** Ticks until just before the next tick whose count is divisible by period. */
    void tickUntilJustBefore (int period)
    {
        while ((main->tickCount + 1) % period != 0)
            tick();
    }

    /** The end of every user change of the chain or the gains. */
    void changed()
    {
        if (! main->applyingPreset)
            main->presetCheckPending = true;

        main->settingsSaveCountdown = MainComponent::saveDelayTicks;
    }

    /** The dashboard's input gain slider moved by the user. */
    void setInputGain (double db)
    {
        main->inputGainSlider.setValue (db, juce::sendNotificationSync);
    }

    void setBypass (int slot, bool off)
    {
        engine.slots[(size_t) slot]->bypassed = off;
        changed();
    }

    std::shared_ptr<PluginSlot> addZam (const juce::String& name)
    {
        auto slot = testing_support::makeSlot (engine, testing_support::scanZam (engine, name));
        testing_support::appendToChain (engine, slot);
        changed();
        return slot;
    }

    /** Runs a few blocks, which is how a hosted plug-in's processor hears of parameter changes. */
    void runAudio()
    {
        std::vector<float> input (256, 0.0f), left (256), right (256);

        for (int i = 0; i < 4; ++i)
            testing_support::runBlock (engine, input.data(), left.data(), right.data(), 256);
    }

    /** A parameter moved as inside the plug-in's editor: no flag, the audio goes on. */
    void moveParameter (juce::AudioProcessorParameter& parameter, float normalised)
    {
        parameter.setValueNotifyingHost (normalised);
        runAudio();
    }

    void removeSlot (int index)
    {
        auto chain = engine.slots;
        chain.erase (chain.begin() + index);
        engine.setChain (chain);
        changed();
    }

    /** The unsaved mark as the user sees it: the selector's "＊" and the overwrite button. */
    bool marked() const
    {
        const auto shown = main->presetBox.getText().endsWith (utf8 ("  ＊"));
        EXPECT_EQ (shown, main->presetDirty) << "the header shows the mark exactly while it is set";
        EXPECT_EQ (main->overwritePresetButton.isEnabled(), main->presetDirty);
        return main->presetDirty;
    }

    juce::StringArray presetNames() const
    {
        juce::StringArray names;

        for (auto* preset : main->presets)
            names.add (preset->getStringAttribute ("name"));

        return names;
    }

    /** The dialog or message box in front, if any. */
    static juce::AlertWindow* dialog()
    {
        EXPECT_TRUE (testing_support::pumpPostedMessages());
        return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    }

    /** Gives the dialog in front an answer and lets its callback run. */
    static void answer (int result, const juce::String& typedName = {})
    {
        auto* window = dialog();
        ASSERT_NE (window, nullptr) << "no dialog open";

        if (typedName.isNotEmpty())
            if (auto* editor = window->getTextEditor ("name"))
                editor->setText (typedName);

        closeAndSettle (*window, result);
    }

    /** Picks a file in the open file chooser, as the user would type its name, and confirms. */
    static void chooseFile (const juce::File& file)
    {
        auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        ASSERT_NE (box, nullptr) << "no file chooser open";
        auto* browser = fileBrowserOf (*box);
        ASSERT_NE (browser, nullptr);
        browser->setRoot (file.getParentDirectory());
        browser->setFileName (file.getFileName());
        closeAndSettle (*box, 1);
    }

    /** Ends a dialog's modal state and waits until its callbacks have run: the framework calls
        them from a message of its own, which a busy machine may deliver later than the next
        step of a test would look. A callback attached now runs in that same message.
    */
    static void closeAndSettle (juce::Component& dialogComponent, int result)
    {
        auto finished = std::make_shared<bool> (false);
        juce::ModalComponentManager::getInstance()->attachCallback (
            &dialogComponent, juce::ModalCallbackFunction::create ([finished] (int) { *finished = true; }));
        dialogComponent.exitModalState (result);

        EXPECT_TRUE (testing_support::pumpUntil (5000, [finished] { return *finished; })) << "the dialog's callbacks ran";
        // What they posted in turn (the next question, a message box) is up too.
        EXPECT_TRUE (testing_support::pumpPostedMessages());
    }

    static juce::FileBrowserComponent* fileBrowserOf (juce::Component& c)
    {
        if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (&c))
            return browser;

        for (auto* child : c.getChildren())
            if (auto* browser = fileBrowserOf (*child))
                return browser;

        return nullptr;
    }

    static void closeDialogs()
    {
        EXPECT_TRUE (testing_support::pumpPostedMessages());

        while (auto* window = juce::ModalComponentManager::getInstance()->getModalComponent (0))
        {
            window->exitModalState (0);
            EXPECT_TRUE (testing_support::pumpPostedMessages());
        }
    }

    AudioEngine engine;
    std::unique_ptr<MainComponent> main;
    int saves = 0;
};
}
