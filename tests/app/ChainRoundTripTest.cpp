// Real effects through the whole program: added, reordered, switched, removed and their editors
// opened and closed while the simulated devices carry the voice; then the settings file holds
// the chain and a restart brings it back.

#include "AppTestSupport.h"
#include "app/KelvaneApplication.h"
#include "platform/PlatformAudio.h"
#include "settings/AppSettings.h"
#include "settings/SettingsFile.h"
#include "ui/ChainTestSupport.h"
#include "ui/LaunchDialog.h"
#include "ui/PluginPickerComponent.h"
#include "ui/ScanTestSupport.h"

using namespace ui_testing;
using testing_support::fixtureFile;
using testing_support::pumpMessages;
using testing_support::scanZam;
using testing_support::setParameter;
using testing_support::zamFolder;

namespace
{
/** The offset the cable carries: the voice is a sine, so its mean is what the chain added. */
double cableOffset (Recorder& cable)
{
    cable.clear();
    SimulatedAudio::advance (0.3);
    EXPECT_TRUE (testing_support::pumpPostedMessages());
    return lastFigures (cable.left, 4800).mean;
}

juce::StringArray namesOf (const AudioEngine& engine)
{
    juce::StringArray names;

    for (const auto& slot : engine.slots)
        names.add (slot->description.name + (slot->bypassed.load() ? " (off)" : ""));

    return names;
}
}

TEST (ChainRoundTrip, RealEffectsAddedReorderedSwitchedRemovedAndBroughtBack)
{
    app_testing::behaveAsStandaloneApplication();
    SimulatedAudio::reset();
    SimulatedAudio::setForced (true);
    SimulatedAudio::setVirtualClock (true);
    SimulatedAudio::setSineSignal (440.0);
    Recorder cable (SimulatedAudio::cableInputName);

    KelvaneLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);

    {
        KelvaneApplication app;
        app.engine = std::make_unique<AudioEngine>();
        auto& engine = *app.engine;
        MainComponent content (engine);
        app.mainComponent = &content;
        content.stopTimer();
        content.loadFromSettings (nullptr);
        content.cardViewport.setBounds (0, 0, 900, 130);
        content.addToDesktop (0);
        content.setVisible (true);
        content.toFront (true);

        auto& manager = engine.deviceManager;
        manager.initialise (1, 2, nullptr, false);
        manager.setCurrentAudioDeviceType (PlatformAudio::sharedTypeName, true);
        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = SimulatedAudio::cableInputName;
        setup.inputDeviceName = SimulatedAudio::microphoneName;
        setup.sampleRate = 48000.0;
        setup.bufferSize = 480;
        ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), "");
        manager.addAudioCallback (&engine);
        EXPECT_NEAR (cableOffset (cable), 0.0, 0.002);

        // ZamComp from the picker, ZamEQ2 and two test gains from their files. At this level of
        // voice both zam effects leave the offset as it is, so the test gains' order shows in
        // it: (0.2 · g) after the first and the half gain after it.
        scanZam (engine, "ZamComp");
        content.showPicker();
        auto* picker = openContent<PluginPickerComponent>();
        ASSERT_NE (picker, nullptr);
        picker->searchBox.setText ("zamcomp");
        ASSERT_EQ (picker->shownPlugins.size(), 1);
        picker->pickSelected();
        ASSERT_TRUE (pumpUntil (2000, [&engine] { return ! engine.slots.empty(); }));
        content.loadPluginFile (zamFolder().getChildFile ("ZamEQ2.vst3"));
        content.loadPluginFile (fixtureFile ("Orlenza Test Gain"));
        content.loadPluginFile (fixtureFile ("Orlenza Test Gain"));
        ASSERT_EQ (namesOf (engine), juce::StringArray ({ "ZamComp", "ZamEQ2", "Orlenza Test Gain", "Orlenza Test Gain" }));
        auto offsetGain = engine.slots[2];
        auto halfGain = engine.slots[3];
        setParameter (*offsetGain->instance, "offset", 0.2f);
        setParameter (*halfGain->instance, "gain", -6.0206f);
        EXPECT_NEAR (cableOffset (cable), 0.1, 0.01) << "offset, then halved";

        // The half gain dragged before the offset.
        dragCard (*content.cardStrip.cards[3], { 700, 50 }, { 560, 480 });
        ASSERT_EQ (engine.slots[2], halfGain);
        EXPECT_NEAR (cableOffset (cable), 0.2, 0.01) << "halved, then offset";

        // And back from its card's menu.
        content.showCardMenu (2, &content.cardStrip.cards[2]->menuButton);
        chooseMenuItem (3); // next
        ASSERT_EQ (engine.slots[3], halfGain);
        EXPECT_NEAR (cableOffset (cable), 0.1, 0.01);

        // ZamComp dragged behind ZamEQ2.
        dragCard (*content.cardStrip.cards[0], { 40, 50 }, { 200, 260 });
        EXPECT_EQ (engine.slots[0]->description.name, "ZamEQ2");

        // The offset switched off on its row and on again on its card.
        auto* row = dynamic_cast<MainComponent::RowComponent*> (content.chainList.getComponentForRowNumber (2));
        ASSERT_NE (row, nullptr);
        row->enableSwitch.triggerClick();
        ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
        EXPECT_TRUE (offsetGain->bypassed.load());
        EXPECT_NEAR (cableOffset (cable), 0.0, 0.01);
        content.cardStrip.cards[2]->enableSwitch.triggerClick();
        ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
        EXPECT_NEAR (cableOffset (cable), 0.1, 0.01);

        // The zam effects' own editors, open while the voice goes on.
        content.openEditor (0);
        content.openEditor (1);
        ASSERT_EQ (content.editorWindows.size(), 2u);
        EXPECT_TRUE (testing_support::pumpUntil (10000, [&content]
        {
            for (auto& entry : content.editorWindows)
                if (! entry.second->isShowing())
                    return false;

            return true;
        })) << "both editors are up";
        EXPECT_NEAR (cableOffset (cable), 0.1, 0.01);

        for (auto& entry : content.editorWindows)
            EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (entry.second->getContentComponent()), nullptr);

        content.editorWindows.begin()->second->closeButtonPressed();
        EXPECT_TRUE (testing_support::pumpUntil (5000, [&content] { return content.editorWindows.size() == 1; }));

        // ZamComp removed from its row, its open editor first; the second test gain switched off.
        content.openEditor (1);
        row = dynamic_cast<MainComponent::RowComponent*> (content.chainList.getComponentForRowNumber (1));
        ASSERT_NE (row, nullptr);
        row->deleteButton.triggerClick();
        ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
        EXPECT_EQ (content.editorWindows.size(), 1u);
        content.cardStrip.cards[2]->enableSwitch.triggerClick();
        ASSERT_TRUE (testing_support::pumpPostedMessages()) << "the click is handled";
        EXPECT_NEAR (cableOffset (cable), 0.2, 0.01) << "the offset alone";

        const juce::StringArray chain { "ZamEQ2", "Orlenza Test Gain", "Orlenza Test Gain (off)" };
        ASSERT_EQ (namesOf (engine), chain);

        content.editorWindows.clear();
        closeAllDialogs();
        app.saveSettings();

        const auto written = juce::parseXML (settingsFile());
        ASSERT_NE (written, nullptr);
        const auto* plugins = written->getChildByName ("PLUGINS");
        ASSERT_NE (plugins, nullptr);
        ASSERT_EQ (plugins->getNumChildElements(), 3);

        for (int i = 0; i < 3; ++i)
        {
            const auto* slot = plugins->getChildElement (i);
            EXPECT_EQ (slot->getIntAttribute ("bypass"), i == 2 ? 1 : 0);
            EXPECT_NE (slot->getStringAttribute ("state"), "0.") << "the plug-in's state";
            EXPECT_EQ (slot->getChildByName ("PLUGIN")->getStringAttribute ("name"), chain[i].upToFirstOccurrenceOf (" (", false, false));
        }

        manager.removeAudioCallback (&engine);
        manager.closeAudioDevice();
        app.mainComponent = nullptr;
        content.removeFromDesktop();

        // A restart: what the application reads before its window.
        AudioEngine again;
        const auto loaded = SettingsFile::load (settingsFile());
        ASSERT_NE (loaded.document, nullptr);
        const auto settings = AppSettings::fromXml (loaded.document.get());
        ASSERT_NE (settings.knownPlugins, nullptr);
        again.knownPlugins.recreateFromXml (*settings.knownPlugins);
        MainComponent restarted (again);
        restarted.stopTimer();
        restarted.applySettings (&settings);

        EXPECT_EQ (namesOf (again), chain);
        EXPECT_EQ (restarted.cardStrip.cards.size(), 3);
        EXPECT_EQ (restarted.chainList.getModel()->getNumRows(), 3);
        EXPECT_TRUE (takeMessageBoxes().empty()) << "everything loaded";

        // Each plug-in has the state it was saved with: the same text saved again, and the
        // test gains' settings on the cable.
        juce::XmlElement resaved ("PLUGINS");
        again.saveChainToXml (resaved);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (resaved.getChildElement (i)->getStringAttribute ("state"),
                       plugins->getChildElement (i)->getStringAttribute ("state")) << chain[i];

        again.deviceManager.initialise (1, 2, nullptr, false);
        again.deviceManager.setCurrentAudioDeviceType (PlatformAudio::sharedTypeName, true);
        ASSERT_EQ (again.deviceManager.setAudioDeviceSetup (setup, true), "");
        again.deviceManager.addAudioCallback (&again);
        EXPECT_NEAR (cableOffset (cable), 0.2, 0.01);
        again.deviceManager.removeAudioCallback (&again);
        again.deviceManager.closeAudioDevice();
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    SimulatedAudio::reset();
}
