#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** A vertical segmented peak meter with one bar per named channel, a dB scale and a peak
    marker that holds for a second and then falls.

    The main timer feeds it once per tick with the engine's peak levels, which already decay in
    the audio callback, so the bars get no smoothing of their own.
*/
class VMeter : public juce::Component
{
public:
    explicit VMeter (const juce::StringArray& names);

    int getNumChannels() const noexcept { return channelNames.size(); }

    /** Takes a channel's engine peak level (linear, 1 = full scale) and runs its marker.
        Returns the parts of the bar it repainted: the segments between the level shown and
        the new one, and the marker where it was and where it goes; none while the picture
        stays as shown.
    */
    const juce::RectangleList<int>& setLevel (int channel, float linearPeak);

    /** Fills the meter's card background and draws it; the scale and the names lie outside
        the area a level change repaints, so a tick redraws only the bars.
    */
    void paint (juce::Graphics&) override;

    /** The most a level change repaints: the bars with their peak markers. */
    juce::Rectangle<int> getBarsArea() const;
    /** Where the bars stand, centred in the width that the scale leaves. */
    juce::Rectangle<float> getBarsGroup (juce::Rectangle<float> barsColumn) const;

    /** The bar value of a linear peak: 0 at -60 dB or below, 1 at 0 dB and above. */
    static float toMeterScale (float linearPeak);

    /** The colour of a lit segment at position p (0 … 1) of the bar. */
    static juce::Colour segmentColour (float position);

    static constexpr int holdTicksAfterPeak = 30;
    static constexpr float fallPerTick = 0.015f;
    static constexpr int numSegments = 40;

    const juce::StringArray channelNames;
    std::vector<float> levels;
    std::vector<float> peaks;
    std::vector<int> holdTicks;

private:
    /** Where paint() puts the bars: their top, height and bottom, and the first bar's left. */
    struct Layout
    {
        juce::Rectangle<float> names, scale;
        float top, barHeight, bottom, firstBarX, barWidth;
    };

    Layout getLayout() const;

    /** Repaints what differs between the picture of a channel shown and its new state. */
    void showChannel (size_t channel);

    /** What paint() draws: each channel's level and marker as the last repaint asked for. */
    std::vector<float> shownLevels, shownPeaks;
    juce::RectangleList<int> repainted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VMeter)
};
