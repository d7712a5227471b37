#pragma once

#include "ui/HealthInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The health figures in detail, shown in a call-out box from the health chip: load with its
    peak, dropouts and their causes, the stable-mode buffer with its margin, each effect's load,
    buffer, rate and latency, and a button that resets the counts.

    It reads its figures through getInfo five times a second while it is open.
*/
class HealthPanel : public juce::Component,
                    private juce::Timer
{
public:
    HealthPanel (std::function<HealthInfo()> getInfo,
                 std::function<void()> onReset,
                 std::function<void (int marginMs)> onMarginChanged);

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** The colour of the figures' state: danger, warning or running, as the chip chooses it. */
    static juce::Colour statusColour (const HealthInfo& info);

    /** The line under the dropout count: "まだありません", seconds or minutes since the last. */
    static juce::String lastDropoutText (double secondsSinceDropout);

    /** The stable mode's row of the breakdown: the buffer's fill and target, and the drift
        correction in whole ppm.
    */
    static juce::String stableBufferText (const HealthInfo& info);

    /** The line under the effects: buffer size, sample rate in whole Hz, and latency. */
    static juce::String deviceText (const HealthInfo& info);

    std::function<HealthInfo()> getInfo;
    std::function<void()> onReset;
    std::function<void (int marginMs)> onMarginChanged;
    HealthInfo info;
    juce::TextButton resetButton;
    juce::ComboBox marginBox;
    int breakdownTop = 0;

private:
    void paintBreakdown (juce::Graphics&, juce::Rectangle<float> card);
    void paintEffects (juce::Graphics&, juce::Rectangle<float>& area);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HealthPanel)
};
