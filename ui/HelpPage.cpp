// The help page.

#include "ui/MainComponent.h"

void MainComponent::buildHelpPage()
{
}
