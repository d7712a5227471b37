// The X headers come with the framework's declarations only in a file that asks for them first.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace ui_testing
{
// Opens one X display connection kept for the process and interns the window-manager atoms on it.
// It then rebuilds the framework's cached atoms if its window system already exists.
void prepareBareXServer()
{
    // Static, so later calls reuse the connection. It stays null if the symbols or the display
    // cannot be loaded, and the function then does nothing.
    static ::Display* keeper = nullptr;
    auto* x11 = juce::X11Symbols::getInstance();

    if (keeper == nullptr && x11->loadAllSymbols())
        keeper = x11->xOpenDisplay (nullptr);

    if (keeper == nullptr)
        return;

    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_ACTIVE_WINDOW" })
        x11->xInternAtom (keeper, name, False);

    // Waits until the server has answered the intern requests.
    x11->xSync (keeper, False);

    // getAtoms returns a const reference, hence the cast to overwrite the cached atoms.
    if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
        const_cast<juce::XWindowSystemUtilities::Atoms&> (windowSystem->getAtoms())
            = juce::XWindowSystemUtilities::Atoms (windowSystem->getDisplay());
}
}
