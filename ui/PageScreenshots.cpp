#include "ui/PageScreenshots.h"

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

namespace
{
bool writeSnapshot (juce::Component& content, const juce::File& file)
{
    const auto image = content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f);
    file.deleteFile();

    juce::PNGImageFormat png;
    juce::FileOutputStream out (file);
    return out.openedOk() && png.writeImageToStream (image, out);
}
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
        const auto file = folder.getChildFile (fileName (page));

        if (writeSnapshot (content, file))
            written.add (file);
    }

    content.showPage (pageBefore);
    return written;
}

juce::File PageScreenshots::writeHealthPanel (MainComponent& content, const juce::File& folder)
{
    const auto pageBefore = content.currentPage;
    content.showPage (0);
    content.showHealthPanel();

    const auto file = folder.getChildFile ("8-health.png");
    const auto ok = writeSnapshot (content, file);

    for (auto* child : content.getChildren())
        if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
            box->dismiss();

    content.showPage (pageBefore);
    return ok ? file : juce::File();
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
        auto written = writeAll (content, folder);
        const auto allPages = written.size() == MainComponent::numPages;
        const auto health = writeHealthPanel (content, folder);

        if (health != juce::File())
            written.add (health);

        std::cout << written.size() << " screenshots written to " << folder.getFullPathName() << std::endl;

        if (auto* app = juce::JUCEApplicationBase::getInstance())
        {
            app->setApplicationReturnValue (allPages && health != juce::File() ? 0 : 1);
            app->systemRequestedQuit();
        }
    });
}
