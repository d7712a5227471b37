#pragma once

#include "look/KelvaneLookAndFeel.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace ui_testing
{
/** The framework installs its X error handlers only in a standalone application; without
    them the first window on a display that never had a window manager ends the process.
    An application factory, even one that makes nothing, is what it looks for.
*/
inline void behaveAsStandaloneApplication()
{
    if (juce::JUCEApplicationBase::createInstance == nullptr)
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
}

/** Brings a window that is on the desktop to the front until the window system has given it
    the keyboard focus, as a click into it would, and the framework has handed that to the
    window or a control in it; false when that did not happen in time.
*/
inline bool giveWindowTheFocus (juce::Component& window, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();

        if (auto* peer = window.getPeer(); peer != nullptr && peer->isFocused()
                                           && focused != nullptr && (focused == &window || window.isParentOf (focused)))
            return true;

        if (juce::Time::getMillisecondCounter() > end)
            return false;

        // Asked before the window is mapped, the window system refuses.
        window.toFront (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
}

/** The control with the keyboard focus, for a failure's message. */
inline juce::String describeFocus()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused == nullptr ? juce::String ("nothing") : focused->getName() + " (" + typeid (*focused).name() + ")";
}

/** Presses a key as the window system hands it to a window: to the control with the focus,
    then up through its parents, Tab moving the focus when nobody took it.
*/
inline bool pressKey (juce::Component& window, const juce::KeyPress& key)
{
    auto* peer = window.getPeer();
    return peer != nullptr && peer->handleKeyPress (key);
}

/** The program's look installed as default for the test's lifetime. */
struct WithLookAndFeel : public ::testing::Test
{
    WithLookAndFeel() { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~WithLookAndFeel() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    KelvaneLookAndFeel lookAndFeel;
};

/** Paints a component into a fresh opaque image on the given ground. */
inline juce::Image paintComponent (juce::Component& c, juce::Colour ground)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (ground);
    c.paintEntireComponent (g, true);
    return image;
}

/** How far apart two colours are: the largest difference of their channels. */
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

/** Counts the pixels of a region that differ from a colour by more than a tolerance. */
inline int countPixelsOtherThan (const juce::Image& image, juce::Colour colour,
                                 juce::Rectangle<int> region = {}, int tolerance = 8)
{
    if (region.isEmpty())
        region = image.getBounds();

    region = region.getIntersection (image.getBounds());
    int count = 0;

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), colour) > tolerance)
                ++count;

    return count;
}
}
