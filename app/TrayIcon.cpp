#include "app/TrayIcon.h"

void TrayIcon::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (onRightClick != nullptr)
            onRightClick();
    }
    else if (onLeftClick != nullptr)
    {
        onLeftClick();
    }
}
