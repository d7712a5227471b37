/*
 * Draws the detailed health view from a cached HealthInfo, which a 5 Hz timer refreshes through
 * getInfo. paint cuts rows off the top of one shrinking area, so each section's position depends
 * on every section above it. The margin box is a real child that must line up with a painted row.
 * paintBreakdown therefore records the breakdown card's top in breakdownTop and runs resized again
 * whenever it moves. Reset and margin changes go to the owner's callbacks.
 */
#include "ui/HealthPanel.h"

#include "look/Palette.h"
#include "look/Utf8.h"
#include "platform/WholeNumberText.h"

namespace
{
juce::Font plainFont (float height) { return juce::Font (height, juce::Font::plain); }
juce::Font boldFont (float height)  { return juce::Font (height, juce::Font::bold); }

/** Takes a row from the top, never more than is left. */
juce::Rectangle<float> takeRow (juce::Rectangle<float>& area, float height)
{
    // Once the area is used up, later rows come out with zero height.
    return area.removeFromTop (juce::jmin (height, area.getHeight()));
}

void drawBar (juce::Graphics& g, juce::Rectangle<float> track, float proportion, juce::Colour fill)
{
    g.setColour (Palette::outline);
    g.fillRoundedRectangle (track, 4.0f);

    // Zero or a negative proportion leaves only the track. Values above 1 are clamped to a full
    // bar: an effect load of 0.3 against a share of 0.2 gives 1.5, which draws full.
    if (proportion > 0.0f)
    {
        g.setColour (fill);
        g.fillRoundedRectangle (track.withWidth (track.getWidth() * juce::jlimit (0.0f, 1.0f, proportion)), 4.0f);
    }
}

// Each item's id is its millisecond value, so the selected id is the margin itself.
const int marginChoices[] { 2, 5, 10, 20 };
}

HealthPanel::HealthPanel (std::function<HealthInfo()> getter,
                          std::function<void()> reset,
                          std::function<void (int)> marginChanged)
    : getInfo (std::move (getter)),
      onReset (std::move (reset)),
      onMarginChanged (std::move (marginChanged))
{
    resetButton.setButtonText (utf8 ("回数をリセット"));
    resetButton.onClick = [this]
    {
        if (onReset)
            onReset();

        // Reading the figures again right after the reset shows the cleared counts now, not at the
        // next tick up to 200 ms later.
        if (getInfo)
            info = getInfo();

        repaint();
    };
    addAndMakeVisible (resetButton);

    for (auto ms : marginChoices)
        marginBox.addItem (juce::String (ms) + " ms", ms);

    marginBox.onChange = [this]
    {
        const auto id = marginBox.getSelectedId();

        // getSelectedId is 0 when no item is selected; 1 is then passed on instead.
        if (onMarginChanged)
            onMarginChanged (id > 0 ? id : 1);
    };
    marginBox.setTooltip (utf8 ("安定モードの貯めの余裕。大きいほど音切れしにくく、そのぶん遅延が増えます"));
    addAndMakeVisible (marginBox);

    if (getInfo)
        info = getInfo();

    // dontSendNotification keeps the initial selection from calling onMarginChanged.
    marginBox.setSelectedId (info.marginMs, juce::dontSendNotification);
    marginBox.setVisible (info.stableMode);
    // The height is 406 fixed pixels plus 24 per effect row, with at least one row for the
    // empty-list line; three effects give 478.
    setSize (470, 24 * juce::jmax (1, (int) info.effects.size()) + 406);
    startTimerHz (5);
}

juce::Colour HealthPanel::statusColour (const HealthInfo& i)
{
    if (i.cpuLoad >= 0.9f)
        return Palette::danger;

    if (i.cpuLoad >= 0.7f || (i.secondsSinceDropout >= 0.0 && i.secondsSinceDropout < 60.0))
        return Palette::warning;

    return Palette::running;
}

juce::String HealthPanel::lastDropoutText (double seconds)
{
    // A negative value means no dropout yet; HealthInfo starts at -1.
    if (seconds < 0.0)
        return utf8 ("まだありません");

    // Times are truncated, not rounded: 59.9 seconds shows 59 seconds, and 125 seconds shows 2
    // minutes.
    if (seconds < 60.0)
        return utf8 ("最後：") + juce::String ((juce::int64) seconds) + utf8 (" 秒前");

    return utf8 ("最後：") + juce::String ((juce::int64) (seconds / 60.0)) + utf8 (" 分前");
}

juce::String HealthPanel::stableBufferText (const HealthInfo& i)
{
    return utf8 ("貯め ") + juce::String (i.bufferedMs, 1) + " / " + juce::String (i.targetMs, 1)
               + utf8 (" ms　補正 ") + wholeNumberText (i.driftPpm) + " ppm";
}

juce::String HealthPanel::deviceText (const HealthInfo& i)
{
    return utf8 ("バッファ ") + juce::String (i.bufferSize) + utf8 (" サンプル  /  ") + wholeNumberText (i.sampleRate)
               + " Hz  /  " + utf8 ("遅延 約 ") + juce::String (i.latencyMs, 1) + " ms";
}

void HealthPanel::timerCallback()
{
    if (getInfo)
        info = getInfo();

    // Visibility is touched only when it differs from the mode.
    if (marginBox.isVisible() != info.stableMode)
        marginBox.setVisible (info.stableMode);

    repaint();
}

void HealthPanel::resized()
{
    resetButton.setBounds (getWidth() - 136, 92, 120, 26);
    // breakdownTop + 98 puts the box beside the stable-buffer row. That row lies below the card's
    // 6-pixel inset, its 20-pixel title and four 19-pixel cause rows, about 102 pixels from the
    // card's top.
    marginBox.setBounds (getWidth() - 126, breakdownTop + 98, 110, 24);
    marginBox.setVisible (info.stableMode);
}

void HealthPanel::paint (juce::Graphics& g)
{
    // Every section below is taken from this area in order, so changing one row's height moves
    // everything under it, the margin box included.
    auto area = getLocalBounds().toFloat().reduced (16.0f, 12.0f);
    const auto status = statusColour (info);
    const auto left = juce::Justification::centredLeft;

    g.setColour (Palette::text);
    g.setFont (boldFont (17.0f));
    g.drawText (utf8 ("動作の状態"), takeRow (area, 24.0f), left, true);
    takeRow (area, 6.0f);

    auto row = takeRow (area, 22.0f);
    g.setColour (Palette::textDim);
    g.setFont (plainFont (15.0f));
    g.drawText (utf8 ("CPU 使用率（音の処理）"), row.removeFromLeft (juce::jmin (170.0f, row.getWidth())), left, true);
    g.setColour (status);
    g.setFont (boldFont (15.0f));
    g.drawText (juce::String (juce::roundToInt (info.cpuLoad * 100.0f)) + utf8 ("%（最大 ")
                    + juce::String (juce::roundToInt (info.cpuPeak * 100.0f)) + utf8 ("%）"),
                row, juce::Justification::centredRight, true);

    row = takeRow (area, 14.0f);
    // The bar is 8 pixels tall, centred in its 14-pixel row.
    drawBar (g, row.withSizeKeepingCentre (row.getWidth(), juce::jmin (8.0f, row.getHeight())), info.cpuLoad, status);
    takeRow (area, 12.0f);

    row = takeRow (area, 22.0f);
    g.setColour (Palette::textDim);
    g.setFont (plainFont (15.0f));
    g.drawText (utf8 ("音切れ"), row.removeFromLeft (juce::jmin (70.0f, row.getWidth())), left, true);
    g.setColour (info.dropoutCount > 0 ? Palette::warning : Palette::text);
    g.setFont (boldFont (15.0f));
    g.drawText (juce::String (info.dropoutCount) + utf8 (" 回"), row, left, true);
    takeRow (area, 2.0f);

    g.setColour (Palette::textDim);
    g.setFont (plainFont (14.0f));
    g.drawText (lastDropoutText (info.secondsSinceDropout), takeRow (area, 20.0f), left, true);
    takeRow (area, 10.0f);

    // The card keeps a fixed 140 pixels whether two or four causes are listed.
    paintBreakdown (g, takeRow (area, 140.0f));
    takeRow (area, 10.0f);

    g.setColour (Palette::textDim);
    g.setFont (plainFont (15.0f));
    g.drawText (utf8 ("エフェクトごとの重さ"), takeRow (area, 22.0f), left, true);
    // paintEffects takes the area by reference, so its rows are gone from it before the divider is
    // drawn.
    paintEffects (g, area);

    takeRow (area, 8.0f);
    g.setColour (Palette::outline);
    g.fillRect (area.getX(), area.getY(), area.getWidth(), juce::jmin (1.0f, area.getHeight()));
    takeRow (area, 8.0f);

    g.setColour (Palette::textDim);
    g.setFont (plainFont (14.0f));
    g.drawText (deviceText (info), takeRow (area, 20.0f), left, true);
    g.drawFittedText (utf8 ("音切れが続くときは、バッファサイズを大きくするか、重いエフェクトをオフにしてください。"),
                      takeRow (area, 34.0f).toNearestInt(), juce::Justification::topLeft, 2);
}

void HealthPanel::paintBreakdown (juce::Graphics& g, juce::Rectangle<float> card)
{
    // The card's position is known only while painting: 12 + 24 + 6 + 22 + 14 + 12 + 22 + 2 + 20 +
    // 10 puts it at 144. When that differs from what resized last used, resized runs again to move
    // the margin box to breakdownTop + 98.
    if (juce::roundToInt (card.getY()) != breakdownTop)
    {
        breakdownTop = juce::roundToInt (card.getY());
        resized();
    }

    g.setColour (Palette::widget);
    g.fillRoundedRectangle (card, 6.0f);

    auto inner = card.reduced (10.0f, 6.0f);
    const auto left = juce::Justification::centredLeft;

    g.setColour (Palette::text);
    g.setFont (boldFont (14.5f));
    g.drawText (utf8 ("音切れの内訳") + (info.stableMode ? utf8 ("　安定モード") : juce::String()),
                takeRow (inner, 20.0f), left, true);

    struct Cause { const char* label; int count; };
    const Cause all[] { { "Windows 側の取りこぼし", info.deviceXruns },
                        { "処理落ち（処理が間に合わない）", info.overruns },
                        { "貯めが足りず無音で埋めた", info.underruns },
                        { "貯まりすぎて捨てた", info.overflows } };

    g.setFont (plainFont (14.0f));

    // Outside stable mode only the first two causes are listed; the last two are counted only in
    // stable mode.
    for (int i = 0; i < (info.stableMode ? 4 : 2); ++i)
    {
        auto row = takeRow (inner, 19.0f);
        g.setColour (Palette::textDim);
        g.drawText (utf8 (all[i].label), row.removeFromLeft (juce::jmin (230.0f, row.getWidth())), left, true);
        // Any nonzero count shows in the warning colour.
        g.setColour (all[i].count > 0 ? Palette::warning : Palette::text);
        g.drawText (juce::String (all[i].count) + utf8 (" 回"), row, left, true);
    }

    g.setColour (Palette::textDim);

    if (info.stableMode)
    {
        const auto row = takeRow (inner, 24.0f);
        const auto boxLeft = (float) marginBox.getX();
        // The buffer text stops 50 pixels left of the margin box but keeps at least 100 pixels.
        // Its label sits right-aligned in a 40-pixel slot ending 6 pixels before the box.
        g.drawText (stableBufferText (info), row.withWidth (juce::jmax (boxLeft - 50.0f - row.getX(), 100.0f)), left, true);
        g.drawText (utf8 ("余裕"), juce::Rectangle<float> (boxLeft - 6.0f - 40.0f, row.getY(), 40.0f, row.getHeight()),
                    juce::Justification::centredRight, true);
    }
    else
    {
        g.drawFittedText (utf8 ("※この方式では「無音で埋めた」回数は数えられません（JUCE の中で起きるため）。"
                                "オーディオ設定の方式を「安定モード」にすると内訳が全部出ます。"),
                          takeRow (inner, 40.0f).toNearestInt(), juce::Justification::topLeft, 2);
    }
}

void HealthPanel::paintEffects (juce::Graphics& g, juce::Rectangle<float>& area)
{
    g.setFont (plainFont (14.5f));

    if (info.effects.empty())
    {
        g.setColour (Palette::textDim);
        g.drawText (utf8 ("（エフェクトなし）"), takeRow (area, 24.0f), juce::Justification::centredLeft, true);
        return;
    }

    // Bars are scaled against the total load, so an effect carrying all of it fills its bar. With
    // a load of 0.4, an effect at 0.2 fills half. The 0.05 floor keeps tiny effects from filling
    // whole bars when the audio is nearly idle.
    const auto share = juce::jmax (info.cpuLoad, 0.05f);

    for (const auto& effect : info.effects)
    {
        auto row = takeRow (area, 24.0f);
        g.setColour (effect.off ? Palette::textDim : Palette::text);
        g.drawFittedText (effect.name, row.withWidth (juce::jmin (150.0f, row.getWidth())).toNearestInt(),
                          juce::Justification::centredLeft, 1, 0.8f);
        // The right-hand 64 pixels hold the effect's percentage, or the off label.
        g.drawText (effect.off ? utf8 ("オフ") : juce::String (effect.load * 100.0f, 1) + "%",
                    row.withTrimmedLeft (juce::jmax (0.0f, row.getWidth() - 64.0f)), juce::Justification::centredRight, true);

        // The bar spans the gap between the 150-pixel name column and the 64-pixel figure, less 16
        // pixels of spacing. getIntersection clips it to its row.
        const auto barWidth = juce::jmax (area.getWidth() - 150.0f - 64.0f - 16.0f, 0.0f);
        const juce::Rectangle<float> track (row.getX() + 158.0f, row.getCentreY() - 4.0f, barWidth, 8.0f);
        drawBar (g, track.getIntersection (row), effect.off ? 0.0f : effect.load / share,
                 effect.off ? Palette::accentLight.withAlpha (0.3f) : Palette::accentLight);
    }
}
