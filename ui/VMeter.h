#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A vertical level meter with one bar per named channel. */
class VMeter : public juce::Component
{
public:
    explicit VMeter (const juce::StringArray& names)
        : channelNames (names),
          levels ((size_t) names.size(), 0.0f)
    {
    }

    int getNumChannels() const { return channelNames.size(); }

    /** Takes a channel's engine peak level (linear). */
    void setLevel (int channel, float linearLevel)
    {
        if (juce::isPositiveAndBelow (channel, getNumChannels()))
            levels[(size_t) channel] = linearLevel;
    }

    const juce::StringArray channelNames;
    std::vector<float> levels;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VMeter)
};
