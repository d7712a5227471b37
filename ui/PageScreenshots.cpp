#include "ui/PageScreenshots.h"

#include "ui/DialogScreenshots.h"
#include "ui/MainComponent.h"

#include <iostream>

namespace
{
const char* const slugs[MainComponent::numPages] {
    "dashboard", "chain", "presets", "audio", "monitor", "advanced", "help", "about"
};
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
        file.deleteFile();

        juce::PNGImageFormat png;
        juce::FileOutputStream out (file);

        if (out.openedOk() && png.writeImageToStream (image, out))
            written.add (file);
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
        const auto pages = writeAll (content, folder).size();

        // Then the plug-in dialogs, which take their time.
        DialogScreenshots::writeAll (content, folder, [pages, folder] (int dialogs)
        {
            std::cout << pages + dialogs << " screenshots written to " << folder.getFullPathName() << std::endl;

            if (auto* app = juce::JUCEApplicationBase::getInstance())
            {
                app->setApplicationReturnValue (pages == MainComponent::numPages
                                                && dialogs == DialogScreenshots::numShots ? 0 : 1);
                app->systemRequestedQuit();
            }
        });
    });
}
