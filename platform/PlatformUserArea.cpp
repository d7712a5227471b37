// The framework declares its X11 layer only for a file that asks for the X headers before its
// first include of the module (elsewhere the request changes nothing).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/PlatformUserArea.h"

#include <cmath>
#include <cstring>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
namespace
{
/** How far a converted edge may miss a whole unit and still count as on it. */
constexpr float roundingSlack = 0.01f;

/** A window manager's work area of the current desktop, in screen pixels: the screen without
    the room that panels reserve; empty without a window manager that keeps one.
*/
juce::Rectangle<int> workArea()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return {};

    auto* display = windowSystem->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto root = x11->xRootWindow (display, x11->xDefaultScreen (display));

    const auto readCardinals = [&] (const char* name, long offset, long count) -> std::vector<long>
    {
        const auto atom = juce::XWindowSystemUtilities::Atoms::getIfExists (display, name);

        if (atom == None)
            return {};

        juce::XWindowSystemUtilities::GetXProperty property (display, root, atom, offset, count, false, XA_CARDINAL);

        if (! property.success || property.actualType != XA_CARDINAL || property.actualFormat != 32
            || property.data == nullptr || property.numItems != (unsigned long) count)
            return {};

        // Format 32 comes as longs, whatever their size.
        std::vector<long> values ((size_t) count);
        std::memcpy (values.data(), property.data, sizeof (long) * (size_t) count);
        return values;
    };

    const auto desktop = readCardinals ("_NET_CURRENT_DESKTOP", 0, 1);
    const auto index = desktop.empty() ? 0L : juce::jlimit (0L, 63L, desktop[0]);
    const auto area = readCardinals ("_NET_WORKAREA", index * 4, 4);

    if (area.empty())
        return {};

    return { (int) area[0], (int) area[1], (int) area[2], (int) area[3] };
}
}
#endif

juce::Rectangle<int> PlatformUserArea::of (const juce::Displays::Display& display)
{
   #if JUCE_LINUX || JUCE_BSD
    // The framework converts between pixels and the desktop's units before its global scale:
    // it is taken out and put back here, or at a scale above 100 % the panels would be missed.
    auto& desktop = juce::Desktop::getInstance();
    const auto& displays = desktop.getDisplays();
    const auto globalScale = desktop.getGlobalScaleFactor();
    const auto physical = displays.logicalToPhysical (display.totalArea.toFloat() * globalScale, &display);
    const auto free = physical.getIntersection (workArea().toFloat());

    // A work area that leaves nothing of this display is not about it.
    if (! free.isEmpty())
    {
        // Whole units within the free area, not a fraction of one over a panel.
        const auto logical = displays.physicalToLogical (free, &display) / globalScale;
        const auto inside = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (logical.getX() - roundingSlack),
                                                                       (int) std::ceil (logical.getY() - roundingSlack),
                                                                       (int) std::floor (logical.getRight() + roundingSlack),
                                                                       (int) std::floor (logical.getBottom() + roundingSlack));
        return inside.getIntersection (display.totalArea);
    }
   #endif

    return display.userArea;
}
