#pragma once

#include <juce_core/juce_core.h>

/** Whether the user may change a file, as the file's own permissions say. */
struct PlatformFileAccess
{
    /** False for a file the user made read-only. On Windows that is its read-only attribute.
        Elsewhere it is the write permission that access() grants, except for the superuser,
        whom access() lets write anything: there the owner's write bit decides, as it would
        for the owner. A file that does not exist may be written.
    */
    static bool mayWrite (const juce::File& file);
};
