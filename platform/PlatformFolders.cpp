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
    // On Linux the framework answers $XDG_CONFIG_HOME or ~/.config, which is where such
    // settings belong.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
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
