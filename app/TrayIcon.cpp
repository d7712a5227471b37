#include "app/TrayIcon.h"

#include "platform/PlatformTrayIcon.h"

TrayIcon::TrayIcon()
{
    // The framework puts its icon on the desktop at once. Where the platform layer docks the
    // icon, that native window would only run its refresh callbacks, 100 times a second.
    if (PlatformTrayIcon::standsInForTheFrameworksIcon())
        removeFromDesktop();
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::show (const std::function<juce::Image (int)>& render, int size, const juce::String& tooltip)
{
    if (! PlatformTrayIcon::standsInForTheFrameworksIcon())
    {
        const auto image = render (size);
        setIconImage (image, image);
        setIconTooltip (tooltip);
        return;
    }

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
}

bool TrayIcon::isShown() const
{
    if (! PlatformTrayIcon::standsInForTheFrameworksIcon())
        return true;

    return docked != nullptr && docked->isDocked();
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
