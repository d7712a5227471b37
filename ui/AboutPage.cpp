// The about page.

#include "ui/MainComponent.h"

void MainComponent::buildAboutPage()
{
}
