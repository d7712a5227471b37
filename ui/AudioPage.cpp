// The audio settings page: the device selector and the cable check.

#include "ui/MainComponent.h"

void MainComponent::buildAudioPage()
{
}
