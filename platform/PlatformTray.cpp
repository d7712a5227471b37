#include "platform/PlatformTray.h"

#if ! JUCE_WINDOWS && ! JUCE_MAC
 #include <dlfcn.h>
#endif

bool PlatformTray::hostAvailable()
{
   #if JUCE_WINDOWS || JUCE_MAC
    return true;
   #else
    // The framework loads Xlib at run time as well; asking through our own short-lived
    // connection keeps the answer independent of whether its windowing has started yet.
    using Display = void;
    using OpenDisplay = Display* (*) (const char*);
    using CloseDisplay = int (*) (Display*);
    using DefaultScreen = int (*) (Display*);
    using InternAtom = unsigned long (*) (Display*, const char*, int);
    using GetSelectionOwner = unsigned long (*) (Display*, unsigned long);

    auto* library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (library == nullptr)
        return false;

    const auto openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (library, "XOpenDisplay"));
    const auto closeDisplay = reinterpret_cast<CloseDisplay> (::dlsym (library, "XCloseDisplay"));
    const auto defaultScreen = reinterpret_cast<DefaultScreen> (::dlsym (library, "XDefaultScreen"));
    const auto internAtom = reinterpret_cast<InternAtom> (::dlsym (library, "XInternAtom"));
    const auto selectionOwner = reinterpret_cast<GetSelectionOwner> (::dlsym (library, "XGetSelectionOwner"));

    bool found = false;

    if (openDisplay != nullptr && closeDisplay != nullptr && defaultScreen != nullptr
        && internAtom != nullptr && selectionOwner != nullptr)
    {
        if (auto* display = openDisplay (nullptr))
        {
            const auto name = "_NET_SYSTEM_TRAY_S" + juce::String (defaultScreen (display));
            // Only an existing atom can have an owner: do not create one.
            const auto atom = internAtom (display, name.toRawUTF8(), 1);
            found = atom != 0 && selectionOwner (display, atom) != 0;
            closeDisplay (display);
        }
    }

    ::dlclose (library);
    return found;
   #endif
}
