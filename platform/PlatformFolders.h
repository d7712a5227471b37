#pragma once

#include <juce_core/juce_core.h>

/** The system folders the program is laid out against. On Windows these are the shell's
    known folders; elsewhere the nearest equivalents, so that paths built from them keep the
    same shape on every system.
*/
struct PlatformFolders
{
    /** "C:\Program Files" on Windows. */
    static juce::File programFiles();

    /** The user's local (non-roaming) application-data folder. */
    static juce::File localAppData();

    /** The user's (roaming) application-data folder, where the settings live. */
    static juce::File userAppData();

    /** The folder of the desktop session's autostart entries (freedesktop: ~/.config/autostart).
        Windows keeps autostart in the registry instead, so there it is an empty File.
    */
    static juce::File userAutostart();

    /** The system's own VST3 folders, in the order they are searched by default: on Windows
        "Common Files/VST3" under the program-files folder, then "Programs/Common/VST3" under
        the local application data; elsewhere ~/.vst3, /usr/lib/vst3, /usr/local/lib/vst3.
    */
    static juce::Array<juce::File> vst3Folders();
};
