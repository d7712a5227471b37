#include "platform/PlatformFolders.h"

juce::File PlatformFolders::programFiles()
{
    return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory);
}

juce::File PlatformFolders::localAppData()
{
   #if JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::windowsLocalAppData);
   #else
    // The freedesktop data folder plays the part of the local application data.
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    if (juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
   #endif
}

juce::File PlatformFolders::userAppData()
{
   #if JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #else
    // The freedesktop configuration folder: $XDG_CONFIG_HOME when it is set to an absolute
    // path (the framework only looks at ~/.config), otherwise ~/.config.
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    if (juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
   #endif
}

juce::File PlatformFolders::userAutostart()
{
   #if JUCE_WINDOWS
    return {};
   #else
    // The freedesktop autostart rules put the entries below the same configuration folder.
    return userAppData().getChildFile ("autostart");
   #endif
}
