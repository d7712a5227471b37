/*
 * Drops a hidden window's native peer from the message loop, saving the peer's bounds, which
 * placeAnew puts back on the next peer.
 */
#include "app/HiddenWindowRelease.h"

void HiddenWindowRelease::hidden()
{
    // The pointer catches a window deleted before the queued call runs.
    juce::Component::SafePointer<juce::Component> safe (&window);

    juce::MessageManager::callAsync ([this, safe]
    {
        // The window owns this object: while it lives, so does this.
        if (safe == nullptr || window.isVisible())
            return;

        if (auto* peer = window.getPeer(); peer != nullptr && window.isOnDesktop())
        {
            nativeBounds = peer->getBounds();
            window.removeFromDesktop();
        }
    });
}

void HiddenWindowRelease::placeAnew()
{
    if (auto* peer = window.getPeer(); peer != nullptr && nativeBounds.has_value())
        peer->setBounds (*nativeBounds, false);
}
