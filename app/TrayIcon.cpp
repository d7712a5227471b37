#include "app/TrayIcon.h"

#include "platform/PlatformTrayIcon.h"

TrayIcon::TrayIcon()
{
   #if JUCE_LINUX
    // The framework puts its icon on the desktop at once. Here the platform layer docks the
    // icon, so that native window would only run its refresh callbacks, 100 times a second.
    removeFromDesktop();
   #endif
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::show (const std::function<juce::Image (int)>& render, int size, const juce::String& tooltip)
{
   #if JUCE_LINUX
    juce::ignoreUnused (size, tooltip);

    if (docked == nullptr)
    {
        docked = std::make_unique<PlatformTrayIcon>();
        docked->onPress = [this] (bool rightButton) { pressed (rightButton); };
        docked->onDockingChanged = [this]
        {
            if (onShownChanged != nullptr)
                onShownChanged();
        };
    }

    docked->setPicture (render);
   #else
    const auto image = render (size);
    setIconImage (image, image);
    setIconTooltip (tooltip);
   #endif
}

bool TrayIcon::isShown() const
{
   #if JUCE_LINUX
    return docked != nullptr && docked->isDocked();
   #else
    return true;
   #endif
}

void TrayIcon::mouseDown (const juce::MouseEvent& e)
{
    pressed (e.mods.isRightButtonDown());
}

void TrayIcon::pressed (bool rightButton)
{
    if (rightButton)
    {
        if (onRightClick != nullptr)
            onRightClick();
    }
    else if (onLeftClick != nullptr)
    {
        onLeftClick();
    }
}
