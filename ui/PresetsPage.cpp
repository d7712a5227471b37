// The presets page: the list of presets and its buttons.

#include "ui/MainComponent.h"

void MainComponent::buildPresetsPage()
{
}

void MainComponent::updatePresetButtons()
{
}
