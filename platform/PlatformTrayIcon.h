#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

/** The program's icon in an X11 system tray (a panel's notification area or a tray of its
    own), docked through the desktop's system-tray protocol on a display connection of its own.

    The framework's X11 tray icon is a one-pixel window that it maps itself, so a window
    manager takes it as a top-level window and trays size it by that pixel; it also docks
    only with a tray that is already there. This one is a square at the tray's icon size,
    is mapped only by the tray that embeds it, docks again whenever a tray host (re)starts,
    and stays off the screen while there is none.

    Only the Linux build has it; Windows keeps the framework's notification-area icon.
*/
class PlatformTrayIcon
{
public:
    PlatformTrayIcon();
    ~PlatformTrayIcon();

    /** Whether this build docks its own icon instead of showing the framework's (Linux). */
    static bool standsInForTheFrameworksIcon();

    /** Whether a click on the icon leaves the program inactive, as a click on one docked here
        does (a click on the framework's icon makes the program the active one): a menu the
        click opens must then take the focus itself, or it closes at once.
    */
    static bool clickLeavesTheProgramInactive();

    /** Draws the picture at a size in pixels; it is asked again when the tray gives the icon
        another size.
    */
    void setPicture (std::function<juce::Image (int size)> render);

    /** Whether a tray host holds the icon (or was asked to and has not refused). */
    bool isDocked() const;

    /** A mouse button pressed on the icon: true for the right one. */
    std::function<void (bool rightButton)> onPress;

    /** The tray host came or went. */
    std::function<void()> onDockingChanged;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE (PlatformTrayIcon)
};
