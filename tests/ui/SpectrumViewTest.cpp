// The spectrum view and the level meters: their maths against known signals, and what they
// draw. The narrow-view case also runs in the sanitized build.

#include "UiTestSupport.h"

#include "engine/AudioEngine.h"
#include "look/Palette.h"
#include "ui/SpectrumView.h"
#include "ui/VMeter.h"

using namespace ui_testing;

namespace
{
constexpr double rate = 48000.0;

/** A ring like the engine's whose newest samples hold a signal. */
struct Ring
{
    Ring() { for (auto& s : samples) s.store (0.0f); }

    /** Writes count samples of a sine of that frequency ending at writePos, the rest silent. */
    void sine (double hz, float amplitude, int count, int end)
    {
        writePos = end & (AudioEngine::spectrumSize - 1);

        for (int i = 0; i < count; ++i)
        {
            const auto index = (writePos - count + i) & (AudioEngine::spectrumSize - 1);
            samples[index].store (amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate));
        }
    }

    std::atomic<float> samples[AudioEngine::spectrumSize];
    int writePos = 0;
};

/** A component's picture as the window keeps it: painted whole once, then only where it asks
    to be repainted, at an interface scale, where its pixels are not its logical ones.
*/
class Screen
{
public:
    Screen (juce::Component& c, float interfaceScale)
        : component (c), scale (interfaceScale),
          pixels ((c.getLocalBounds().toFloat() * interfaceScale).getSmallestIntegerContainer()),
          shown (snapshot())
    {
    }

    /** Paints the areas, in the window's pixels as it rounds each out, over what it showed. */
    void repaint (const juce::RectangleList<int>& areas)
    {
        juce::RectangleList<int> clip;

        for (const auto& area : areas)
            clip.add ((area.toFloat() * scale).getSmallestIntegerContainer());

        paintInto (shown, clip);
    }

    /** The pixels that differ clearly from a whole new picture. A level that moved too little
        to be repainted leaves a smoothed edge pixel up to a dozen levels off; a pixel of an
        old picture left behind differs by far more.
    */
    int stalePixels()
    {
        const auto picture = snapshot();
        const juce::Image::BitmapData kept (shown, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData whole (picture, juce::Image::BitmapData::readOnly);
        int stale = 0;

        for (int y = 0; y < whole.height; ++y)
            for (int x = 0; x < whole.width; ++x)
                stale += colourDistance (kept.getPixelColour (x, y), whole.getPixelColour (x, y)) > 24 ? 1 : 0;

        return stale;
    }

private:
    // Painted as the window paints it: the picture at the scale, from its origin, where the
    // clip allows.
    void paintInto (juce::Image& image, const juce::RectangleList<int>& clip)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
    }

    juce::Image snapshot()
    {
        juce::Image image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true);
        paintInto (image, pixels);
        return image;
    }

    juce::Component& component;
    const float scale;
    const juce::Rectangle<int> pixels;
    juce::Image shown;
};

int peakBin (const SpectrumView& view)
{
    return (int) (std::max_element (view.levels.begin(), view.levels.end()) - view.levels.begin());
}
}

TEST (SpectrumView, FullScaleSineOnABinReadsZeroDecibelsOnceSmoothed)
{
    for (int order : { 10, 11, 12 })
    {
        SCOPED_TRACE (order);
        SpectrumView view;
        view.setFftOrder (order);
        const auto n = 1 << order;
        const int bin = 100;

        // Only the newest n samples hold the tone, and they straddle the ring's wrap: read in
        // any other order the tone would break up and lose its peak.
        Ring ring;
        ring.sine (bin * rate / n, 1.0f, n, n / 2);

        for (int tick = 0; tick < 10; ++tick)
            view.analyse (ring.samples, ring.writePos, rate);

        EXPECT_EQ (peakBin (view), bin);
        EXPECT_NEAR (view.levels[(size_t) bin], 0.0f, 0.5f);
        EXPECT_LT (view.levels[(size_t) bin + 10], -60.0f);
        EXPECT_LT (view.levels[(size_t) bin - 10], -60.0f);
        EXPECT_EQ (view.sampleRate, rate);
    }
}

TEST (SpectrumView, RisesFastAndFallsSlowly)
{
    SpectrumView view;
    const auto n = view.getFftSize();
    const int bin = 64;
    Ring tone, silence;
    tone.sine (bin * rate / n, 1.0f, n, n);

    // From the floor, 0.6 of the way up per tick; back down, 0.18 of the way per tick.
    view.analyse (tone.samples, tone.writePos, rate);
    EXPECT_NEAR (view.levels[(size_t) bin], -100.0f + 0.6f * 100.0f, 0.5f);

    for (int tick = 0; tick < 20; ++tick)
        view.analyse (tone.samples, tone.writePos, rate);

    const auto top = view.levels[(size_t) bin];
    view.analyse (silence.samples, 0, rate);
    EXPECT_NEAR (view.levels[(size_t) bin], top + 0.18f * (-100.0f - top), 0.01f);

    for (int tick = 0; tick < 200; ++tick)
        view.analyse (silence.samples, 0, 0.0);

    for (auto level : view.levels)
        ASSERT_NEAR (level, -100.0f, 0.01f);

    // No rate from the engine: the axis keeps 48 kHz.
    EXPECT_EQ (view.sampleRate, 48000.0);
}

TEST (SpectrumView, OrdersAreClampedAndANewOrderStartsFromTheFloor)
{
    const std::pair<int, int> cases[] { { 9, 10 }, { 10, 10 }, { 11, 11 }, { 12, 12 }, { 13, 12 }, { -4, 10 } };

    for (auto [asked, order] : cases)
    {
        SpectrumView view;
        view.setFftOrder (asked);
        EXPECT_EQ (view.fftOrder, order) << asked;
        EXPECT_EQ ((int) view.levels.size(), (1 << order) / 2 + 1) << asked;
    }

    SpectrumView view;
    view.levels[3] = -20.0f;
    view.setFftOrder (11);
    EXPECT_EQ (view.levels[3], -20.0f);
    view.setFftOrder (12);
    EXPECT_EQ (view.levels[3], -100.0f);
}

TEST (SpectrumView, DrawsATonesPeakAtItsFrequency)
{
    SpectrumView view;
    view.setSize (600, 300);
    const auto n = view.getFftSize();
    const int bin = 43;  // 1007.8 Hz
    Ring ring;
    ring.sine (bin * rate / n, 1.0f, n, n);

    for (int tick = 0; tick < 10; ++tick)
        view.analyse (ring.samples, ring.writePos, rate);

    const auto image = paintComponent (view, Palette::card);
    const auto plot = view.getPlotArea();
    const auto expectedX = SpectrumView::frequencyToX (bin * rate / n, plot.getX(), plot.getWidth());

    // The curve's highest point, in its stroke colour.
    int topY = image.getHeight(), topX = -1;

    for (int x = (int) plot.getX() + 2; x < (int) plot.getRight() - 1; ++x)
        for (int y = (int) plot.getY() + 1; y < topY; ++y)
            if (colourDistance (image.getPixelAt (x, y), Palette::accentLight) < 40)
            {
                topY = y;
                topX = x;
                break;
            }

    EXPECT_NEAR ((float) topX, expectedX, 4.0f);
    EXPECT_LT (topY, plot.getY() + 6.0f);  // 0 dB is the top of the plot
}

TEST (SpectrumView, WhatATickRepaintsBringsTheWholePictureUpToDate)
{
    // The window keeps what it showed outside the area a tick repaints: after every tick, the
    // pixels there must be those of a whole new picture. A voice whose pitch glides, a breath
    // of noise that lifts the whole curve off the floor, and then a steady tone make the curve
    // rise, fall, move sideways and settle, with sharp peaks whose mitered joints stand out
    // past the curve's points. At the scales of the interface, where the view's pixels are not
    // its logical ones.
    for (const auto scale : { 1.0f, 1.15f, 1.3f })
    {
        SCOPED_TRACE (juce::String (scale));
        SpectrumView view;
        view.setSize (600, 262);
        Screen screen (view, scale);
        Ring ring;
        int staleTicks = 0, lastRepaint = -1;

        for (int tick = 0; tick < 140; ++tick)
        {
            const auto n = view.getFftSize();
            const auto t = tick / 30.0;
            const auto pitch = 150.0 + 60.0 * std::sin (2.0 * t);
            const auto voiced = tick < 40 || (tick >= 50 && tick < 70);
            juce::Random noise (tick);

            for (int i = 0; i < n; ++i)
            {
                double value = 0.0;

                if (tick >= 40 && tick < 50)
                    value = 0.1 * (noise.nextDouble() - 0.5);
                else if (tick >= 70)
                    value = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate);
                else if (voiced)
                    for (int h = 1; h <= 12; ++h)
                        value += 0.3 / h * std::sin (2.0 * juce::MathConstants<double>::pi * pitch * h * i / rate);

                ring.samples[i].store ((float) value);
            }

            ring.writePos = n;
            const auto area = view.analyse (ring.samples, ring.writePos, rate);
            lastRepaint = area.isEmpty() ? lastRepaint : tick;
            screen.repaint (juce::RectangleList<int> (area));
            const auto stale = screen.stalePixels();
            staleTicks += stale > 0 ? 1 : 0;
            EXPECT_EQ (stale, 0) << "tick " << tick << ", repainted " << area.toString();
        }

        EXPECT_EQ (staleTicks, 0);
        // The tone settles, and the voice's harmonics fall below the plot: the last ticks
        // repaint nothing.
        EXPECT_GT (lastRepaint, 70);
        EXPECT_LT (lastRepaint, 125);
    }
}

TEST (SpectrumView, AViewTooNarrowForItsPlotDrawsNoCurve)
{
    // 38 px of decibel labels and an 8 px margin leave no plot below 47 px; the levels are
    // loud, so any curve would show. Run in the sanitized build: without width, a band's
    // bins are 0 / 0.
    struct Case { int width; bool stroke; };
    const Case cases[] { { 0, false }, { 1, false }, { 30, false }, { 46, false }, { 47, false }, { 60, true } };

    for (const auto& c : cases)
    {
        // At 1 Hz every band lies beyond the spectrum's last bin.
        for (double sampleRate : { 48000.0, 8000.0, 1.0 })
        {
            SCOPED_TRACE (juce::String (c.width) + " px at " + juce::String (sampleRate) + " Hz");
            SpectrumView view;
            std::fill (view.levels.begin(), view.levels.end(), -30.0f);
            view.sampleRate = sampleRate;
            view.setSize (c.width, 120);

            juce::Image image (juce::Image::ARGB, juce::jmax (1, c.width), 120, true);
            {
                juce::Graphics g (image);
                g.fillAll (Palette::card);
                view.paint (g);
            }

            // The plot's floor is 22 px of frequency labels above the view's bottom.
            const auto floorY = image.getHeight() - 22;
            int strokePixels = 0, raisedPixels = 0;

            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    // The curve's stroke and fill are the only strongly blue pixels.
                    const auto pixel = image.getPixelAt (x, y);

                    if (pixel.getBlue() - pixel.getRed() > 100)
                    {
                        ++strokePixels;
                        raisedPixels += y < floorY - 3 ? 1 : 0;
                    }
                }

            if (! c.stroke)
                EXPECT_EQ (strokePixels, 0) << "no curve";
            else if (sampleRate > 1.0)
                EXPECT_GT (raisedPixels, 0) << "the curve at -30 dB";
            else
                EXPECT_EQ (raisedPixels, 0) << "every band beyond the last bin lies on the floor";
        }
    }
}

TEST (SpectrumView, BandsBeyondTheLastBinUseItOrLieOnTheFloor)
{
    // At 8 kHz the spectrum ends at 4 kHz: the bands reaching past it take the last bins, the
    // plot far right of it lies on the floor.
    SpectrumView view;
    view.setSize (600, 300);
    view.sampleRate = 8000.0;
    std::fill (view.levels.begin(), view.levels.end(), -100.0f);
    view.levels.back() = -30.0f;
    view.levels[view.levels.size() - 2] = -30.0f;

    const auto image = paintComponent (view, Palette::card);
    const auto plot = view.getPlotArea();

    const auto curveAtMinus30 = [&] (double hz)
    {
        const auto x = (int) SpectrumView::frequencyToX (hz, plot.getX(), plot.getWidth());
        const auto y = (int) (plot.getY() + plot.getHeight() / 2);

        for (int dy = -3; dy <= 3; ++dy)
            if (colourDistance (image.getPixelAt (x, y + dy), Palette::accentLight) < 60)
                return true;

        return false;
    };

    EXPECT_TRUE (curveAtMinus30 (3950.0));
    EXPECT_FALSE (curveAtMinus30 (10000.0));
    EXPECT_FALSE (curveAtMinus30 (1000.0));
}

//==============================================================================
TEST (LevelMeter, PeaksOnTheSixtyDecibelScale)
{
    const std::pair<float, float> cases[] {
        { 0.0f, 0.0f }, { -0.5f, 0.0f }, { 0.001f, 0.0f }, { 0.0005f, 0.0f }, { 0.01f, 1.0f / 3.0f },
        { 0.1f, 2.0f / 3.0f }, { 1.0f, 1.0f }, { 2.0f, 1.0f }, { std::nanf (""), 0.0f }
    };

    for (auto [peak, value] : cases)
        EXPECT_NEAR (VMeter::toMeterScale (peak), value, 1.0e-4f) << peak;
}

TEST (LevelMeter, PeakMarkerHoldsForThirtyTicksThenFalls)
{
    VMeter meter ({ "L", "R" });
    meter.setLevel (1, 1.0f);
    ASSERT_EQ (meter.peaks[1], 1.0f);
    ASSERT_EQ (meter.holdTicks[1], 30);

    for (int tick = 0; tick < 30; ++tick)
        meter.setLevel (1, 0.0f);

    EXPECT_EQ (meter.peaks[1], 1.0f);
    EXPECT_EQ (meter.levels[1], 0.0f);

    meter.setLevel (1, 0.0f);
    EXPECT_NEAR (meter.peaks[1], 0.985f, 1.0e-6f);

    for (int tick = 0; tick < 9; ++tick)
        meter.setLevel (1, 0.0f);

    EXPECT_NEAR (meter.peaks[1], 1.0f - 10 * 0.015f, 1.0e-5f);

    // A new maximum during the fall sets the marker at once and holds it again.
    meter.setLevel (1, 0.95f);
    EXPECT_EQ (meter.peaks[1], VMeter::toMeterScale (0.95f));
    EXPECT_EQ (meter.holdTicks[1], 30);

    // The marker never falls below 0, and the other channel never moved.
    for (int tick = 0; tick < 200; ++tick)
        meter.setLevel (1, 0.0f);

    EXPECT_EQ (meter.peaks[1], 0.0f);
    EXPECT_EQ (meter.peaks[0], 0.0f);

    // A channel the meter does not have is ignored.
    VMeter mono ({ "MIC" });
    mono.setLevel (1, 1.0f);
    mono.setLevel (-1, 1.0f);
    EXPECT_EQ (mono.levels, std::vector<float> { 0.0f });
}

TEST (LevelMeter, DrawsItsColourBands)
{
    VMeter meter ({ "MIC" });
    meter.setSize (80, 426);  // a 400 px bar: segments of 10 px
    meter.setLevel (0, 1.0f);
    const auto full = paintComponent (meter, Palette::card);

    // The bar: 18 px centred right of the 30 px scale and its 6 px gap; bottom at 426 - 20.
    const auto barX = 36 + (44 - 18) / 2 + 9;
    const auto segmentY = [] (int j) { return 406 - j * 10 - 5; };

    EXPECT_LT (colourDistance (full.getPixelAt (barX, segmentY (0)), Palette::meterGreen), 8);
    EXPECT_LT (colourDistance (full.getPixelAt (barX, segmentY (20)), Palette::meterGreen.interpolatedWith (Palette::meterYellow, 0.5125f / 0.85f)), 8);
    EXPECT_LT (colourDistance (full.getPixelAt (barX, segmentY (35)), Palette::warning), 8);
    EXPECT_LT (colourDistance (full.getPixelAt (barX, segmentY (39)), Palette::danger), 8);

    // At -30 dB only the lower half is lit, and the marker stays at the old peak at the top.
    meter.setLevel (0, juce::Decibels::decibelsToGain (-30.0f));
    const auto half = paintComponent (meter, Palette::card);
    const auto unlit = Palette::card.interpolatedWith (Palette::outline, 0.55f);
    EXPECT_LT (colourDistance (half.getPixelAt (barX, segmentY (18)), Palette::meterGreen.interpolatedWith (Palette::meterYellow, 0.4625f / 0.85f)), 8);
    EXPECT_LT (colourDistance (half.getPixelAt (barX, segmentY (25)), unlit), 8);
    EXPECT_LT (colourDistance (half.getPixelAt (barX, 5), Palette::card.interpolatedWith (Palette::text, 0.8f)), 12);
}

TEST (LevelMeter, WhatASetLevelRepaintsBringsTheWholePictureUpToDate)
{
    // As with the spectrum: after every tick, what the window keeps must be the whole new
    // picture. A stereo meter through a voice's syllables, a level held while its marker
    // waits and falls, a fall too slow to repaint at each tick, a jump to full scale and
    // silence. At the scales of the interface.
    const auto levelAt = [] (int tick, int channel)
    {
        const auto t = tick / 30.0;

        if (tick < 60)
            return (float) ((channel == 0 ? 0.5 : 0.35) * std::pow (std::sin (juce::MathConstants<double>::pi * 4.7 * t), 2.0));

        if (tick < 100)
            return 0.2f;

        if (tick < 126)
            return 0.1f * std::pow (0.988f, (float) (tick - 100));

        return tick < 136 ? 1.0f : 0.0f;
    };

    for (const auto scale : { 1.0f, 1.15f, 1.3f })
    {
        SCOPED_TRACE (juce::String (scale));
        VMeter meter ({ "L", "R" });
        meter.setSize (96, 233);
        Screen screen (meter, scale);
        int repaintedTicks = 0;

        for (int tick = 0; tick < 290; ++tick)
        {
            juce::RectangleList<int> areas;

            for (int channel = 0; channel < 2; ++channel)
                areas.add (meter.setLevel (channel, levelAt (tick, channel)));

            repaintedTicks += areas.isEmpty() ? 0 : 1;
            screen.repaint (areas);
            EXPECT_EQ (screen.stalePixels(), 0) << "tick " << tick << ", repainted " << areas.getBounds().toString();

            // While the marker holds, a fall of a tenth of a decibel a tick moves the bar by
            // less than it repaints for, yet the picture follows it: at its end it is that of
            // the level itself under the held marker.
            if (tick == 125)
            {
                VMeter direct ({ "L", "R" });
                direct.setSize (meter.getWidth(), meter.getHeight());

                for (int channel = 0; channel < 2; ++channel)
                {
                    direct.setLevel (channel, levelAt (99, channel));
                    direct.setLevel (channel, levelAt (tick, channel));
                }

                const auto drifted = paintComponent (meter, Palette::card), set = paintComponent (direct, Palette::card);
                int differing = 0;

                for (int y = 0; y < set.getHeight(); ++y)
                    for (int x = 0; x < set.getWidth(); ++x)
                        differing += colourDistance (drifted.getPixelAt (x, y), set.getPixelAt (x, y)) > 24 ? 1 : 0;

                EXPECT_EQ (differing, 0);
            }
        }

        // The marker has fallen and silence has settled: nothing more is repainted.
        EXPECT_TRUE (meter.setLevel (0, 0.0f).isEmpty());
        EXPECT_GT (repaintedTicks, 150);

        // A level a decibel from the one shown repaints a few segments, not the whole bar.
        meter.setLevel (0, juce::Decibels::decibelsToGain (-20.0f));
        const auto bars = meter.getBarsArea();
        const auto step = meter.setLevel (0, juce::Decibels::decibelsToGain (-21.0f)).getBounds();
        EXPECT_TRUE (bars.contains (step)) << step.toString();
        EXPECT_LT (step.getHeight(), bars.getHeight() / 8) << step.toString();
    }
}
