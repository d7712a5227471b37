#pragma once

#include <juce_core/juce_core.h>

/** Replacing a file with new contents whole, or not at all. */
struct WholeFile
{
    /** Writes the bytes to a temporary file beside file, reads it back, and only when it holds
        every byte renames it over file, so that a reader never sees half a file and a failed
        write leaves the old one as it was. The read-back is what catches a full disk: a stream
        that could not write everything does not always say so. No temporary file is left
        behind. On failure the result holds the reason alone: the system's own, or the
        program's where the system gave none.
    */
    static juce::Result replace (const juce::File& file, const void* data, size_t size);
};
