// The effect chain page: the chain as a list of rows, and the list's model.

#include "ui/MainComponent.h"

#include "look/Palette.h"

void MainComponent::buildChainPage()
{
    chainList.setModel (this);
}

int MainComponent::getNumRows()
{
    return (int) engine.slots.size();
}

void MainComponent::paintListBoxItem (int row, juce::Graphics& g, int, int, bool)
{
    g.fillAll (row % 2 != 0 ? Palette::card : Palette::widget);
}

juce::Component* MainComponent::refreshComponentForRow (int, bool, juce::Component* existing)
{
    delete existing;
    return nullptr;
}
