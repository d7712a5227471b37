#include "platform/PlatformTrayIcon.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

namespace
{
/** What the tray protocol and the embedding protocol name. */
constexpr long requestDock = 0;
constexpr long embedMapped = 1;
constexpr long verticalOrientation = 1;
/** The size asked for before a tray says which it gives. */
constexpr int firstSize = 22;
/** How often, and how far apart, the icon asks a tray for a square of one size. */
constexpr int maxTries = 10;
constexpr int retryMs = 300;

/** Collects the X errors of a few requests that may name a window another client has just
    destroyed (the tray's), instead of letting them reach the process's error handler.
*/
class ErrorTrap
{
public:
    explicit ErrorTrap (Display* d) : display (d)
    {
        XSync (display, False);
        failed() = false;
        previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { failed() = true; return 0; });
    }

    ~ErrorTrap()
    {
        XSync (display, False);
        XSetErrorHandler (previous);
    }

    bool anyError()
    {
        XSync (display, False);
        return failed();
    }

private:
    static bool& failed() { static bool value = false; return value; }

    Display* display;
    XErrorHandler previous = nullptr;
};

/** Where a colour channel sits in a pixel, from its mask. */
struct Channel
{
    explicit Channel (unsigned long mask)
    {
        if (mask == 0)
            return;

        while ((mask & 1) == 0) { mask >>= 1; ++shift; }
        while ((mask & 1) != 0) { mask >>= 1; ++bits; }
    }

    int get (unsigned long pixel) const
    {
        if (bits == 0)
            return 0;

        const auto max = (1ul << bits) - 1;
        return (int) (((pixel >> shift) & max) * 255 / max);
    }

    unsigned long put (int value) const
    {
        if (bits == 0)
            return 0;

        const auto max = (1ul << bits) - 1;
        return (((unsigned long) value * max + 127) / 255) << shift;
    }

    int shift = 0, bits = 0;
};
}

struct PlatformTrayIcon::Connection : private juce::Timer
{
    explicit Connection (PlatformTrayIcon& o) : owner (o)
    {
        display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return;

        root = DefaultRootWindow (display);
        const auto selectionName = "_NET_SYSTEM_TRAY_S" + juce::String (DefaultScreen (display));
        selection = XInternAtom (display, selectionName.toRawUTF8(), False);
        managerAtom = XInternAtom (display, "MANAGER", False);
        opcode = XInternAtom (display, "_NET_SYSTEM_TRAY_OPCODE", False);
        orientationAtom = XInternAtom (display, "_NET_SYSTEM_TRAY_ORIENTATION", False);
        const auto embedInfo = XInternAtom (display, "_XEMBED_INFO", False);

        // A tray that starts later announces itself on the root window.
        XSelectInput (display, root, StructureNotifyMask);

        XSetWindowAttributes attributes {};
        attributes.background_pixmap = ParentRelative;
        attributes.event_mask = ExposureMask | ButtonPressMask | StructureNotifyMask;
        icon = XCreateWindow (display, root, 0, 0, (unsigned) firstSize, (unsigned) firstSize, 0,
                              CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
        width = height = firstSize;
        parent = root;
        askSquare (firstSize);

        XClassHint classHint { const_cast<char*> ("Orlenza"), const_cast<char*> ("Orlenza") };
        XSetClassHint (display, icon, &classHint);

        const long pid = (long) ::getpid();
        XChangeProperty (display, icon, XInternAtom (display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                         PropModeReplace, reinterpret_cast<const unsigned char*> (&pid), 1);

        // The tray maps the icon once it is embedded; the program itself never maps it, or a
        // window manager would take it as a window of its own.
        const long info[] = { 0, embedMapped };
        XChangeProperty (display, icon, embedInfo, embedInfo, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (info), 2);

        juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int) { dispatch(); });
        lookForTray();
        dispatch();
    }

    ~Connection() override
    {
        stopTimer();

        if (display == nullptr)
            return;

        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));

        if (icon != 0)
            XDestroyWindow (display, icon);

        XCloseDisplay (display);
    }

    /** Sizes the window and tells a tray through its size hints that the icon is a square. */
    void askSquare (int size)
    {
        asked = size;

        if (auto* hints = XAllocSizeHints())
        {
            hints->flags = PMinSize | PBaseSize;
            hints->min_width = hints->min_height = size;
            hints->base_width = hints->base_height = size;
            XSetWMNormalHints (display, icon, hints);
            XFree (hints);
        }

        XResizeWindow (display, icon, (unsigned) size, (unsigned) size);
    }

    void lookForTray()
    {
        // Held while the owner is taken and watched, so that it cannot vanish in between.
        XGrabServer (display);
        manager = XGetSelectionOwner (display, selection);

        if (manager != 0)
            XSelectInput (display, manager, StructureNotifyMask);

        XUngrabServer (display);
        XFlush (display);

        if (manager != 0)
        {
            ErrorTrap trap (display);
            vertical = readOrientation() == verticalOrientation;

            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = manager;
            event.xclient.message_type = opcode;
            event.xclient.format = 32;
            event.xclient.data.l[0] = CurrentTime;
            event.xclient.data.l[1] = requestDock;
            event.xclient.data.l[2] = (long) icon;
            XSendEvent (display, manager, False, NoEventMask, &event);

            // The tray went away in between: wait for the next one.
            if (trap.anyError())
                manager = 0;
        }

        changed();
    }

    long readOrientation() const
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long value = 0;

        if (XGetWindowProperty (display, manager, orientationAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                &count, &after, &data) == Success
            && data != nullptr)
        {
            if (type == XA_CARDINAL && format == 32 && count == 1)
                value = *reinterpret_cast<long*> (data);

            XFree (data);
        }

        return value;
    }

    void changed()
    {
        if (owner.onDockingChanged != nullptr)
            owner.onDockingChanged();
    }

    void dispatch()
    {
        // Events our own requests have already read are waiting in the queue, not on the socket.
        while (display != nullptr && XPending (display) > 0)
        {
            XEvent event {};
            XNextEvent (display, &event);
            handle (event);
        }
    }

    void handle (const XEvent& event)
    {
        switch (event.type)
        {
            case ClientMessage:
                if (event.xclient.window == root && (Atom) event.xclient.message_type == managerAtom
                    && (Atom) event.xclient.data.l[1] == selection)
                    lookForTray();
                break;

            case DestroyNotify:
                if (manager != 0 && event.xdestroywindow.window == manager)
                {
                    manager = 0;
                    changed();
                }
                break;

            case ReparentNotify:
                if (event.xreparent.window == icon)
                {
                    parent = event.xreparent.parent;

                    // Back at the root (its tray ended): out of sight until the next tray.
                    if (parent == root)
                    {
                        XUnmapWindow (display, icon);
                    }
                    else
                    {
                        XMapRaised (display, icon);
                        // The tray may have sized the icon before it took it in.
                        asked = 0;
                        tries = 0;
                        resized (width, height);
                    }
                }
                break;

            case MapNotify:
                if (event.xmap.window == icon && parent == root)
                    XUnmapWindow (display, icon);
                break;

            case ConfigureNotify:
                if (event.xconfigure.window == icon)
                    resized (event.xconfigure.width, event.xconfigure.height);
                break;

            case Expose:
                if (event.xexpose.window == icon && event.xexpose.count == 0)
                    draw();
                break;

            case ButtonPress:
                // Buttons 4 to 7 are the wheel's.
                if (event.xbutton.window == icon && event.xbutton.button <= Button3 && owner.onPress != nullptr)
                    owner.onPress (event.xbutton.button == Button3);
                break;

            default:
                break;
        }
    }

    void resized (int newWidth, int newHeight)
    {
        width = newWidth;
        height = newHeight;

        // A horizontal tray gives the icon its height, a vertical one its width; the icon
        // then asks to be as wide (as high) again. A tray that is still taking the icon in
        // may size it from what it read before, so the icon asks a few times for each size,
        // but not for ever from a tray that keeps another shape.
        const auto side = vertical ? width : height;

        if (parent != root && side > 1 && width != height)
        {
            if (side != asked)
                tries = 0;

            if (tries++ < maxTries)
            {
                askSquare (side);
                // A tray that is busy may take the icon's hints in only later.
                startTimer (retryMs);
            }
        }
        else
        {
            stopTimer();
        }

        draw();
    }

    void draw()
    {
        if (display == nullptr || icon == 0 || parent == root || render == nullptr || width < 1 || height < 1)
            return;

        ErrorTrap trap (display);

        // The tray's own background shows through the picture's transparent parts.
        XClearWindow (display, icon);
        auto* pixels = XGetImage (display, icon, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);

        if (pixels == nullptr)
            return;

        const auto side = juce::jmin (width, height);

        if (picture.getWidth() != side || picture.getHeight() != side)
        {
            picture = render (side);

            if (! picture.isValid())
                return;

            if (picture.getWidth() != side || picture.getHeight() != side)
                picture = picture.rescaled (side, side, juce::Graphics::highResamplingQuality);

            picture = picture.convertedToFormat (juce::Image::ARGB);
        }

        const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
        const Channel red (pixels->red_mask), green (pixels->green_mask), blue (pixels->blue_mask);
        const auto left = (width - side) / 2, top = (height - side) / 2;

        for (int y = 0; y < side; ++y)
        {
            for (int x = 0; x < side; ++x)
            {
                const auto colour = data.getPixelColour (x, y);
                const auto alpha = colour.getFloatAlpha();

                if (alpha <= 0.0f)
                    continue;

                const auto under = XGetPixel (pixels, left + x, top + y);
                const auto mix = [alpha] (int front, int back) { return juce::roundToInt (front * alpha + back * (1.0f - alpha)); };
                XPutPixel (pixels, left + x, top + y,
                           red.put (mix (colour.getRed(), red.get (under)))
                               | green.put (mix (colour.getGreen(), green.get (under)))
                               | blue.put (mix (colour.getBlue(), blue.get (under))));
            }
        }

        const auto gc = XCreateGC (display, icon, 0, nullptr);
        XPutImage (display, icon, gc, pixels, 0, 0, 0, 0, (unsigned) width, (unsigned) height);
        XFreeGC (display, gc);
        XDestroyImage (pixels);
    }

    void timerCallback() override
    {
        stopTimer();

        if (display != nullptr && parent != root && width != height)
        {
            resized (width, height);
            XFlush (display);
        }
    }

    PlatformTrayIcon& owner;
    Display* display = nullptr;
    Window root = 0, icon = 0, manager = 0, parent = 0;
    Atom selection = 0, managerAtom = 0, opcode = 0, orientationAtom = 0;
    int width = 0, height = 0, asked = 0, tries = 0;
    bool vertical = false;
    std::function<juce::Image (int)> render;
    juce::Image picture;
};

PlatformTrayIcon::PlatformTrayIcon() : connection (std::make_unique<Connection> (*this)) {}

PlatformTrayIcon::~PlatformTrayIcon() = default;

void PlatformTrayIcon::setPicture (std::function<juce::Image (int size)> render)
{
    connection->render = std::move (render);
    connection->picture = {};
    connection->draw();

    if (connection->display != nullptr)
        XFlush (connection->display);
}

bool PlatformTrayIcon::isDocked() const
{
    return connection->manager != 0;
}

bool PlatformTrayIcon::standsInForTheFrameworksIcon() { return true; }
bool PlatformTrayIcon::clickLeavesTheProgramInactive() { return true; }

#else

struct PlatformTrayIcon::Connection {};

PlatformTrayIcon::PlatformTrayIcon() = default;
PlatformTrayIcon::~PlatformTrayIcon() = default;
void PlatformTrayIcon::setPicture (std::function<juce::Image (int)>) {}
bool PlatformTrayIcon::isDocked() const { return false; }
bool PlatformTrayIcon::standsInForTheFrameworksIcon() { return false; }
bool PlatformTrayIcon::clickLeavesTheProgramInactive() { return false; }

#endif
