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
/** A change of a bin's level too small to move the curve by a visible fraction of a pixel. */
constexpr float unseenDb = 0.01f;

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
    paintedLevels.assign (levels.size(), floorDb);
    curveStale = true;
}

void SpectrumView::analyse (const std::atomic<float>* ring, int writePos, double rate)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;

    const auto n = getFftSize();
    AudioEngine::readSpectrumRing (ring, writePos, fftData.data(), n);
    std::fill (fftData.begin() + n, fftData.end(), 0.0f);

    window->multiplyWithWindowingTable (fftData.data(), (size_t) n);
    fft->performFrequencyOnlyForwardTransform (fftData.data(), false);

    // A full-scale sine on a bin reads 1 after the Hann window's gain of 1/2: 4 / N.
    const auto scale = 4.0f / (float) n;

    auto moved = curveStale;

    for (size_t k = 0; k < levels.size(); ++k)
    {
        const auto m = fftData[k] * scale;
        const auto d = juce::jmax (floorDb, m > 0.0f ? 20.0f * std::log10 (m) : floorDb);
        auto& level = levels[k];
        level += (d - level) * (d > level ? riseFactor : fallFactor);
        moved = moved || std::abs (level - paintedLevels[k]) > unseenDb;
    }

    // A curve that has settled (silence, a steady tone) is not drawn again. What changes lies
    // in the plot below the higher of the old and the new curve: no point of a curve stands
    // above its loudest bin. The stroke reaches a pixel past the curve and the plot's edges.
    if (moved)
    {
        const auto loudest = [] (const std::vector<float>& v) { return *std::max_element (v.begin(), v.end()); };
        const auto highest = curveStale ? 0.0f : juce::jmax (loudest (levels), loudest (paintedLevels));
        std::copy (levels.begin(), levels.end(), paintedLevels.begin());
        curveStale = false;

        const auto plot = getPlotArea();
        const auto changed = plot.withTop (yOfDecibels (highest)).withBottom (plot.getBottom());
        repaint (changed.getSmallestIntegerContainer().expanded (2).getIntersection (getLocalBounds()));
    }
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

float SpectrumView::bandLevel (float x0, float w) const
{
    const auto half = getFftSize() / 2;
    const auto binWidth = sampleRate / getFftSize();
    const auto b0 = 20.0 * std::pow (1000.0, x0 / w) / binWidth;
    const auto b1 = 20.0 * std::pow (1000.0, (x0 + 2.0f) / w) / binWidth;
    // Bin numbers are clamped before they become integers: a band far outside the spectrum
    // must not turn into an index.
    const auto toBin = [half] (double b) { return (int) juce::jlimit (0.0, (double) half + 1.0, b); };

    if (b1 - b0 < 1.0)
    {
        const auto i = juce::jmin (toBin (b0), half - 1);
        const auto fraction = (float) juce::jlimit (0.0, 1.0, b0 - i);
        return (1.0f - fraction) * levels[(size_t) i] + fraction * levels[(size_t) i + 1];
    }

    const auto lo = toBin (b0);
    const auto hi = juce::jmin (toBin (b1), half);
    auto value = floorDb;

    for (int k = lo; k <= hi; ++k)
        value = juce::jmax (value, levels[(size_t) k]);

    return value;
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
        if (! g.clipRegionIntersects (box.getSmallestIntegerContainer().expanded (2)))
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
        juce::Path curve;

        for (int x0 = 0; (float) x0 <= w; x0 += 2)
        {
            const auto y = yOfDecibels (bandLevel ((float) x0, w));

            if (x0 == 0)
                curve.startNewSubPath (left + (float) x0, y);
            else
                curve.lineTo (left + (float) x0, y);
        }

        auto fill = curve;
        fill.lineTo (right, bottom);
        fill.lineTo (left, bottom);
        fill.closeSubPath();

        g.setGradientFill (juce::ColourGradient (Palette::accent.withAlpha (0.55f), 0.0f, top,
                                                 Palette::accent.withAlpha (0.06f), 0.0f, bottom, false));
        g.fillPath (fill);
        g.setColour (Palette::accentLight);
        g.strokePath (curve, juce::PathStrokeType (1.4f));
    }

    g.setColour (Palette::outline);
    g.drawRect (plot, 1.0f);
}

float SpectrumView::yOfDecibels (float db) const
{
    const auto plot = getPlotArea();
    return juce::jlimit (plot.getY(), plot.getBottom(), plot.getY() + plot.getHeight() * (db / -60.0f));
}
