#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The main window: a native-titled document window around the main component. */
class MainWindow : public juce::DocumentWindow
{
public:
    MainWindow (const juce::String& title, std::unique_ptr<juce::Component> content);

    void closeButtonPressed() override;

    std::function<void()> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
