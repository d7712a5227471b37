/*
 * Draws the ring over the rows after they have painted, and repaints on each focus change so that
 * it appears or goes.
 */
#include "look/FocusListBox.h"

#include "look/FocusRing.h"

void FocusListBox::paintOverChildren (juce::Graphics& g)
{
    juce::ListBox::paintOverChildren (g);

    if (FocusRing::shows (*this))
        FocusRing::draw (g, getLocalBounds().toFloat(), 0.0f);
}

void FocusListBox::focusGained (FocusChangeType)
{
    repaint();
}

void FocusListBox::focusLost (FocusChangeType)
{
    repaint();
}
