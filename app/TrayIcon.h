#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

/** The icon in the notification area: the right button asks for the menu, any other opens
    the main window.
*/
class TrayIcon : public juce::SystemTrayIconComponent
{
public:
    TrayIcon() = default;

    void mouseDown (const juce::MouseEvent& e) override;

    std::function<void()> onLeftClick;
    std::function<void()> onRightClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrayIcon)
};
