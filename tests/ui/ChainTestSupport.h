#pragma once

#include "SimulatedMainFixture.h"

#include "ui/LaunchDialog.h"

#include <typeinfo>

namespace ui_testing
{
/** An effect made in the test itself that leaves the sound as it is and has no editor of its
    own: a slot that holds one is loaded, without a module to load.
*/
struct StandInEffect final : public juce::AudioPluginInstance
{
    StandInEffect()
        : juce::AudioPluginInstance (BusesProperties().withInput ("In", juce::AudioChannelSet::stereo())
                                                      .withOutput ("Out", juce::AudioChannelSet::stereo())) {}

    void fillInPluginDescription (juce::PluginDescription&) const override {}
    const juce::String getName() const override { return "Stand-in"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** A slot named as given: loaded with a stand-in effect, or as an entry whose plug-in is missing. */
inline std::shared_ptr<PluginSlot> namedSlot (const juce::String& name, const juce::String& maker, bool loaded)
{
    auto slot = std::make_shared<PluginSlot>();
    slot->description.name = name;
    slot->description.manufacturerName = maker;

    if (loaded)
        slot->instance = std::make_unique<StandInEffect>();

    return slot;
}

/** The newest pop-up menu's window, or null. */
inline juce::Component* openMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && juce::String (typeid (*c).name()).contains ("MenuWindow"))
            return c;

    return nullptr;
}

/** Chooses the open menu's n-th enabled item (1 = the first) with the keyboard, as a user
    would, and lets the menu's result arrive. Call it right after the menu opened: a menu closes
    itself once the message loop runs while another program's window has the focus, as
    another test's may on a shared display.
*/
inline void chooseMenuItem (int nthEnabled)
{
    auto* menu = openMenuWindow();
    ASSERT_NE (menu, nullptr) << "no menu is open";

    for (int i = 0; i < nthEnabled; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    // The menu's window goes in the message that hands over the result; what the result's
    // handler posts in turn is handled after it.
    ASSERT_TRUE (testing_support::pumpUntil (5000, [] { return openMenuWindow() == nullptr; })) << "the menu closes";
    ASSERT_TRUE (testing_support::pumpPostedMessages());
}

/** A mouse event on a component; positions in its own coordinates. */
inline juce::MouseEvent mouseEventOn (juce::Component& c, juce::Point<float> position, juce::Point<float> downPosition)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, downPosition, now, 1, position != downPosition);
}

/** Presses a card at a point of the strip, drags it through the given strip x positions
    (y stays) and, with release, lets it go. As with a real mouse, positions are given to the
    card in its coordinates of the moment, and the card may move under the mouse.
*/
inline void dragCard (EffectCard& card, juce::Point<int> pressInStrip, std::initializer_list<int> stripXs, bool release = true)
{
    auto* strip = card.getParentComponent();
    ASSERT_NE (strip, nullptr);
    const auto press = pressInStrip.toFloat();
    const auto inCard = [&card] (juce::Point<float> p) { return p - card.getPosition().toFloat(); };

    for (const auto x : stripXs)
    {
        const juce::Point<float> p ((float) x, press.y);
        card.mouseDrag (mouseEventOn (card, inCard (p), inCard (press)));
    }

    if (release)
    {
        const juce::Point<float> last ((float) *(stripXs.end() - 1), press.y);
        card.mouseUp (mouseEventOn (card, inCard (last), inCard (press)));
    }
}

/** A main component over an engine, on the desktop; the tests drive its timer themselves. */
struct ChainFixture : public StandaloneFirst, public WithLookAndFeel
{
    ChainFixture()
    {
        main = std::make_unique<MainComponent> (engine);
        main->stopTimer();
        main->onSettingsChanged = [this] { ++saves; };
        // The dashboard's layout places the viewport; here it gets a size of its own.
        main->cardViewport.setBounds (0, 0, 900, 130);
        main->addToDesktop (0);
        main->setVisible (true);
        main->showPage (MainComponent::chainPage);
    }

    ~ChainFixture() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        takeMessageBoxes();
        closeAllDialogs();
        main = nullptr;
        engine.deviceManager.closeAudioDevice();
    }

    void tick (int n = 1)
    {
        for (int i = 0; i < n; ++i)
            main->timerCallback();
    }

    /** The texts of the message boxes shown since the last call, which closes them. */
    juce::StringArray messages()
    {
        juce::StringArray texts;

        for (const auto& box : takeMessageBoxes())
            texts.add (box.message);

        return texts;
    }

    /** Adds a test plug-in by product name through the program's own path. */
    void addFixture (const juce::String& productName)
    {
        main->addPlugin (testing_support::scanFixture (engine, productName));
    }

    /** Makes the chain hold slots named after the given texts, each with a stand-in effect. */
    void setNamedChain (const juce::StringArray& names, const juce::StringArray& makers = {})
    {
        setChainOf (names, makers, true);
    }

    /** The same, but none of them loaded: entries whose plug-in is missing. */
    void setMissingChain (const juce::StringArray& names, const juce::StringArray& makers = {})
    {
        setChainOf (names, makers, false);
    }

    void setChainOf (const juce::StringArray& names, const juce::StringArray& makers, bool loaded)
    {
        std::vector<std::shared_ptr<PluginSlot>> chain;

        for (int i = 0; i < names.size(); ++i)
            chain.push_back (namedSlot (names[i], makers[i], loaded));

        engine.setChain (chain);
        main->refreshChain();
    }

    MainComponent::RowComponent* row (int index)
    {
        return dynamic_cast<MainComponent::RowComponent*> (main->chainList.getComponentForRowNumber (index));
    }

    juce::StringArray chainNames() const
    {
        juce::StringArray names;

        for (const auto& slot : engine.slots)
            names.add (slot->description.name);

        return names;
    }

    AudioEngine engine;
    std::unique_ptr<MainComponent> main;
    int saves = 0;
};
}
