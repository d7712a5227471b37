#pragma once

#include <juce_core/juce_core.h>

namespace testing_support
{
/** While it lives, no file that this process writes grows past a number of bytes, as on a disk
    that is full: a write across the limit writes what fits without a word, and the next one
    fails (instead of the signal that would end the process). Every thread is held to it.
*/
class FileSizeLimit
{
public:
    explicit FileSizeLimit (juce::int64 bytes);
    ~FileSizeLimit();

private:
    juce::uint64 previousLimit = 0;
    void (*previousHandler) (int) = nullptr;

    JUCE_DECLARE_NON_COPYABLE (FileSizeLimit)
};
}
