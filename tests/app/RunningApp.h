#pragma once

#include "AppTestSupport.h"

#include "app/KelvaneApplication.h"
#include "app/MiniWidget.h"
#include "platform/SimulatedAudio.h"
#include "settings/SettingsFile.h"
#include "support/TestSupport.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

namespace app_testing
{
/** The application started in this process on the simulated devices, from a settings file
    with the given attributes, and shut down at the end.
*/
struct RunningApp
{
    /** beforeStart runs once the simulated devices are reset, just before the start: the
        state of the devices or files the start is to find.
    */
    explicit RunningApp (const juce::String& settingsAttributes = {}, const juce::String& commandLine = {},
                         const std::function<void()>& beforeStart = {})
    {
        behaveAsStandaloneApplication();
        SimulatedAudio::reset();
        SimulatedAudio::setForced (true);

        if (settingsAttributes.isNotEmpty())
        {
            const auto file = settingsFile();
            file.getParentDirectory().createDirectory();
            EXPECT_TRUE (file.replaceWithText ("<KELVANE stableMigrated=\"1\" " + settingsAttributes + "/>"));
        }

        if (beforeStart != nullptr)
            beforeStart();

        app.initialise (commandLine);
        EXPECT_TRUE (testing_support::pumpPostedMessages()) << "what the start posted is handled";
    }

    ~RunningApp()
    {
        app.shutdown();
        EXPECT_TRUE (testing_support::pumpPostedMessages());
        SimulatedAudio::reset();
    }

    MainComponent& main() { return *app.mainComponent; }
    AudioEngine& engine() { return *app.engine; }

    bool miniShown() const { return app.mini != nullptr && app.mini->isVisible(); }
    bool mainShown() const { return app.mainWindow != nullptr && app.mainWindow->isVisible(); }

    KelvaneApplication app;
};

/** The texts of a menu's items in order, with "*" before ticked ones and the submenus'
    items in brackets.
*/
inline juce::StringArray describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            items.add ("-");
        else if (item.subMenu != nullptr)
            items.add (item.text + " [" + describeMenu (*item.subMenu).joinIntoString (", ") + "]");
        else
            items.add ((item.isTicked ? "*" : "") + item.text + (item.itemID != 0 ? "#" + juce::String (item.itemID) : ""));
    }

    return items;
}
}
