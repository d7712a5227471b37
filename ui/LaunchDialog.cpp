#include "ui/LaunchDialog.h"

#include "look/Palette.h"

juce::DialogWindow* launchDialog (juce::Component* content, const juce::String& title, bool resizable)
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (content);
    options.dialogTitle = title;
    options.dialogBackgroundColour = Palette::window;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = resizable;
    return options.launchAsync();
}

void closeAllDialogs()
{
    auto& desktop = juce::Desktop::getInstance();

    // Deleting one can close others (a content may own a dialog), so look afresh each time.
    for (;;)
    {
        juce::DialogWindow* dialog = nullptr;

        for (int i = desktop.getNumComponents(); --i >= 0 && dialog == nullptr;)
            dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i));

        if (dialog == nullptr)
            return;

        // The modal stack sees the window go and forgets it without deleting it again.
        delete dialog;
    }
}
