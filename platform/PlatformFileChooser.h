#pragma once

/** What the system's own file chooser can do, where the framework offers one. */
struct PlatformFileChooser
{
    /** Whether the system's chooser lets one dialog pick a file or a folder alike, as a VST3
        module may be either. On Linux zenity and kdialog pick one or the other, never both.
    */
    static bool picksFilesAndFoldersAlike();
};
