#include "ui/VMeter.h"

#include "look/Palette.h"

VMeter::VMeter (const juce::StringArray& names)
    : channelNames (names),
      levels ((size_t) names.size(), 0.0f),
      peaks ((size_t) names.size(), 0.0f),
      holdTicks ((size_t) names.size(), 0),
      shownLevels ((size_t) names.size(), 0.0f),
      shownPeaks ((size_t) names.size(), 0.0f)
{
    // It fills its own background, so a tick's repaint paints the meter alone, not the card
    // and the window behind it.
    setOpaque (true);
}

juce::Rectangle<float> VMeter::getBarsGroup (juce::Rectangle<float> area) const
{
    const auto count = getNumChannels();
    const auto barWidth = count == 1 ? 18.0f : 12.0f;
    const auto groupWidth = count == 1 ? barWidth : (float) count * barWidth + (float) (count - 1) * 12.0f;
    const auto x = area.getX() + juce::jmax (0.0f, (area.getWidth() - groupWidth) / 2.0f);
    return { x, area.getY(), groupWidth, area.getHeight() };
}

juce::Rectangle<int> VMeter::getBarsArea() const
{
    // The bars right of the scale column and its gap, above the names; the peak marker
    // reaches a pixel above the bars, into the top margin. The area keeps clear of the
    // meter's edges: at a fractional scale an edge pixel is shared with the card behind, and a
    // repaint that touched it would paint the whole window behind the meter again.
    const auto bounds = getLocalBounds();
    auto area = bounds.toFloat().withTrimmedBottom (juce::jmin ((float) bounds.getHeight(), 20.0f));
    area.removeFromLeft (juce::jmin (area.getWidth(), 36.0f));
    area.removeFromTop (juce::jmin (area.getHeight(), 6.0f));
    return getBarsGroup (area).getSmallestIntegerContainer().expanded (1).getIntersection (bounds.reduced (1));
}

float VMeter::toMeterScale (float linearPeak)
{
    if (! (linearPeak > 0.0f))
        return 0.0f;

    const auto db = 20.0f * std::log10 (linearPeak);
    return db <= -60.0f ? 0.0f : juce::jmin (1.0f, (db + 60.0f) / 60.0f);
}

juce::Colour VMeter::segmentColour (float position)
{
    if (position > 0.95f)
        return Palette::danger;

    if (position > 0.85f)
        return Palette::warning;

    return Palette::meterGreen.interpolatedWith (Palette::meterYellow, position / 0.85f);
}

const juce::RectangleList<int>& VMeter::setLevel (int channel, float linearPeak)
{
    repainted.clear();

    if (! juce::isPositiveAndBelow (channel, getNumChannels()))
        return repainted;

    const auto c = (size_t) channel;
    const auto v = toMeterScale (linearPeak);
    levels[c] = v;
    // Against the level shown, so that a slow drift shows once it adds up.
    const auto moved = std::abs (v - shownLevels[c]) > 0.002f;

    if (v >= peaks[c])
    {
        // A steady level or lasting silence leaves the picture as it is.
        const auto changed = v != shownLevels[c] || v != shownPeaks[c];
        peaks[c] = v;
        holdTicks[c] = holdTicksAfterPeak;

        if (changed)
            showChannel (c);
    }
    else if (holdTicks[c] > 0)
    {
        --holdTicks[c];

        if (moved)
            showChannel (c);
    }
    else if (peaks[c] > 0.0f)
    {
        peaks[c] = juce::jmax (0.0f, peaks[c] - fallPerTick);
        showChannel (c);
    }
    else if (moved)
    {
        showChannel (c);
    }

    return repainted;
}

void VMeter::showChannel (size_t c)
{
    const auto layout = getLayout();
    const auto x = layout.firstBarX + (float) c * (layout.barWidth + 12.0f);
    const auto yOf = [&layout] (float value) { return layout.bottom - value * layout.barHeight; };
    const auto span = [&] (float y0, float y1)
    {
        return juce::Rectangle<float>::leftTopRightBottom (x, juce::jmin (y0, y1), x + layout.barWidth, juce::jmax (y0, y1));
    };

    // A segment is lit by the level at its centre: those between the two levels change, and a
    // segment's height more on each side holds them whole.
    const auto segment = layout.barHeight / (float) numSegments;
    juce::RectangleList<float> changed;

    if (levels[c] != shownLevels[c])
        changed.add (span (yOf (shownLevels[c]), yOf (levels[c])).expanded (0.0f, segment));

    // The marker is 2 px tall, a pixel above its level.
    if (peaks[c] != shownPeaks[c])
        for (const auto peak : { shownPeaks[c], peaks[c] })
            if (peak > 0.01f)
                changed.add (span (yOf (peak) - 1.0f, yOf (peak) + 1.0f).expanded (0.0f, 1.0f));

    shownLevels[c] = levels[c];
    shownPeaks[c] = peaks[c];

    // A pixel more on each side: at a fractional scale the edge pixels are shared with what
    // lies around. Within the bars' area, which keeps clear of the meter's edges.
    const auto bars = getBarsArea();

    for (const auto& area : changed)
    {
        const auto pixels = area.getSmallestIntegerContainer().expanded (1).getIntersection (bars);

        if (! pixels.isEmpty())
        {
            repaint (pixels);
            repainted.add (pixels);
        }
    }
}

VMeter::Layout VMeter::getLayout() const
{
    Layout layout {};
    auto area = getLocalBounds().toFloat();
    layout.names = area.removeFromBottom (juce::jmin (area.getHeight(), 20.0f));
    area.removeFromTop (juce::jmin (area.getHeight(), 6.0f));
    layout.top = area.getY();
    layout.barHeight = area.getHeight();
    layout.bottom = area.getBottom();
    layout.scale = area.removeFromLeft (juce::jmin (area.getWidth(), 30.0f));
    area.removeFromLeft (juce::jmin (area.getWidth(), 6.0f));
    layout.firstBarX = getBarsGroup (area).getX();
    layout.barWidth = getNumChannels() == 1 ? 18.0f : 12.0f;
    return layout;
}

void VMeter::paint (juce::Graphics& g)
{
    g.fillAll (Palette::card);

    const auto layout = getLayout();
    const auto barHeight = layout.barHeight, bottom = layout.bottom, barWidth = layout.barWidth;

    // A tick repaints parts of the bars alone: texts outside the area being painted are not
    // even laid out, and segments outside it not drawn.
    const auto drawText = [&g] (const juce::String& text, juce::Rectangle<float> box, float fontHeight, juce::Justification justification)
    {
        // The glyphs stand within the font's height around the box's centre line.
        if (! g.clipRegionIntersects (box.withSizeKeepingCentre (box.getWidth(), juce::jmin (box.getHeight(), fontHeight))
                                          .getSmallestIntegerContainer().expanded (1)))
            return;

        g.setFont (fontHeight);
        g.setColour (Palette::textDim);
        g.drawText (text, box, justification, false);
    };

    for (int db = 0; db >= -60; db -= 6)
    {
        const auto y = layout.top + (1.0f - (float) (db + 60) / 60.0f) * barHeight;
        drawText (juce::String (db), juce::Rectangle<float> (layout.scale.getX(), y - 7.0f, juce::jmax (0.0f, layout.scale.getWidth() - 2.0f), 14.0f),
                  13.5f, juce::Justification::centredRight);
    }

    const auto clip = g.getClipBounds().toFloat();
    const auto t = barHeight / (float) numSegments;
    auto x = layout.firstBarX;

    for (int ch = 0; ch < getNumChannels(); ++ch)
    {
        const auto level = shownLevels[(size_t) ch];

        // Each lit segment has a colour of its own; the unlit ones share one and go to the
        // framework together, as one shape instead of one per segment.
        juce::RectangleList<float> unlit;

        for (int j = 0; j < numSegments; ++j)
        {
            const auto p = ((float) j + 0.5f) / (float) numSegments;
            const juce::Rectangle<float> segment (x, bottom - (float) (j + 1) * t + 0.5f, barWidth, t - 1.2f);

            if (! segment.expanded (1.0f).intersects (clip))
                continue;

            if (level >= p)
            {
                g.setColour (segmentColour (p));
                g.fillRect (segment);
            }
            else
            {
                unlit.addWithoutMerging (segment);
            }
        }

        g.setColour (Palette::outline.withAlpha (0.55f));
        g.fillRectList (unlit);

        const auto peak = shownPeaks[(size_t) ch];

        if (peak > 0.01f)
        {
            g.setColour (Palette::text.withAlpha (0.8f));
            g.fillRect (x, bottom - peak * barHeight - 1.0f, barWidth, 2.0f);
        }

        drawText (channelNames[ch], juce::Rectangle<float> (x - 10.0f, layout.names.getY(), barWidth + 20.0f, layout.names.getHeight()),
                  14.0f, juce::Justification::centred);

        x += barWidth + 12.0f;
    }
}
