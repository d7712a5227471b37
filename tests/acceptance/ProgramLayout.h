#pragma once

#include "engine/AudioEngine.h"
#include "look/KelvaneLookAndFeel.h"
#include "ui/MainComponent.h"

#include <memory>

/** The program's own layout, worked out in this process: the main window's content, a picker
    and message boxes built as the program builds them and laid out at the size the program's
    windows have on the screen, so that a click lands where the user sees a widget.
*/
class ProgramLayout
{
public:
    ProgramLayout();
    ~ProgramLayout();

    /** Lays the main window's content out for a window at this place of the screen, drawn at
        this interface scale (percent).
    */
    void placeMainWindow (juce::Rectangle<int> screenArea, int scalePercent);

    /** The screen point at the middle of a widget of the main window's content (a member of
        main()), or at a point given as proportions of its width and height.
    */
    juce::Point<int> screenPointOf (juce::Component& widget, juce::Point<float> proportion = { 0.5f, 0.5f }) const;
    juce::Rectangle<int> screenAreaOf (juce::Component& widget) const;

    /** The screen point of a widget inside another window of the program, whose content is
        laid out (at that window's size) as content is.
    */
    juce::Point<int> screenPointIn (juce::Rectangle<int> windowArea, juce::Component& content,
                                    juce::Component& widget, juce::Point<float> proportion = { 0.5f, 0.5f }) const;

    /** Gives content the logical size of a window of the program on the screen. */
    void sizeToWindow (juce::Component& content, juce::Rectangle<int> windowArea) const;

    MainComponent& main() { return *mainComponent; }
    AudioEngine& engine() { return audioEngine; }
    float scale() const { return scaleFactor; }

private:
    KelvaneLookAndFeel lookAndFeel;
    AudioEngine audioEngine;
    std::unique_ptr<MainComponent> mainComponent;
    juce::Point<int> mainOrigin;
    float scaleFactor = 1.0f;
};
