#include "ui/PageScreenshots.h"

#include "look/Palette.h"
#include "ui/MainComponent.h"

#include <iostream>

namespace
{
const char* const slugs[MainComponent::numPages] {
    "dashboard", "chain", "presets", "audio", "monitor", "advanced", "help", "about"
};

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::PNGImageFormat png;
    juce::FileOutputStream out (file);
    return out.openedOk() && png.writeImageToStream (image, out);
}
}

juce::String PageScreenshots::fileName (int page)
{
    return juce::String (page) + "-" + slugs[juce::jlimit (0, MainComponent::numPages - 1, page)] + ".png";
}

juce::Array<juce::File> PageScreenshots::writeAll (MainComponent& content, const juce::File& folder)
{
    juce::Array<juce::File> written;

    if (! folder.createDirectory())
        return written;

    const auto pageBefore = content.currentPage;

    for (int page = 0; page < MainComponent::numPages; ++page)
    {
        content.showPage (page);
        const auto image = content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f);
        const auto file = folder.getChildFile (fileName (page));

        if (writePng (image, file))
            written.add (file);
    }

    content.showPage (pageBefore);
    return written;
}

juce::Array<juce::File> PageScreenshots::writePresetScenes (MainComponent& content, const juce::File& folder)
{
    juce::Array<juce::File> written;

    if (! folder.createDirectory())
        return written;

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
    content.showPage (2);
    content.presetList.selectRow (juce::jmin (1, content.presets.size() - 1));

    const auto scene = folder.getChildFile ("2a-presets-three.png");

    if (writePng (content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f), scene))
        written.add (scene);

    // The question of a switch to the selected preset, drawn over the window where it opens.
    content.requestSwitch (content.presetList.getSelectedRow());

    if (auto* question = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0)))
    {
        auto image = content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f);
        const auto dialog = question->createComponentSnapshot (question->getLocalBounds(), true, 1.0f);

        {
            juce::Graphics g (image);
            g.fillAll (Palette::sidebar.withAlpha (0.5f));
            g.drawImageAt (dialog, (image.getWidth() - dialog.getWidth()) / 2, (image.getHeight() - dialog.getHeight()) / 2);
        }

        const auto file = folder.getChildFile ("2b-switch-question.png");

        if (writePng (image, file))
            written.add (file);

        question->exitModalState (0);
    }

    content.showPage (pageBefore);
    return written;
}

juce::File PageScreenshots::folderFromCommandLine (const juce::StringArray& arguments)
{
    const auto index = arguments.indexOf ("--screenshots");

    if (index < 0 || index + 1 >= arguments.size())
        return {};

    return juce::File::getCurrentWorkingDirectory().getChildFile (arguments[index + 1].unquoted());
}

void PageScreenshots::scheduleFromCommandLine (const juce::String& commandLine, MainComponent& content)
{
    const auto folder = folderFromCommandLine (juce::StringArray::fromTokens (commandLine, true));

    if (folder == juce::File())
        return;

    // The delay lets the window come up and the first timer ticks fill the status line.
    juce::Timer::callAfterDelay (1000, [&content, folder]
    {
        const auto pages = writeAll (content, folder);
        const auto scenes = writePresetScenes (content, folder);
        std::cout << pages.size() + scenes.size() << " screenshots written to " << folder.getFullPathName() << std::endl;

        if (auto* app = juce::JUCEApplicationBase::getInstance())
        {
            app->setApplicationReturnValue (pages.size() == MainComponent::numPages && scenes.size() == 2 ? 0 : 1);
            app->systemRequestedQuit();
        }
    });
}
