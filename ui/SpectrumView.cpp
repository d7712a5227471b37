#include "ui/SpectrumView.h"

#include "engine/AudioEngine.h"
#include "look/Palette.h"

#include <algorithm>

namespace
{
constexpr float floorDb = -100.0f;
constexpr float riseFactor = 0.6f;
constexpr float fallFactor = 0.18f;
constexpr float labelFontHeight = 13.5f;
/** A change of a point's level too small to move the curve by a visible fraction of a pixel. */
constexpr float unseenDb = 0.01f;
/** How far the curve's stroke reaches beyond its points: a mitered joint stands out up to three
    widths of the 1.4 px line, then half a pixel of smoothing.
*/
constexpr float strokeReach = 5.0f;

struct FrequencyLine
{
    double hz;
    const char* label;
};

const FrequencyLine frequencyLines[] {
    { 20.0, "20" }, { 50.0, "50" }, { 100.0, "100" }, { 200.0, "200" }, { 500.0, "500" },
    { 1000.0, "1k" }, { 2000.0, "2k" }, { 5000.0, "5k" }, { 10000.0, "10k" }, { 20000.0, "20k" }
};
}

SpectrumView::SpectrumView()
{
    // It fills its own background, so a tick's repaint paints the view alone, not the card
    // and the window behind it.
    setOpaque (true);
    setFftOrder (11);
}

void SpectrumView::setFftOrder (int order)
{
    order = juce::jlimit (10, 12, order);

    if (order == fftOrder && fft != nullptr)
        return;

    fftOrder = order;
    const auto n = (size_t) getFftSize();
    fft = std::make_unique<juce::dsp::FFT> (order);
    window = std::make_unique<juce::dsp::WindowingFunction<float>> (n, juce::dsp::WindowingFunction<float>::hann, false, 0.0f);
    fftData.assign (2 * n, 0.0f);
    levels.assign (n / 2 + 1, floorDb);
    curveStale = true;
}

juce::Rectangle<int> SpectrumView::analyse (const std::atomic<float>* ring, int writePos, double rate)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;

    const auto n = getFftSize();
    AudioEngine::readSpectrumRing (ring, writePos, fftData.data(), n);
    std::fill (fftData.begin() + n, fftData.end(), 0.0f);

    window->multiplyWithWindowingTable (fftData.data(), (size_t) n);
    // The bins up to half the rate, as pairs of real and imaginary parts.
    fft->performRealOnlyForwardTransform (fftData.data(), true);

    // A full-scale sine on a bin reads 1 after the Hann window's gain of 1/2: 4 / N. The level
    // is taken from the bin's power, which spares a square root per bin.
    const auto scaleDb = 20.0f * std::log10 (4.0f / (float) n);

    for (size_t k = 0; k < levels.size(); ++k)
    {
        const auto re = fftData[2 * k], im = fftData[2 * k + 1];
        const auto power = re * re + im * im;
        const auto d = power > 0.0f ? juce::jmax (floorDb, 10.0f * std::log10 (power) + scaleDb) : floorDb;
        auto& level = levels[k];
        level += (d - level) * (d > level ? riseFactor : fallFactor);
    }

    const auto plot = getPlotArea();
    const auto w = plot.getWidth();
    computeBands (w, newBands);

    // What changes lies between the highest and the lowest of the old and the new curve,
    // within the stroke's reach of the points that moved, and within the plot, to which the
    // curve is clipped; a curve that has settled (silence, a steady tone) is not drawn again.
    juce::Rectangle<float> changed;

    if (curveStale || w != paintedWidth)
    {
        changed = plot;
    }
    else
    {
        int first = -1, last = -1;

        for (int i = 0; i < (int) newBands.size(); ++i)
        {
            if (std::abs (newBands[(size_t) i] - paintedBands[(size_t) i]) > unseenDb)
            {
                first = first < 0 ? i : first;
                last = i;
            }
        }

        if (first >= 0)
        {
            // The segments on both sides of a moved point move with it.
            first = juce::jmax (0, first - 1);
            last = juce::jmin ((int) newBands.size() - 1, last + 1);
            auto highest = -60.0f, lowest = 0.0f;

            for (int i = first; i <= last; ++i)
            {
                highest = juce::jmax (highest, newBands[(size_t) i], paintedBands[(size_t) i]);
                lowest = juce::jmin (lowest, newBands[(size_t) i], paintedBands[(size_t) i]);
            }

            // Below the lowest point, old or new, the plot is filled before and after; but the
            // fill's last edge runs from the last point down to the plot's bottom corner.
            const auto bottom = last == (int) newBands.size() - 1 ? plot.getBottom() : yOfDecibels (lowest);
            const auto x0 = plot.getX() + 2.0f * (float) first, x1 = plot.getX() + 2.0f * (float) last;
            changed = juce::Rectangle<float>::leftTopRightBottom (x0, yOfDecibels (highest), x1, bottom)
                          .expanded (strokeReach);
        }
    }

    if (changed.isEmpty())
        return {};

    std::swap (paintedBands, newBands);
    paintedWidth = w;
    curveStale = false;
    // A pixel more than the curve's area: at a fractional scale its edge pixels are shared with
    // what lies around it. The plot keeps clear of the view's edges, where a pixel is shared
    // with the card behind.
    const auto area = changed.getSmallestIntegerContainer().getIntersection (curveArea (plot)).expanded (1)
                          .getIntersection (getLocalBounds().reduced (1));
    repaint (area);
    return area;
}

juce::Rectangle<int> SpectrumView::curveArea (juce::Rectangle<float> plot)
{
    // The stroke lying on the floor or along the top reaches 0.7 px past the plot.
    return plot.getSmallestIntegerContainer().expanded (1);
}

juce::Rectangle<float> SpectrumView::getPlotArea() const
{
    auto area = getLocalBounds().toFloat();
    area.removeFromBottom (juce::jmin (area.getHeight(), 22.0f));
    area.removeFromTop (juce::jmin (area.getHeight(), 6.0f));
    area.removeFromLeft (juce::jmin (area.getWidth(), 38.0f));
    area.removeFromRight (juce::jmin (area.getWidth(), 8.0f));
    return area;
}

float SpectrumView::frequencyToX (double frequency, float left, float width)
{
    return left + width * (float) (std::log (frequency / 20.0) / std::log (1000.0));
}

void SpectrumView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto plot = getPlotArea();
    const auto left = plot.getX(), top = plot.getY(), w = plot.getWidth(), h = plot.getHeight();
    const auto right = plot.getRight(), bottom = plot.getBottom();
    const auto labelStripTop = bounds.getBottom() - juce::jmin (bounds.getHeight(), 22.0f);
    const auto dbColumn = juce::jmin (bounds.getWidth(), 38.0f);

    // The labels lie outside the plot, which is all that a tick repaints: then they are not
    // even laid out.
    const auto drawLabel = [&g] (const juce::String& text, juce::Rectangle<float> box, juce::Justification justification)
    {
        // The glyphs stand within the font's height around the box's centre line.
        if (! g.clipRegionIntersects (box.withSizeKeepingCentre (box.getWidth(), juce::jmin (box.getHeight(), labelFontHeight))
                                          .getSmallestIntegerContainer().expanded (1)))
            return;

        g.setColour (Palette::textDim);
        g.drawText (text, box, justification, false);
    };

    // The card shows only around the plot, so a tick, which repaints inside the plot, fills
    // each pixel once.
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.excludeClipRegion (plot.getSmallestIntegerContainer());
        g.fillAll (Palette::card);
    }

    g.setColour (Palette::valueBox);
    g.fillRect (plot);
    g.setFont (labelFontHeight);

    for (int db = 0; db >= -60; db -= 12)
    {
        const auto y = yOfDecibels ((float) db);
        g.setColour (Palette::outline.withAlpha (0.6f));
        g.fillRect (left, (float) (int) y, w, 1.0f);
        drawLabel (juce::String (db), juce::Rectangle<float> (bounds.getX(), y - 7.0f, juce::jmax (0.0f, dbColumn - 8.0f), 14.0f),
                   juce::Justification::centredRight);
    }

    for (const auto& line : frequencyLines)
    {
        const auto x = frequencyToX (line.hz, left, w);
        g.setColour (Palette::outline.withAlpha (0.35f));
        g.fillRect ((float) (int) x, top, 1.0f, h);
        drawLabel (line.label, juce::Rectangle<float> (x - 20.0f, labelStripTop + 4.0f, 40.0f, 16.0f),
                   juce::Justification::centred);
    }

    // A plot without width has no frequencies to draw: 0 / 0 would make the band's bins.
    if (w > 0.0f)
    {
        // The curve the last step laid out and asked to be drawn; when none is (a new order, a
        // new size, levels set by hand), the one of the levels.
        const auto& bands = ! curveStale && w == paintedWidth ? paintedBands : computeBands (w, newBands);

        // Only the points within the stroke's reach of the area being painted, and one more on
        // each side for the joints there: the rest of the curve would be outlined and clipped
        // away. Where the curve is cut short, its end and the fill's side lie outside the area.
        const auto clip = g.getClipBounds().toFloat();
        const auto reach = strokeReach + 2.0f;
        const auto firstBand = juce::jlimit (0, (int) bands.size() - 1, (int) std::floor ((clip.getX() - reach - left) / 2.0f));
        const auto lastBand = juce::jlimit (firstBand, (int) bands.size() - 1, (int) std::ceil ((clip.getRight() + reach - left) / 2.0f));
        const auto lastX = lastBand == (int) bands.size() - 1 ? right : left + 2.0f * (float) lastBand;

        juce::Path curve;

        for (auto i = firstBand; i <= lastBand; ++i)
        {
            const auto x = left + 2.0f * (float) i;
            const auto y = yOfDecibels (bands[(size_t) i]);

            if (i == firstBand)
                curve.startNewSubPath (x, y);
            else
                curve.lineTo (x, y);
        }

        auto fill = curve;
        fill.lineTo (lastX, bottom);
        fill.lineTo (left + 2.0f * (float) firstBand, bottom);
        fill.closeSubPath();

        // The curve keeps to the plot's frame: the stroke's sharp joints would stand out a few
        // pixels past the top and below the floor, over the labels.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (curveArea (plot));
        g.setGradientFill (juce::ColourGradient (Palette::accent.withAlpha (0.55f), 0.0f, top,
                                                 Palette::accent.withAlpha (0.06f), 0.0f, bottom, false));
        g.fillPath (fill);
        g.setColour (Palette::accentLight);
        g.strokePath (curve, juce::PathStrokeType (1.4f));
    }

    // The frame, with only the sides that reach the area being painted: the framework fills a
    // list of rectangles over every row of their bounds, for the four sides all of the plot's,
    // while a tick repaints inside the plot and reaches the floor or a side at most. The sides
    // shown still go in one list, so that a pixel two of them share at a fractional scale is
    // covered once.
    auto frame = plot;
    const juce::Rectangle<float> sides[] { frame.removeFromTop (1.0f), frame.removeFromBottom (1.0f),
                                           frame.removeFromLeft (1.0f), frame.removeFromRight (1.0f) };
    juce::RectangleList<float> sidesShown;

    for (const auto& side : sides)
        if (g.clipRegionIntersects (side.getSmallestIntegerContainer().expanded (1)))
            sidesShown.addWithoutMerging (side);

    if (! sidesShown.isEmpty())
    {
        g.setColour (Palette::outline);
        g.fillRectList (sidesShown);
    }
}

SpectrumView::BandBins SpectrumView::binsOfBand (float x0, float w) const
{
    const auto half = getFftSize() / 2;
    const auto binWidth = sampleRate / getFftSize();
    const auto b0 = 20.0 * std::pow (1000.0, x0 / w) / binWidth;
    const auto b1 = 20.0 * std::pow (1000.0, (x0 + 2.0f) / w) / binWidth;
    // Bin numbers are clamped before they become integers: a band far outside the spectrum
    // must not turn into an index.
    const auto toBin = [half] (double b) { return (int) juce::jlimit (0.0, (double) half + 1.0, b); };

    // Narrower than a bin: between the two bins around its start.
    if (b1 - b0 < 1.0)
    {
        const auto i = juce::jmin (toBin (b0), half - 1);
        return { i, i + 1, (float) juce::jlimit (0.0, 1.0, b0 - i) };
    }

    // Wider: the loudest of its bins.
    return { toBin (b0), juce::jmin (toBin (b1), half), -1.0f };
}

float SpectrumView::levelOfBand (const BandBins& bins) const
{
    if (bins.fraction >= 0.0f)
        return (1.0f - bins.fraction) * levels[(size_t) bins.first] + bins.fraction * levels[(size_t) bins.last];

    auto value = floorDb;

    for (int k = bins.first; k <= bins.last; ++k)
        value = juce::jmax (value, levels[(size_t) k]);

    return value;
}

const std::vector<float>& SpectrumView::computeBands (float w, std::vector<float>& bands)
{
    bands.clear();

    // A plot without width has no frequencies to draw: 0 / 0 would make the band's bins.
    if (! (w > 0.0f))
        return bands;

    // Which bins each band takes depends on the plot's width, the order and the rate alone.
    if (w != binsWidth || fftOrder != binsOrder || sampleRate != binsRate)
    {
        bandBins.clear();

        for (int x0 = 0; (float) x0 <= w; x0 += 2)
            bandBins.push_back (binsOfBand ((float) x0, w));

        binsWidth = w;
        binsOrder = fftOrder;
        binsRate = sampleRate;
    }

    // Levels beyond the plot's range are drawn at its edge: a change among them shows nothing.
    for (const auto& bins : bandBins)
        bands.push_back (juce::jlimit (-60.0f, 0.0f, levelOfBand (bins)));

    return bands;
}

float SpectrumView::yOfDecibels (float db) const
{
    const auto plot = getPlotArea();
    return juce::jlimit (plot.getY(), plot.getBottom(), plot.getY() + plot.getHeight() * (db / -60.0f));
}
