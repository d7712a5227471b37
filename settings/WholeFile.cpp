#include "settings/WholeFile.h"

#include <cstring>

juce::Result WholeFile::replace (const juce::File& file, const void* data, size_t size)
{
    const juce::TemporaryFile temporary (file);
    const auto notWhole = juce::Result::fail (juce::String::fromUTF8 ("ディスクに書き切れませんでした"));

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return out.getStatus();

        const auto wrote = out.write (data, size);
        out.flush(); // forces the data to disk on posix before the rename makes it the file

        if (out.getStatus().failed())
            return out.getStatus();

        if (! wrote)
            return notWhole;
    }

    // The stream drops what the disk did not take without a word: only a file that reads
    // back whole may replace the old one.
    juce::MemoryBlock written;

    if (! temporary.getFile().loadFileAsData (written) || written.getSize() != size
        || (size > 0 && std::memcmp (written.getData(), data, size) != 0))
        return notWhole;

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail (juce::String::fromUTF8 ("置き換えできませんでした"));

    return juce::Result::ok();
}
