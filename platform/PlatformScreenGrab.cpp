#include "platform/PlatformScreenGrab.h"

#if JUCE_LINUX || JUCE_BSD
 // The framework declares its X11 layer only for a file that asks for the X headers first.
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include <juce_gui_basics/juce_gui_basics.h>

juce::Image PlatformScreenGrab::grab (juce::Rectangle<int> area)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr || area.isEmpty())
        return {};

    auto* x11 = juce::X11Symbols::getInstance();
    auto* display = windowSystem->getDisplay();
    juce::Image image;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        const auto root = x11->xDefaultRootWindow (display);
        XWindowAttributes rootAttributes;
        x11->xGetWindowAttributes (display, root, &rootAttributes);
        area = area.getIntersection ({ 0, 0, rootAttributes.width, rootAttributes.height });

        if (area.isEmpty())
            return {};

        auto* grabbed = x11->xGetImage (display, root, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                                        (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

        if (grabbed == nullptr)
            return {};

        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
        {
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto p = (juce::uint32) XGetPixel (grabbed, x, y);
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p & grabbed->red_mask) >> 16),
                                                           (juce::uint8) ((p & grabbed->green_mask) >> 8),
                                                           (juce::uint8) (p & grabbed->blue_mask)));
            }
        }

        x11->xDestroyImage (grabbed);
    }

    return image;
   #else
    juce::ignoreUnused (area);
    return {};
   #endif
}
