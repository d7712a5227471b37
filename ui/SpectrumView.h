#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

/** The dashboard's spectrum of the input or the output: magnitudes in dB on a logarithmic
    frequency axis from 20 Hz to 20 kHz, with a decibel grid.

    It reads nothing by itself: the main timer calls analyse() once per tick while the
    dashboard is showing, and paint() draws what that left in levels.
*/
class SpectrumView : public juce::Component
{
public:
    SpectrumView();

    /** Order of the transform, clamped to 10 … 12 (1024 … 4096 points). A new order restarts
        the curve from the floor; asking for the current one changes nothing.
    */
    void setFftOrder (int order);

    /** The per-tick step: windows and transforms the newest samples of the engine's ring and
        smooths them into levels (fast rise, slow fall), then repaints the part of the plot
        where the curve moved by more than a hundredth of a decibel. Returns that part, empty
        when the curve stays as drawn.
    */
    juce::Rectangle<int> analyse (const std::atomic<float>* ring, int writePos, double rate);

    void paint (juce::Graphics&) override;

    /** The plot inside the label columns and margins, as paint() lays it out. */
    juce::Rectangle<float> getPlotArea() const;

    /** The x of a frequency in a plot of that left edge and width. */
    static float frequencyToX (double frequency, float left, float width);

    int getFftSize() const noexcept { return 1 << fftOrder; }

    int fftOrder = 0;
    double sampleRate = 48000.0;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::unique_ptr<juce::dsp::WindowingFunction<float>> window;
    std::vector<float> fftData;
    std::vector<float> levels;
    /** The curve's points as the last repaint asked for them to be drawn, one per band. */
    std::vector<float> paintedBands;
    /** The plot's width those points were laid out for. */
    float paintedWidth = -1.0f;
    /** The curve shown may not be the one of levels (a new order); the next step repaints. */
    bool curveStale = true;

private:
    /** The y of a level in the plot, 0 dB at the top, -60 dB and below at the bottom. */
    float yOfDecibels (float db) const;

    /** The bins whose levels make a band's point. */
    struct BandBins
    {
        int first, last;
        /** Where the band starts between two neighbouring bins, for a band narrower than a
            bin; below 0 for a wider band, which takes the loudest bin from first to last.
        */
        float fraction;
    };

    /** The bins of the pixel band x0 … x0 + 2 of a plot of width w. */
    BandBins binsOfBand (float x0, float w) const;

    /** The level the curve shows for a band. */
    float levelOfBand (const BandBins&) const;

    /** Where the curve is drawn: the plot and the pixel around it that the stroke reaches when
        it lies on the floor or along the top.
    */
    static juce::Rectangle<int> curveArea (juce::Rectangle<float> plot);

    /** The curve's points for a plot of width w: a level for every band of 2 pixels, from the
        plot's left edge to its right.
    */
    const std::vector<float>& computeBands (float w, std::vector<float>& bands);

    /** Every band's bins, for the plot width, order and rate they were worked out for. */
    std::vector<BandBins> bandBins;
    float binsWidth = -1.0f;
    int binsOrder = 0;
    double binsRate = 0.0;

    /** Scratch for the step's points, kept so that a tick allocates nothing. */
    std::vector<float> newBands;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumView)
};
