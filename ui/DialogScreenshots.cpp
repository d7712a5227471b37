#include "ui/DialogScreenshots.h"

#include "ui/LaunchDialog.h"
#include "ui/MainComponent.h"
#include "ui/PageScreenshots.h"
#include "ui/PluginPickerComponent.h"
#include "ui/ScanComponent.h"
#include "ui/ScanSettingsComponent.h"

#include <iostream>

namespace
{
const char* const slugs[DialogScreenshots::numShots] { "scan-running", "scan-report", "picker", "scan-folders" };

// What each step waits for, for the reason it gives when it gives up.
const char* const awaited[DialogScreenshots::numShots] {
    "the scan dialog", "the scan's report", "the plug-in picker", "the scan-folder dialog"
};

constexpr int tickMs = 20;
// A dialog that has not shown by then will not: the run says so and goes on. A running scan
// is not waited for this way: it may take as long as its plug-ins do.
constexpr int maxWaitTicks = 10000 / tickMs;

template <typename Content>
juce::DialogWindow* dialogShowing()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
            if (dynamic_cast<Content*> (dialog->getContentComponent()) != nullptr)
                return dialog;

    return nullptr;
}

juce::AlertWindow* alertShowing()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            return alert;

    return nullptr;
}
}

juce::String DialogScreenshots::fileName (int shot)
{
    return juce::String (MainComponent::numPages + shot) + "-" + slugs[juce::jlimit (0, numShots - 1, shot)] + ".png";
}

void DialogScreenshots::writeAll (MainComponent& content, const juce::File& folder, std::function<void (int)> onDone)
{
    new DialogScreenshots (content, folder, std::move (onDone));
}

DialogScreenshots::DialogScreenshots (MainComponent& c, const juce::File& f, std::function<void (int)> done)
    : content (c), folder (f), onDone (std::move (done)),
      markerExisted (ScanComponent::crashMarker().exists()),
      settingsFolderExisted (ScanComponent::crashMarker().getParentDirectory().exists())
{
    content.startScan (false);

    // The scan's first step names its first file; the picture is taken right after it, before
    // the scan goes on, since a folder of a few plug-ins is scanned before a timer of this could
    // see the dialog at all.
    if (auto* dialog = dialogShowing<ScanComponent>())
    {
        auto* scan = dynamic_cast<ScanComponent*> (dialog->getContentComponent());

        if (scan->scanner != nullptr && scan->showNameNext)
        {
            scan->stopTimer();
            scan->timerCallback();
        }

        save (*dialog, 0);
    }
    else
    {
        giveUp();
    }

    step = 1;
    startTimer (tickMs);
}

void DialogScreenshots::giveUp()
{
    std::cerr << "screenshots: " << fileName (step) << " not written: " << awaited[step]
              << " did not show" << std::endl;
}

bool DialogScreenshots::save (juce::Component& window, int shot)
{
    const auto ok = PageScreenshots::writePng (window, folder.getChildFile (fileName (shot)));
    written += ok ? 1 : 0;
    return ok;
}

void DialogScreenshots::timerCallback()
{
    // While the scan runs, its report is not due yet.
    if (step == 1 && dialogShowing<ScanComponent>() != nullptr)
        waitedTicks = 0;

    // A step whose dialog does not show gives up, so the program still quits.
    if (++waitedTicks > maxWaitTicks)
    {
        for (; step < numShots; ++step)
            giveUp();

        end();
        return;
    }

    switch (step)
    {
        case 1: // the scan's report
            if (auto* alert = alertShowing())
            {
                // Its text too (the box describes itself with its title and message), for a
                // reader of the run's output, where no one looks at pictures.
                std::cout << "screenshots: scan report: " << alert->getDescription().replace ("\n", " / ") << std::endl;
                save (*alert, 1);
                alert->exitModalState (0);
                launchDialog (new PluginPickerComponent (content.engine, [] (juce::PluginDescription) {}, [] {}, [] {}),
                              juce::String::fromUTF8 ("エフェクトを追加"), true);
                ++step;
                waitedTicks = 0;
            }
            break;

        case 2: // the picker with what was found
            if (auto* dialog = dialogShowing<PluginPickerComponent>(); dialog != nullptr && waitedTicks > 10)
            {
                save (*dialog, 2);
                delete dialog;
                content.showScanSettings();
                ++step;
                waitedTicks = 0;
            }
            break;

        default: // the scan folders
            if (auto* dialog = dialogShowing<ScanSettingsComponent>(); dialog != nullptr && waitedTicks > 10)
            {
                save (*dialog, 3);
                end();
            }
            break;
    }
}

void DialogScreenshots::end()
{
    stopTimer();
    closeAllDialogs();

    if (auto* alert = alertShowing())
        alert->exitModalState (0);

    const auto marker = ScanComponent::crashMarker();

    if (! markerExisted)
        marker.deleteFile();

    if (! settingsFolderExisted && marker.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        marker.getParentDirectory().deleteFile();

    auto done = std::move (onDone);
    const auto count = written;
    delete this;

    if (done != nullptr)
        done (count);
}
