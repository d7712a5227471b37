/*
 * Both boxes are the framework's non-blocking message box with one title, differing only in icon.
 */
#include "look/Alerts.h"

void showWarning (const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Orlenza", text);
}

void showNotice (const juce::String& text)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Orlenza", text);
}
