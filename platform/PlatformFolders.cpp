#include "platform/PlatformFolders.h"

#if ! JUCE_WINDOWS
namespace
{
/** A freedesktop base folder: the variable when it holds an absolute path (the framework
    does not look at these variables), otherwise its default below the home folder.
*/
juce::File xdgFolder (const char* variable, const char* defaultBelowHome)
{
    const auto xdg = juce::SystemStats::getEnvironmentVariable (variable, {});

    if (juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (defaultBelowHome);
}
}
#endif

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
    return xdgFolder ("XDG_DATA_HOME", ".local/share");
   #endif
}

juce::File PlatformFolders::userAppData()
{
   #if JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #else
    // The freedesktop configuration folder, where such settings belong.
    return xdgFolder ("XDG_CONFIG_HOME", ".config");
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

juce::Array<juce::File> PlatformFolders::vst3Folders()
{
   #if JUCE_WINDOWS
    return { programFiles().getChildFile ("Common Files").getChildFile ("VST3"),
             localAppData().getChildFile ("Programs").getChildFile ("Common").getChildFile ("VST3") };
   #else
    return { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3"),
             juce::File ("/usr/lib/vst3"),
             juce::File ("/usr/local/lib/vst3") };
   #endif
}
