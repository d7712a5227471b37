#include "ui/DialogScreenshots.h"

#include "ui/LaunchDialog.h"
#include "ui/MainComponent.h"
#include "ui/PageScreenshots.h"
#include "ui/PluginPickerComponent.h"
#include "ui/ScanComponent.h"
#include "ui/ScanSettingsComponent.h"

namespace
{
const char* const slugs[DialogScreenshots::numShots] { "scan-running", "scan-report", "picker", "scan-folders" };

constexpr int tickMs = 20;
constexpr int maxWaitTicks = 60000 / tickMs;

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
    startTimer (tickMs);
}

bool DialogScreenshots::save (juce::Component& window, int shot)
{
    const auto ok = PageScreenshots::writePng (window, folder.getChildFile (fileName (shot)));
    written += ok ? 1 : 0;
    return ok;
}

void DialogScreenshots::timerCallback()
{
    // A step that waits for its dialog gives up after a minute, so the program still quits.
    if (++waitedTicks > maxWaitTicks)
    {
        end();
        return;
    }

    switch (step)
    {
        case 0: // the scan, once it names its first file
            if (auto* dialog = dialogShowing<ScanComponent>())
                if (auto* scan = dynamic_cast<ScanComponent*> (dialog->getContentComponent());
                    scan->fileLabel.getText().isNotEmpty())
                {
                    save (*dialog, 0);
                    ++step;
                    waitedTicks = 0;
                }
            break;

        case 1: // its report
            if (auto* alert = alertShowing())
            {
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
