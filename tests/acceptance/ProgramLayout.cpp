/*
 * Builds the program's main content inside this process and maps its widgets to screen pixels.
 * placeMainWindow has to come first: it sets the scale and the window's origin that screenAreaOf,
 * screenPointOf and screenPointIn use to scale logical coordinates and add a window's position.
 * sizeToWindow gives other content the logical size of a window seen on the screen.
 */
#include "ProgramLayout.h"

ProgramLayout::ProgramLayout()
{
    // The framework's connection to the display is made now, on the display there is now.
    juce::Desktop::getInstance().getDisplays();
    // Set before the content is built, so its widgets are made with this look and feel.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    mainComponent = std::make_unique<MainComponent> (audioEngine);
    mainComponent->stopTimer();
}

ProgramLayout::~ProgramLayout()
{
    // The content goes before the devices are closed and before the default look and feel is
    // cleared, while both still exist.
    mainComponent = nullptr;
    audioEngine.monitorDeviceManager.closeAudioDevice();
    audioEngine.deviceManager.closeAudioDevice();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void ProgramLayout::placeMainWindow (juce::Rectangle<int> screenArea, int scalePercent)
{
    // At 150 percent the factor is 1.5, and a 1500 × 900 window lays the content out at 1000 ×
    // 600.
    scaleFactor = (float) scalePercent / 100.0f;
    mainOrigin = screenArea.getPosition();
    mainComponent->setSize (juce::roundToInt ((float) screenArea.getWidth() / scaleFactor),
                            juce::roundToInt ((float) screenArea.getHeight() / scaleFactor));
}

juce::Rectangle<int> ProgramLayout::screenAreaOf (juce::Component& widget) const
{
    const auto local = mainComponent->getLocalArea (&widget, widget.getLocalBounds()).toFloat();
    // Rounds outward, so the area covers every pixel the widget touches.
    return (local * scaleFactor).translated ((float) mainOrigin.x, (float) mainOrigin.y).getSmallestIntegerContainer();
}

juce::Point<int> ProgramLayout::screenPointOf (juce::Component& widget, juce::Point<float> proportion) const
{
    // The main window's screen area is rebuilt from the content's logical size times the scale.
    return screenPointIn ({ mainOrigin.x, mainOrigin.y, juce::roundToInt ((float) mainComponent->getWidth() * scaleFactor),
                            juce::roundToInt ((float) mainComponent->getHeight() * scaleFactor) },
                          *mainComponent, widget, proportion);
}

juce::Point<int> ProgramLayout::screenPointIn (juce::Rectangle<int> windowArea, juce::Component& content,
                                               juce::Component& widget, juce::Point<float> proportion) const
{
    const auto local = content.getLocalArea (&widget, widget.getLocalBounds()).toFloat();
    const juce::Point<float> at (local.getX() + local.getWidth() * proportion.x, local.getY() + local.getHeight() * proportion.y);
    // Widget at (100, 40), 60 × 20, middle proportion, scale 1.5, window at (10, 20): (130, 50)
    // becomes (195, 75), then (205, 95).
    return (at * scaleFactor).roundToInt() + windowArea.getPosition();
}

void ProgramLayout::sizeToWindow (juce::Component& content, juce::Rectangle<int> windowArea) const
{
    // The inverse of the scaling above, so screenPointIn on this content lands inside that window.
    content.setSize (juce::roundToInt ((float) windowArea.getWidth() / scaleFactor),
                     juce::roundToInt ((float) windowArea.getHeight() / scaleFactor));
}
