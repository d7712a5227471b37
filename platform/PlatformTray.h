#pragma once

#include <juce_core/juce_core.h>

/** Whether the desktop can show a notification-area icon.

    Windows always has its notification area. An X11 desktop has one only while a tray host
    (a panel or a stand-alone tray) owns the screen's system-tray selection; without one the
    framework's icon would be a stray window of its own, so the program then runs without it.
*/
struct PlatformTray
{
    static bool hostAvailable();
};
