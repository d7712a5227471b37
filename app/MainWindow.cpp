/*
 * A resizable native-titled window that owns its content and leaves closing to onClose.
 */
#include "app/MainWindow.h"

MainWindow::MainWindow (const juce::String& title, std::unique_ptr<juce::Component> content)
    : DocumentWindow (title, juce::Colours::black, DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setContentOwned (content.release(), true);
    setResizable (true, true);
    // Keeps the size the content gave it and only centres it.
    centreWithSize (getWidth(), getHeight());
}

void MainWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}
