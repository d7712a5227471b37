#include "app/MainWindowFit.h"

#include "platform/PlatformUserArea.h"
#include "settings/UiScale.h"

void MainWindowFit::fit (bool centre)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto frame = knownFrame().value_or (juce::BorderSize<int>());
    const auto outer = frame.addedTo (window.getBounds());
    const auto* display = centre ? displays.getPrimaryDisplay() : displays.getDisplayForRect (outer);

    if (display == nullptr)
        return;

    const auto area = PlatformUserArea::of (*display);
    const auto least = UiScale::leastWindowSize (area);
    window.setResizeLimits (least.x, least.y, maximumWidth, maximumHeight);

    // Setting the limits may have moved the window already.
    const auto before = frame.addedTo (window.getBounds());
    const auto placed = UiScale::placeWindow (before, area, centre);

    if (placed != before)
        window.setBounds (frame.subtractedFrom (placed));

    // Centred without its frame, the window is centred again once the frame is known, so that
    // it ends up in the same place however the window manager first put it.
    centreWhenFramed = centre && ! knownFrame().has_value();
}

void MainWindowFit::shown()
{
    checksLeft = checks;
    startTimer (checkPeriodMs);
}

void MainWindowFit::timerCallback()
{
    if (! window.isVisible() || --checksLeft <= 0)
    {
        stopTimer();
        return;
    }

    // Without a window manager no frame ever comes, and the window was fitted as it is.
    if (knownFrame().has_value())
    {
        stopTimer();
        fit (centreWhenFramed);
    }
}

std::optional<juce::BorderSize<int>> MainWindowFit::knownFrame() const
{
    if (auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent(); frame && ! (*frame).isEmpty())
            return *frame;

    return std::nullopt;
}
