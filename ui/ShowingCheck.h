#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Whether a component can be seen now, for a timer that asks at every tick.

    The framework's own isShowing() asks the window system whether the window is minimised,
    which on Linux is a round trip to the X server at every call: about a tenth of a
    millisecond of the message thread, thirty times a second. Here only that part is kept from
    one tick to the next. It is asked again every few ticks, and at once when the window comes
    to the front or the component moves into another window, which is how a minimised window
    comes back. The visibility of the component and its parents is read at every call, as it
    costs nothing.
*/
class ShowingCheck : private juce::ComponentListener
{
public:
    /** Whether a window is minimised; the framework's answer when none is given. */
    using MinimisedQuestion = std::function<bool (juce::ComponentPeer&)>;

    explicit ShowingCheck (juce::Component& componentToWatch, MinimisedQuestion askMinimised = {});
    ~ShowingCheck() override;

    /** Ticks between two questions to the window system while the window stays where it is. */
    static constexpr int ticksBetweenQuestions = 15;

    /** Whether the component shows, as the framework's isShowing() would say, except that a
        window minimised meanwhile may take up to ticksBetweenQuestions calls to be noticed.
    */
    bool isShowing();

private:
    void componentBroughtToFront (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    /** Listens to the window that holds the component now. */
    void followWindow();

    juce::Component& component;
    const MinimisedQuestion askMinimised;
    juce::Component::SafePointer<juce::Component> window;
    int ticksUntilQuestion = 0;
    bool minimised = false;

    JUCE_DECLARE_NON_COPYABLE (ShowingCheck)
};
