#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AudioEngine;
class MainComponent;

/** The small always-on-top window shown while the main window is closed: it can be dragged
    anywhere on screen, a release stores where it is, and a double click opens the main
    window.
*/
class MiniWidget : public juce::Component
{
public:
    MiniWidget (AudioEngine& engine, MainComponent& mainComponent);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onOpenMain;
    std::function<void()> onHide;
    std::function<void()> onMoved;

    AudioEngine& engine;
    MainComponent& mainComponent;

private:
    juce::ComponentDragger windowDragger;
    juce::ComponentBoundsConstrainer screenConstrainer;
    juce::Image iconImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiniWidget)
};
