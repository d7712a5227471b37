#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

class PlatformTrayIcon;

/** The icon in the notification area: the right button asks for the menu, any other opens
    the main window.

    Windows shows it through the framework. On Linux the framework's icon cannot be used by
    a tray (see PlatformTrayIcon), so the icon is docked by the platform layer, which also
    brings it back whenever a tray host starts after the program; this component then stays
    off the desktop and only passes the clicks on.
*/
class TrayIcon : public juce::SystemTrayIconComponent
{
public:
    TrayIcon();
    ~TrayIcon() override;

    /** Shows the icon with its tooltip and the picture render draws at a size in pixels:
        size on Windows, the size the tray gives the icon on Linux.
    */
    void show (const std::function<juce::Image (int)>& render, int size, const juce::String& tooltip);

    /** Whether the desktop shows the icon now: always on Windows; on Linux while a tray
        host holds it.
    */
    bool isShown() const;

    void mouseDown (const juce::MouseEvent& e) override;

    std::function<void()> onLeftClick;
    std::function<void()> onRightClick;
    /** A tray host came or went (Linux). */
    std::function<void()> onShownChanged;

private:
    void pressed (bool rightButton);

    std::unique_ptr<PlatformTrayIcon> docked;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrayIcon)
};
