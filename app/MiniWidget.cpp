#include "app/MiniWidget.h"

#include "look/AppIcon.h"
#include "look/Palette.h"

MiniWidget::MiniWidget (AudioEngine& e, MainComponent& m)
    : engine (e), mainComponent (m)
{
    setOpaque (false);
    setSize (300, 116);
    // Keeps the whole window on screen while it is dragged.
    screenConstrainer.setMinimumOnscreenAmounts (0xffffff, 0xffffff, 0xffffff, 0xffffff);
}

void MiniWidget::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        windowDragger.startDraggingComponent (this, e);
}

void MiniWidget::mouseDrag (const juce::MouseEvent& e)
{
    windowDragger.dragComponent (this, e, &screenConstrainer);
}

void MiniWidget::mouseUp (const juce::MouseEvent&)
{
    if (onMoved != nullptr)
        onMoved();
}

void MiniWidget::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onOpenMain != nullptr)
        onOpenMain();
}

void MiniWidget::paint (juce::Graphics& g)
{
    const auto card = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (Palette::card);
    g.fillRoundedRectangle (card, 12.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (card, 12.0f, 1.0f);

    if (iconImage.isNull())
        iconImage = AppIcon::render (64);

    g.drawImage (iconImage, juce::Rectangle<float> (14.0f, 14.0f, 28.0f, 28.0f));
    g.setColour (Palette::text);
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawText ("Orlenza", 50, 14, 200, 28, juce::Justification::centredLeft, false);
}
