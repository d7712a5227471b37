/*
 * Decides writability from the file's permissions, handling the superuser apart off Windows.
 */
#include "platform/PlatformFileAccess.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

bool PlatformFileAccess::mayWrite (const juce::File& file)
{
    if (! file.exists())
        return true;

   #if JUCE_WINDOWS
    return file.hasWriteAccess();
   #else
    const auto path = file.getFullPathName();
    struct stat info;

    // A file whose status cannot be read counts as writable, as a missing one does.
    if (::stat (path.toRawUTF8(), &info) != 0)
        return true;

    if (::geteuid() == 0)
        return (info.st_mode & S_IWUSR) != 0;

    return ::access (path.toRawUTF8(), W_OK) == 0;
   #endif
}
