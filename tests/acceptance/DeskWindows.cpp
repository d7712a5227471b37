/*
 * Drives the test's display in two ways. Finding windows, reading a window's name, moving the
 * pointer, clicking and pressing keys go through xdotool, run by OwnDisplay::run. Window areas,
 * the screen's size, screen pixels and close requests go through a short-lived Xlib Connection
 * that each call opens for itself, so no state is kept between calls. Windows are passed as
 * decimal id strings, as xdotool prints them. A window that has vanished gives an empty answer
 * rather than an error.
 */
#include "DeskWindows.h"

#include "OwnDisplay.h"
#include "AppProcess.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace
{
/** A window that is gone by the time it is asked about is an answer, not a fault. */
int ignoreErrors (Display*, XErrorEvent*) { return 0; }

/** A connection of the test's own to the display that DISPLAY names now. */
struct Connection
{
    // XOpenDisplay with nullptr opens the display DISPLAY names, or returns null when there is
    // none; every method checks for null before using it.
    Connection() : display (XOpenDisplay (nullptr))
    {
        // The handler applies to the whole process and stays installed after this connection
        // closes, replacing Xlib's default handler, which ends the process.
        XSetErrorHandler (ignoreErrors);
    }
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Display* display;
};

Window idOf (const juce::String& window)
{
    // A string that does not parse as a number gives id 0.
    return (Window) window.getLargeIntValue();
}

juce::StringArray lines (const juce::String& text)
{
    auto result = juce::StringArray::fromLines (text.trim());
    // Trimming and dropping empty lines makes empty output an empty array rather than one empty
    // string.
    result.removeEmptyStrings();
    return result;
}
}

juce::StringArray DeskWindows::visibleWindows (int pid)
{
    return lines (OwnDisplay::run ({ "xdotool", "search", "--all", "--onlyvisible", "--pid", juce::String (pid) }));
}

juce::String DeskWindows::waitForWindow (int pid, const juce::String& name, int timeoutMs)
{
    juce::String found;

    waitUntil (timeoutMs, [&]
    {
        const auto windows = lines (OwnDisplay::run ({ "xdotool", "search", "--all", "--onlyvisible", "--pid",
                                                       juce::String (pid), "--name", name }));
        // Of several matches the last listed is taken; on timeout found stays empty.
        found = windows.isEmpty() ? juce::String() : windows[windows.size() - 1];
        return found.isNotEmpty();
    });

    return found;
}

juce::Rectangle<int> DeskWindows::screenArea (const juce::String& window)
{
    Connection x;

    if (x.display == nullptr)
        return {};

    XWindowAttributes attributes {};

    // A failed query (a vanished window, its error ignored) and a window that is unmapped or
    // hidden both give an empty area.
    if (XGetWindowAttributes (x.display, idOf (window), &attributes) == 0 || attributes.map_state != IsViewable)
        return {};

    int screenX = 0, screenY = 0;
    Window child = 0;
    // The attributes' x and y are relative to the parent, which under a window manager can be its
    // frame, so the origin is translated to root coordinates.
    XTranslateCoordinates (x.display, idOf (window), attributes.root, 0, 0, &screenX, &screenY, &child);
    return { screenX, screenY, attributes.width, attributes.height };
}

juce::Rectangle<int> DeskWindows::screen()
{
    Connection x;

    if (x.display == nullptr)
        return {};

    const auto number = DefaultScreen (x.display);
    return { 0, 0, DisplayWidth (x.display, number), DisplayHeight (x.display, number) };
}

juce::String DeskWindows::title (const juce::String& window)
{
    return OwnDisplay::run ({ "xdotool", "getwindowname", window }).trim();
}

juce::Image DeskWindows::grab (juce::Rectangle<int> area)
{
    Connection x;

    if (x.display == nullptr || area.isEmpty())
        return {};

    const auto root = DefaultRootWindow (x.display);
    const auto destroy = [] (XImage* image) { XDestroyImage (image); };
    // The deleter frees the image on every return path; XGetImage returns null when the request
    // fails.
    std::unique_ptr<XImage, decltype (destroy)> pixels (XGetImage (x.display, root, area.getX(), area.getY(),
                                                                   (unsigned) area.getWidth(), (unsigned) area.getHeight(),
                                                                   AllPlanes, ZPixmap),
                                                        destroy);

    if (pixels == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
        for (int xPos = 0; xPos < area.getWidth(); ++xPos)
        {
            const auto value = XGetPixel (pixels.get(), xPos, y);
            // Eight bits per channel are assumed, red highest: 0x336699 gives red 0x33, green
            // 0x66, blue 0x99.
            data.setPixelColour (xPos, y, juce::Colour ((juce::uint8) ((value >> 16) & 0xff),
                                                        (juce::uint8) ((value >> 8) & 0xff),
                                                        (juce::uint8) (value & 0xff)));
        }

    return image;
}

void DeskWindows::clickAt (juce::Point<int> at, int button, int count)
{
    OwnDisplay::run ({ "xdotool", "mousemove", "--sync", juce::String (at.x), juce::String (at.y) });
    // Repeated clicks are 80 ms apart, so count 2 is a double-click.
    OwnDisplay::run ({ "xdotool", "click", "--repeat", juce::String (count), "--delay", "80", juce::String (button) });

    // Away again, beside every window: a pointer left resting brings up a tooltip, which would
    // take the next click at that place.
    OwnDisplay::run ({ "xdotool", "mousemove", "--sync", "0", "0" });
}

void DeskWindows::keys (const juce::StringArray& names)
{
    // Each key is pressed 120 ms after the one before.
    juce::StringArray command { "xdotool", "key", "--delay", "120" };
    command.addArray (names);
    OwnDisplay::run (command);
}

void DeskWindows::type (const juce::String& text)
{
    OwnDisplay::run ({ "xdotool", "type", "--delay", "60", text });
}

void DeskWindows::askToClose (const juce::String& window)
{
    Connection x;

    if (x.display == nullptr)
        return;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = idOf (window);
    event.xclient.message_type = XInternAtom (x.display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // This is the WM_DELETE_WINDOW protocol message a close button sends; whether the window
    // actually closes is up to the program.
    event.xclient.data.l[0] = (long) XInternAtom (x.display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (x.display, idOf (window), False, NoEventMask, &event);
    XFlush (x.display);
}
