// The framework declares its X11 layer only for a file that asks for the X headers before its
// first include of the module (elsewhere the request changes nothing).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/PlatformScreenGrab.h"

juce::Image PlatformScreenGrab::grab (juce::Component& windowOnDesktop)
{
   #if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* peer = windowOnDesktop.getPeer();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr || peer == nullptr)
        return {};

    auto* x11 = juce::X11Symbols::getInstance();
    auto* display = windowSystem->getDisplay();
    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    juce::Image image;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes;

    if (x11->xGetWindowAttributes (display, window, &attributes) == 0 || attributes.width <= 0 || attributes.height <= 0)
        return {};

    // The window's own pixels take in those of the windows inside it.
    auto* grabbed = x11->xGetImage (display, window, 0, 0, (unsigned int) attributes.width,
                                    (unsigned int) attributes.height, AllPlanes, ZPixmap);

    if (grabbed == nullptr)
        return {};

    image = juce::Image (juce::Image::RGB, attributes.width, attributes.height, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < attributes.height; ++y)
    {
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto p = (juce::uint32) XGetPixel (grabbed, x, y);
            pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p & grabbed->red_mask) >> 16),
                                                       (juce::uint8) ((p & grabbed->green_mask) >> 8),
                                                       (juce::uint8) (p & grabbed->blue_mask)));
        }
    }

    x11->xDestroyImage (grabbed);
    return image;
   #else
    juce::ignoreUnused (windowOnDesktop);
    return {};
   #endif
}
