/*
 * Tells whether a component is showing, asking the window system about minimisation only every
 * ticksBetweenQuestions calls, or sooner when the window comes to the front or the component moves
 * to another window. It listens to the component and to its top-level window, which followWindow()
 * keeps current.
 */
#include "ui/ShowingCheck.h"

ShowingCheck::ShowingCheck (juce::Component& c, MinimisedQuestion ask)
    : component (c),
      askMinimised (ask != nullptr ? std::move (ask) : [] (juce::ComponentPeer& peer) { return peer.isMinimised(); })
{
    component.addComponentListener (this);
    followWindow();
}

ShowingCheck::~ShowingCheck()
{
    component.removeComponentListener (this);

    if (window != nullptr && window != &component)
        window->removeComponentListener (this);
}

bool ShowingCheck::isShowing()
{
    const auto* top = &component;

    while (top->isVisible() && top->getParentComponent() != nullptr)
        top = top->getParentComponent();

    auto* peer = top->isVisible() ? top->getPeer() : nullptr;

    if (peer == nullptr)
    {
        // Whatever makes it visible again, the window system is asked first.
        ticksUntilQuestion = 0;
        return false;
    }

    // After an answer, the next 14 calls reuse it and the 15th asks again; a count of zero makes
    // the next call ask.
    if (--ticksUntilQuestion <= 0)
    {
        minimised = askMinimised (*peer);
        ticksUntilQuestion = ticksBetweenQuestions;
    }

    return ! minimised;
}

void ShowingCheck::componentBroughtToFront (juce::Component&)
{
    ticksUntilQuestion = 0;
}

void ShowingCheck::componentParentHierarchyChanged (juce::Component&)
{
    followWindow();
}

void ShowingCheck::componentBeingDeleted (juce::Component& deleted)
{
    if (&deleted == window.getComponent() && window != &component)
        deleted.removeComponentListener (this);
}

void ShowingCheck::followWindow()
{
    auto* top = component.getTopLevelComponent();

    // The old window stops being listened to unless it is the component itself, which keeps its
    // listener from the constructor, or the same window.
    if (window != nullptr && window != &component && window != top)
        window->removeComponentListener (this);

    if (top != &component && top != window.getComponent())
        top->addComponentListener (this);

    window = top;
    ticksUntilQuestion = 0;
}
