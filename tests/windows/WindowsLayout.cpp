/*
 * Builds the real main component off-screen at the size a window of the given pixels would give
 * it, then prints the screen positions of a few widgets for the smoke run to click. The scale
 * comes from the settings file, fitted to the display. The content is sized in unscaled units and
 * each centre is multiplied back by the scale, so the printed points are in screen pixels. The
 * default look and feel is set before any component exists. It is cleared only after the inner
 * block has destroyed the engine and the content.
 */
#include "WindowsLayout.h"

#include "engine/AudioEngine.h"
#include "look/KelvaneLookAndFeel.h"
#include "settings/SettingsFile.h"
#include "settings/UiScale.h"
#include "ui/MainComponent.h"

#include <iostream>

namespace
{
/** The scale the program draws at: the one its settings ask for, as far as the display fits it. */
int programScale()
{
    auto requested = requestedUiScale;

    // With no readable settings file, parseXML gives null and the compiled-in request stands; a
    // file without the attribute keeps the same value.
    if (auto document = juce::parseXML (settingsFile()))
        requested = document->getIntAttribute ("uiScale", requested);

    return UiScale::fitToPrimaryDisplay (requested);
}

void printCentre (const char* name, juce::Component& content, juce::Component& widget, float scale)
{
    // Maps the widget's bounds into the content's coordinates, takes their centre and scales it: a
    // centre at (400, 300) in content units at 130 % prints as 520 390.
    const auto centre = content.getLocalArea (&widget, widget.getLocalBounds()).toFloat().getCentre() * scale;
    std::cout << name << " " << juce::roundToInt (centre.x) << " " << juce::roundToInt (centre.y) << std::endl;
}
}

int printWindowsLayout (int width, int height)
{
    // A setting of 130 gives 1.3, the factor between content units and screen pixels.
    const auto scale = (float) programScale() / 100.0f;
    KelvaneLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    int result = 1;

    {
        // The inner block ends the engine's and content's lifetimes before the default look and
        // feel is cleared below.
        AudioEngine engine;

        // One effect in the chain, as the smoke run's settings hold: its card on the dashboard.
        auto slot = std::make_shared<PluginSlot>();
        slot->description.name = "Orlenza Test Gain";
        std::vector<std::shared_ptr<PluginSlot>> chain { slot };
        engine.setChain (chain);

        MainComponent content (engine);
        // The content's timer is stopped so its periodic work does not run during this one-shot
        // measurement.
        content.stopTimer();
        // Dividing by the scale gives the content the size the scaled window shows: a 1300 by 780
        // window at 130 % gives 1000 by 600.
        content.setSize (juce::roundToInt ((float) width / scale), juce::roundToInt ((float) height / scale));
        content.refreshChain();

        printCentre ("quit-button", content, content.quitButton, scale);
        printCentre ("advanced-page", content, *content.navButtons[MainComponent::advancedPage], scale);
        // The scan button gets its bounds from the advanced page's layout, so that page is shown
        // before its centre is read.
        content.showPage (MainComponent::advancedPage);
        printCentre ("scan-button", content, content.advancedScanButton, scale);

        content.showPage (MainComponent::dashboardPage);

        // The exit code stays 1 unless the chain produced a card, so the run fails when no
        // card-open point could be printed.
        if (! content.cardStrip.cards.isEmpty())
        {
            printCentre ("card-open", content, content.cardStrip.cards[0]->openButton, scale);
            result = 0;
        }

        // The chain is emptied and both managers' devices are closed while the content and the
        // engine still exist.
        std::vector<std::shared_ptr<PluginSlot>> none;
        engine.setChain (none);
        engine.monitorDeviceManager.closeAudioDevice();
        engine.deviceManager.closeAudioDevice();
    }

    // The look and feel object lives on this function's stack, so the default must not point at it
    // once the function returns.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return result;
}
