/*
 * Writes PNG pictures of the main window when the program is started with --screenshots and a
 * folder. scheduleFromCommandLine waits a second, then runs the stages in turn: every page, then
 * scenes that need interaction (monitor on, cable notice, health panel, a looping trial take), the
 * dialogs, a chain of zam effects, the preset scenes and, last, an optional writer for windows
 * owned elsewhere. Stages that wait on timers hand their count to a callback, so the next stage
 * starts only when the one before has finished. Several stages work through the main component's
 * own handlers and leave its state changed: presets are added, the input gain is raised and
 * plug-ins are loaded. At the end, all counts are compared with the expected numbers to set the
 * return value to 0 or 1, and the application quits.
 */
#include "ui/PageScreenshots.h"

#include "look/Palette.h"
#include "platform/PlatformScreenGrab.h"
#include "platform/SimulatedAudio.h"
#include "ui/DialogScreenshots.h"
#include "ui/MainComponent.h"

#include <iostream>

namespace
{
// Indexed by page number, in the order of the page constants; fileName clamps the index, so any
// int picks one of these.
const char* const slugs[MainComponent::numPages] {
    "dashboard", "chain", "presets", "audio", "monitor", "advanced", "help", "about"
};
}

juce::String PageScreenshots::fileName (int page)
{
    // Only the slug index is clamped, not the number: page 4 gives "4-monitor.png" and page 9
    // gives "9-about.png".
    return juce::String (page) + "-" + slugs[juce::jlimit (0, MainComponent::numPages - 1, page)] + ".png";
}

juce::Array<juce::File> PageScreenshots::writeAll (MainComponent& content, const juce::File& folder)
{
    juce::Array<juce::File> written;

    // A folder that already exists counts as success; on failure nothing is written and the empty
    // list is returned.
    if (! folder.createDirectory())
        return written;

    // The page shown before is put back at the end, so the run leaves the window as it found it.
    const auto pageBefore = content.currentPage;

    for (int page = 0; page < MainComponent::numPages; ++page)
    {
        content.showPage (page);
        // Scale 1.0 gives the PNG the component's logical size in pixels.
        const auto image = content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f);
        const auto file = folder.getChildFile (fileName (page));
        // A FileOutputStream on an existing file writes at its end, so without the delete a new
        // image would be appended to the old bytes.
        file.deleteFile();

        juce::PNGImageFormat png;
        juce::FileOutputStream out (file);

        // A file counts only when its stream opened and the image was encoded; a failure is
        // skipped without a message.
        if (out.openedOk() && png.writeImageToStream (image, out))
            written.add (file);
    }

    content.showPage (pageBefore);
    return written;
}

namespace
{
// Same delete-then-write steps as writeAll, returning whether the PNG was written.
bool writeImage (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();

    juce::PNGImageFormat png;
    juce::FileOutputStream out (file);
    return out.openedOk() && png.writeImageToStream (image, out);
}
}

bool PageScreenshots::writePng (juce::Component& component, const juce::File& file)
{
    return writeImage (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f), file);
}

void PageScreenshots::writeStates (MainComponent& content, const juce::File& folder, std::function<void (int)> done)
{
    // Both timer callbacks check the SafePointer, since the window may be gone before they run,
    // and add to the one shared count.
    juce::Component::SafePointer<MainComponent> safe (&content);
    auto written = std::make_shared<int> (0);

    // The monitor page with the monitor on: the simulated headphones where they are listed.
    content.showPage (MainComponent::monitorPage);
    auto& box = content.monitorDeviceBox;

    // Searching from the last item down, this selects the simulated headphones when they are
    // listed and otherwise stops at index 0; an empty box keeps its text.
    for (int i = box.getNumItems(); --i >= 0;)
        if (i == 0 || box.getItemText (i) == SimulatedAudio::headphonesName)
        {
            box.setSelectedItemIndex (i, juce::dontSendNotification);
            break;
        }

    // Turns on both monitor switches and opens the monitor before the picture is taken.
    content.setMonitorSwitches (true);
    *written += writePng (content, folder.getChildFile (monitorOnFileName)) ? 1 : 0;

    // The cable notice, as a first start without the cable shows it.
    content.checkVbCable (true);

    // Counted only when checkVbCable has put up a notice.
    if (content.cableNotice != nullptr)
    {
        *written += writePng (*content.cableNotice, folder.getChildFile (cableNoticeFileName)) ? 1 : 0;
        content.cableNotice = nullptr;
    }

    // The health panel open over the dashboard and its live meters and spectrum.
    content.showPage (MainComponent::dashboardPage);
    content.showHealthPanel();
    *written += writePng (content, folder.getChildFile (healthPanelFileName)) ? 1 : 0;

    // Every call-out box child is dismissed so that none stays over the trial scene.
    for (auto* child : content.getChildren())
        if (auto* callOut = dynamic_cast<juce::CallOutBox*> (child))
            callOut->dismiss();

    // The dashboard while a take of about a second loops.
    content.showPage (MainComponent::dashboardPage);
    // Recording runs for 1.2 s until loopClicked stops it and starts the loop, so the take is
    // about a second long; 0.8 s later the looping dashboard is written, playback stops and the
    // count goes on.
    content.recordClicked();

    juce::Timer::callAfterDelay (1200, [safe, folder, written, done]
    {
        if (safe == nullptr)
            return;

        safe->loopClicked();

        juce::Timer::callAfterDelay (800, [safe, folder, written, done]
        {
            if (safe == nullptr)
                return;

            *written += writePng (*safe, folder.getChildFile (trialLoopFileName)) ? 1 : 0;
            safe->stopTrialPlayback();
            done (*written);
        });
    });
}

juce::Array<juce::File> PageScreenshots::writePresetScenes (MainComponent& content, const juce::File& folder)
{
    juce::Array<juce::File> written;

    if (! folder.createDirectory())
        return written;

    // Presets are added only while fewer than three exist, so the list holds at most three here; a
    // run that starts with three or more adds none.
    const std::pair<const char*, double> extra[] { { "ナレーション", -4.5 }, { "配信用（明るめ）", 3.0 } };

    for (const auto& [name, gain] : extra)
    {
        if (content.presets.size() >= 3)
            break;

        auto preset = content.createPresetXml (content.makeUniquePresetName (juce::String::fromUTF8 (name), -1));
        preset->setAttribute ("inputGain", gain);
        content.presets.add (preset.release());
    }

    // An unsaved change of the preset in use.
    content.engine.inputGainDb = content.engine.inputGainDb.load() + 2.5f;
    content.checkDirty();
    content.refreshPresetHeader();

    const auto pageBefore = content.currentPage;
    content.showPage (MainComponent::presetsPage);
    // Selects the row after the current preset, wrapping round: with three presets and the current
    // one at index 2, row 0 is selected.
    content.presetList.selectRow ((content.currentPreset + 1) % content.presets.size());

    const auto scene = folder.getChildFile ("2a-presets-three.png");

    if (writePng (content, scene))
        written.add (scene);

    // The question of a switch to the selected preset, drawn over the window where it opens.
    content.requestSwitch (content.presetList.getSelectedRow());

    // The second picture is taken only when requestSwitch leaves an AlertWindow as the topmost
    // modal component.
    if (auto* question = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0)))
    {
        auto image = content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f);
        const auto dialog = question->createComponentSnapshot (question->getLocalBounds(), true, 1.0f);

        {
            // With the window dimmed, the dialog image is drawn at its centre: a 1000×700 window
            // and a 400×200 dialog put it at (300, 250). The scope ends the Graphics before the
            // image is saved.
            juce::Graphics g (image);
            g.fillAll (Palette::sidebar.withAlpha (0.5f));
            g.drawImageAt (dialog, (image.getWidth() - dialog.getWidth()) / 2, (image.getHeight() - dialog.getHeight()) / 2);
        }

        const auto file = folder.getChildFile ("2b-switch-question.png");

        if (writeImage (image, file))
            written.add (file);

        // The question is taken out of its modal state so that the run can go on.
        question->exitModalState (0);
    }

    content.showPage (pageBefore);
    return written;
}

void PageScreenshots::writeChainShots (MainComponent& content, const juce::File& folder, std::function<void (int)> done)
{
    // For each name, every VST3 folder is searched without recursion for a file or bundle named
    // like ZamComp.vst3, and the first match is loaded.
    const auto folders = content.engine.getDefaultVst3Paths();
    bool anyFound = false;

    for (const auto* name : { "ZamComp", "ZamEQ2", "ZamGate" })
    {
        const auto file = folders.findChildFiles (juce::File::findFilesAndDirectories, false, juce::String (name) + ".vst3");

        if (! file.isEmpty())
        {
            content.loadPluginFile (file.getFirst());
            anyFound = true;
        }
    }

    // A machine without them (Windows, or wine) gets the pictures of the chain there is.
    if (! anyFound)
        std::cerr << "screenshots: no ZamComp, ZamEQ2 or ZamGate in the VST3 folders: " << chainCardsFileName
                  << " and " << chainRowsFileName << " show the chain as it was" << std::endl;

    content.showPage (MainComponent::dashboardPage);
    auto written = writePng (content, folder.getChildFile (chainCardsFileName)) ? 1 : 0;

    content.switchSlot (1, false);
    content.showPage (MainComponent::chainPage);
    written += writePng (content, folder.getChildFile (chainRowsFileName)) ? 1 : 0;

    // Opens the editor of the first slot; the picture is taken after the delay below.
    content.openEditor (0);
    juce::Component::SafePointer<MainComponent> safe (&content);

    // The plug-in draws its window on the host's run loop: give it time to.
    juce::Timer::callAfterDelay (700, [safe, folder, written, done]
    {
        // With no editor window open, only the two chain pictures are counted, and the message
        // says why.
        if (safe == nullptr || safe->editorWindows.empty())
        {
            if (safe != nullptr)
                std::cerr << "screenshots: " << editorWindowFileName << " not written: "
                          << (safe->engine.slots.empty() ? "the chain is empty" : "no editor window opened") << std::endl;

            done (written);
            return;
        }

        auto& window = *safe->editorWindows.begin()->second;
        // A snapshot of the window's own components is the fallback when the platform grab gives
        // no valid image.
        auto picture = PlatformScreenGrab::grab (window);

        if (! picture.isValid())
            picture = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);

        const auto file = folder.getChildFile (editorWindowFileName);
        file.deleteFile();
        juce::PNGImageFormat png;
        juce::FileOutputStream out (file);
        const auto ok = out.openedOk() && png.writeImageToStream (picture, out);
        // The editor windows are cleared whether or not the file was written.
        safe->editorWindows.clear();
        done (written + (ok ? 1 : 0));
    });
}

juce::File PageScreenshots::folderFromCommandLine (const juce::StringArray& arguments)
{
    // The argument after --screenshots is taken relative to the working folder, with its quotes
    // removed; with no argument after the flag, the default File is returned and no run is
    // scheduled.
    const auto index = arguments.indexOf ("--screenshots");

    if (index < 0 || index + 1 >= arguments.size())
        return {};

    return juce::File::getCurrentWorkingDirectory().getChildFile (arguments[index + 1].unquoted());
}

void PageScreenshots::scheduleFromCommandLine (const juce::String& commandLine, MainComponent& content)
{
    scheduleFromCommandLine (commandLine, content, {});
}

void PageScreenshots::scheduleFromCommandLine (const juce::String& commandLine, MainComponent& content, ShotWriter writer)
{
    // Tokens are split with quotes kept together, so a folder name with spaces stays one argument.
    const auto folder = folderFromCommandLine (juce::StringArray::fromTokens (commandLine, true));

    if (folder == juce::File())
        return;

    // The delay lets the window come up and the first timer ticks fill the status line.
    juce::Timer::callAfterDelay (1000, [&content, folder, writer]
    {
        const auto pages = writeAll (content, folder).size();

        writeStates (content, folder, [&content, pages, folder, writer] (int states)
        {
            // Then the plug-in dialogs, which take their time, and the chain of zam effects.
            DialogScreenshots::writeAll (content, folder, [&content, pages, states, folder, writer] (int dialogs)
            {
                writeChainShots (content, folder, [&content, pages, states, dialogs, folder, writer] (int chainShots)
                {
                    // Then the presets, as they add presets and change the live gain.
                    const auto presetShots = writePresetScenes (content, folder).size();

                    // The writer passes the number it wrote and the number it expected; without a
                    // writer both are zero, so only the built-in stages decide the result.
                    const auto finish = [pages, states, dialogs, chainShots, presetShots, folder] (int extra, int extraExpected)
                    {
                        std::cout << pages + states + dialogs + chainShots + presetShots + extra
                                  << " screenshots written to " << folder.getFullPathName() << std::endl;

                        // Without an application instance the count is printed, but the return
                        // value is not set and nothing quits.
                        if (auto* app = juce::JUCEApplicationBase::getInstance())
                        {
                            const auto all = pages == MainComponent::numPages && states == numStateShots
                                          && dialogs == DialogScreenshots::numShots && chainShots == numChainShots
                                          && presetShots == numPresetShots && extra == extraExpected;
                            app->setApplicationReturnValue (all ? 0 : 1);
                            app->systemRequestedQuit();
                        }
                    };

                    // Last, the windows that other parts of the program own.
                    if (writer != nullptr)
                        writer (folder, finish);
                    else
                        finish (0, 0);
                });
            });
        });
    });
}
