// The health figures: the dropout bookkeeping over simulated time, the raw counters of the
// devices, the chip's levels and texts, and the panel with its rows and its margin box. The
// panel outliving its main component also runs in the sanitized build.

#include "MainComponentRig.h"

#include "engine/StableDevice.h"
#include "engine/StableDeviceManager.h"
#include "support/TestSupport.h"
#include "ui/HealthPanel.h"
#include "look/Utf8.h"

using namespace ui_testing;

namespace
{
using Counters = MainComponent::DropoutCounters;

// MainComponentRig with helpers to read the dropout totals and to find the health panel.
struct HealthFigures : public MainComponentRig
{
    // The four totals, in the order the steps below name them: device xruns, overruns, underruns,
    // overflows.
    Counters totals() const
    {
        return { main->dropoutTotals[0], main->dropoutTotals[1], main->dropoutTotals[2], main->dropoutTotals[3] };
    }

    /** The panel in the open call-out box beside the chip, if there is one. */
    HealthPanel* openPanel() const
    {
        // Searches main's children for an open CallOutBox, then that box's children for the panel.
        // Returns nullptr when no box is open.
        for (auto* child : main->getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                for (auto* content : box->getChildren())
                    if (auto* panel = dynamic_cast<HealthPanel*> (content))
                        return panel;

        return nullptr;
    }
};

/** A device whose xrun count a test sets. */
struct XrunDevice : public SilentDevice
{
    explicit XrunDevice (int count) : SilentDevice ("Out", "In"), xruns (count) {}
    // -1 is what a device reports when it keeps no count; readDropoutCounters below counts it as
    // 0.
    int getXRunCount() const noexcept override { return xruns; }
    int xruns;
};
}

TEST_F (HealthFigures, DropoutBookkeepingOverTime)
{
    // now and lastDropout are in milliseconds, and starts is the device start count the engine
    // reports. raw holds the counters read, while totals and count are the expected totals and
    // their sum.
    struct Step
    {
        const char* what;
        double now;
        int starts;
        Counters raw;
        Counters totals;
        int count;
        double lastDropout;
    };

    // Settling begins when a new start count is seen (at 500, then at 6000) and ends about three
    // seconds later. After that, rises over the previous reading are counted: at 4500 overruns go
    // from 4 to 6, adding 2, so count is 1 + 2 = 3. When a counter falls, as xruns do from 4 to 1
    // at 9600, the xrun total drops back to 1, what the earlier start carried, and the next
    // reading counts on from 1.
    const Step steps[] {
        { "first check: a start, settling",            500,   1, { 2, 1, 0, 0 }, { 0, 0, 0, 0 }, 0, 0 },
        { "glitches while settling are not counted",   3000,  1, { 5, 4, 1, 0 }, { 0, 0, 0, 0 }, 0, 0 },
        { "settled: counting from where it stood",     3600,  1, { 5, 4, 1, 0 }, { 0, 0, 0, 0 }, 0, 0 },
        { "a device xrun",                             4000,  1, { 6, 4, 1, 0 }, { 1, 0, 0, 0 }, 1, 4000 },
        { "two overruns",                              4500,  1, { 6, 6, 1, 0 }, { 1, 2, 0, 0 }, 3, 4500 },
        { "four underruns",                            5000,  1, { 6, 6, 5, 0 }, { 1, 2, 4, 0 }, 7, 5000 },
        { "an overflow",                               5500,  1, { 6, 6, 5, 1 }, { 1, 2, 4, 1 }, 8, 5500 },
        { "a restart: the totals carry on",            6000,  2, { 0, 6, 0, 0 }, { 1, 2, 4, 1 }, 8, 5500 },
        { "its glitches are not counted",              8900,  2, { 3, 6, 2, 2 }, { 1, 2, 4, 1 }, 8, 5500 },
        { "counting again after three seconds",        9100,  2, { 4, 6, 2, 2 }, { 2, 2, 4, 1 }, 9, 9100 },
        { "a counter that goes back",                  9600,  2, { 1, 6, 2, 2 }, { 1, 2, 4, 1 }, 8, 9100 },
        { "and counts on from there",                  10100, 2, { 2, 6, 2, 2 }, { 2, 2, 4, 1 }, 9, 10100 },
        { "nothing new",                               10600, 2, { 2, 6, 2, 2 }, { 2, 2, 4, 1 }, 9, 10100 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // The engine's start count is set before each update; a rise from 2 to 2 is no restart, a
        // rise from 1 to 2 is.
        engine.deviceStartCount = step.starts;
        main->updateDropoutFigures (step.raw, step.now);
        EXPECT_EQ (totals(), step.totals);
        EXPECT_EQ (main->dropoutCount, step.count);
        EXPECT_EQ (main->lastDropoutMs, step.lastDropout);
        // seenStartCount follows the engine's start count after every update.
        EXPECT_EQ (main->seenStartCount, step.starts);
    }

    // The last dropout was at 10100 ms, so at 12100 it was (12100 - 10100) / 1000 = 2.0 s ago.
    EXPECT_NEAR (main->getHealthInfo (12100).secondsSinceDropout, 2.0, 1.0e-9);

    // The reset: counts from the counters as they stand (no device: overruns only), the peak
    // load becomes the current one, and the chip shows it at once; the settling stays.
    engine.overrunCount = 6;
    engine.cpuLoad = 0.25f;
    engine.cpuPeak = 0.8f;
    main->resetDropoutFigures();
    EXPECT_EQ (totals(), (Counters { 0, 0, 0, 0 }));
    EXPECT_EQ (main->dropoutCount, 0);
    EXPECT_EQ (main->lastDropoutMs, 0.0);
    EXPECT_EQ (engine.cpuPeak.load(), 0.25f);
    // -1 means no dropout since the reset.
    EXPECT_EQ (main->getHealthInfo (20000).secondsSinceDropout, -1.0);
    EXPECT_EQ (main->healthChip.text, utf8 ("CPU 25%    音切れ 0"));
    EXPECT_EQ (main->seenStartCount, 2);

    // Still on start 2 and long settled, so the overrun counter moving from the reset's 6 to 7
    // counts at once.
    main->updateDropoutFigures ({ 0, 7, 0, 0 }, 11000);
    EXPECT_EQ (totals(), (Counters { 0, 1, 0, 0 }));
    EXPECT_EQ (main->dropoutCount, 1);
}

// The health update runs first on the 15th timer tick, and its first reading begins settling.
TEST_F (HealthFigures, TheFirstHealthUpdateIsAtTick15AndStartsSettling)
{
    engine.overrunCount = 4;
    tick (14);
    // -1 means no reading yet.
    EXPECT_EQ (main->seenStartCount, -1);
    EXPECT_TRUE (main->healthChip.text.isEmpty());

    tick();
    EXPECT_EQ (main->seenStartCount, 0);
    // The four overruns already counted at that reading become the overrun baseline, so they never
    // show as dropouts.
    EXPECT_EQ (main->dropoutBaselines[1], 4);
    EXPECT_EQ (main->healthChip.text, utf8 ("CPU 0%    音切れ 0"));
    // Set back to 0 so the engine holds no leftover overruns.
    engine.overrunCount = 0;
}

// readDropoutCounters is given the device's stable figures, the device itself, and an engine
// overrun count of 9, which lands in the second place in every case.
TEST_F (HealthFigures, RawCountersOfEachKindOfDevice)
{
    // A stable device with both sides sums their xruns, 4 + 5 = 9, and reports its own underruns
    // and overflows.
    StableDevice both ("Out", "In", stableTypeName);
    both.inputDevice = std::make_unique<XrunDevice> (4);
    both.outputDevice = std::make_unique<XrunDevice> (5);

    StableDevice outputOnly ("Out", {}, stableTypeName);
    outputOnly.outputDevice = std::make_unique<XrunDevice> (5);

    // A side that reports -1 adds nothing: 0 + 2 = 2.
    StableDevice unsupported ("Out", "In", stableTypeName);
    unsupported.inputDevice = std::make_unique<XrunDevice> (-1);
    unsupported.outputDevice = std::make_unique<XrunDevice> (2);

    for (auto* stable : { &both, &outputOnly, &unsupported })
    {
        stable->underruns = 3;
        stable->overflows = 2;
    }

    XrunDevice plain (7), plainUnsupported (-1);

    // With no device, or with a plain one, only xruns and overruns are read, and a plain device's
    // -1 becomes 0.
    const std::pair<juce::AudioIODevice*, Counters> cases[] {
        { nullptr,           { 0, 9, 0, 0 } },
        { &plain,            { 7, 9, 0, 0 } },
        { &plainUnsupported, { 0, 9, 0, 0 } },
        { &both,             { 9, 9, 3, 2 } },
        { &outputOnly,       { 5, 9, 3, 2 } },
        { &unsupported,      { 2, 9, 3, 2 } },
    };

    for (const auto& [device, raw] : cases)
        EXPECT_EQ (MainComponent::readDropoutCounters (StableDeviceManager::figuresOf (device), device, 9), raw) << (device != nullptr ? device->getName() : "none");
}

TEST_F (HealthFigures, ChipLevelsAndTexts)
{
    struct Case { float load; double sinceDropout; int dropouts; int level; juce::Colour colour; const char* text; };
    // Level 2 from 90% load. Level 1 from 70%, or after a dropout less than 60 s ago (0.0 and 59.9
    // s, but not 60.0). Otherwise level 0. -1 means no dropout yet, and 0.004 shows as 0%.
    const Case cases[] {
        { 0.95f, -1.0, 0, 2, Palette::danger,  "CPU 95%    音切れ 0" },
        { 0.90f, 10.0, 3, 2, Palette::danger,  "CPU 90%    音切れ 3" },
        { 0.89f, -1.0, 0, 1, Palette::warning, "CPU 89%    音切れ 0" },
        { 0.70f, -1.0, 0, 1, Palette::warning, "CPU 70%    音切れ 0" },
        { 0.10f, 0.0,  1, 1, Palette::warning, "CPU 10%    音切れ 1" },
        { 0.10f, 59.9, 1, 1, Palette::warning, "CPU 10%    音切れ 1" },
        { 0.10f, 60.0, 1, 0, Palette::running, "CPU 10%    音切れ 1" },
        { 0.69f, -1.0, 0, 0, Palette::running, "CPU 69%    音切れ 0" },
        { 0.004f, -1.0, 12, 0, Palette::running, "CPU 0%    音切れ 12" },
    };

    // One chip serves every case, so each update must replace the text, level and colour left by
    // the one before.
    HealthChip chip;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        HealthInfo info;
        info.cpuLoad = c.load;
        info.secondsSinceDropout = c.sinceDropout;
        info.dropoutCount = c.dropouts;
        chip.update (info);
        EXPECT_EQ (chip.text, utf8 (c.text));
        EXPECT_EQ (chip.level, c.level);
        EXPECT_EQ (chip.colour, c.colour);
        EXPECT_EQ (chip.getTooltip(), utf8 ("音の処理の重さと、音切れの回数。押すと詳しく表示します"));
    }
}

TEST_F (HealthFigures, TimeOfTheLastDropout)
{
    // Below a minute the seconds are shown whole, so 59.9 gives 59. From 60 s whole minutes are
    // shown: 119 gives 1 and 120 gives 2. -1 has a text of its own.
    const std::pair<double, const char*> cases[] {
        { -1.0, "まだありません" }, { 0.0, "最後：0 秒前" }, { 59.9, "最後：59 秒前" },
        { 60.0, "最後：1 分前" }, { 119.0, "最後：1 分前" }, { 120.0, "最後：2 分前" }
    };

    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (HealthPanel::lastDropoutText (seconds), utf8 (text)) << seconds;
}

TEST_F (HealthFigures, CorrectionAndRateAreWholeNumbers)
{
    struct Case
    {
        double ppm, rate;
        const char* stableRow;
        const char* deviceLine;
    };

    // The drift correction moves in fractions of a ppm and a stable device's rate can be
    // fractional; the panel shows both whole, rounded, and never "-0".
    const Case cases[] {
        { 439.735, 48000.0, "貯め 12.5 / 10.0 ms　補正 440 ppm", "バッファ 480 サンプル  /  48000 Hz  /  遅延 約 21.3 ms" },
        { -18.0749, 47999.6, "貯め 12.5 / 10.0 ms　補正 -18 ppm", "バッファ 480 サンプル  /  48000 Hz  /  遅延 約 21.3 ms" },
        { -0.4, 44100.2, "貯め 12.5 / 10.0 ms　補正 0 ppm", "バッファ 480 サンプル  /  44100 Hz  /  遅延 約 21.3 ms" },
        { 500.0, 192000.0, "貯め 12.5 / 10.0 ms　補正 500 ppm", "バッファ 480 サンプル  /  192000 Hz  /  遅延 約 21.3 ms" },
    };

    // For example, -0.4 ppm shows as 0 and 47999.6 Hz as 48000, while the buffered and target
    // milliseconds keep one decimal.
    for (const auto& c : cases)
    {
        HealthInfo info;
        info.stableMode = true;
        info.bufferedMs = 12.5;
        info.targetMs = 10.0;
        info.driftPpm = c.ppm;
        info.bufferSize = 480;
        info.sampleRate = c.rate;
        info.latencyMs = 21.3;

        EXPECT_EQ (HealthPanel::stableBufferText (info), utf8 (c.stableRow)) << c.ppm;
        EXPECT_EQ (HealthPanel::deviceText (info), utf8 (c.deviceLine)) << c.rate;
    }
}

TEST_F (HealthFigures, EffectsThatDoNotRunShowOffWhateverTheirLastLoad)
{
    const auto gain = testing_support::scanFixture (engine, "Orlenza Test Gain");
    auto running = testing_support::makeSlot (engine, gain);
    auto switchedOff = testing_support::makeSlot (engine, gain);
    auto failed = testing_support::makeSlot (engine, gain);
    auto missing = std::make_shared<PluginSlot>(); // stored switched on, its plug-in not there
    missing->description.name = "Gone";
    switchedOff->bypassed = true;
    failed->failed = true;

    std::vector<std::shared_ptr<PluginSlot>> chain { running, switchedOff, failed, missing };
    engine.setChain (chain);
    engine.cpuLoad = 0.4f;

    // Every slot gets the same last load, so whether a row is off can come only from the slot's
    // state.
    for (auto& slot : engine.slots)
        slot->load = 0.2f;

    const auto info = main->getHealthInfo();
    ASSERT_EQ (info.effects.size(), 4u);
    // Only the running slot is on; the switched-off, failed and missing slots are off.
    const bool expectedOff[] = { false, true, true, true };

    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (info.effects[i].off, expectedOff[i]) << info.effects[i].name;

    // On the panel a row that is off has an empty bar, whatever load it last had.
    HealthPanel panel ([this] { return main->getHealthInfo(); }, {}, {});
    const auto image = paintComponent (panel, Palette::window);
    // Rows start at y 316, 24 px apart, with their centre 12 px in: row 0 is at 328 and row 3 at
    // 400.
    const auto rowCentre = [] (int row) { return 316 + 24 * row + 12; };
    // The bars start 158 px into a content area that begins at x 16; they are sampled 6 px in, at
    // x 180.
    const int barLeft = 16 + 158;

    for (int row = 0; row < 4; ++row)
        EXPECT_LT (colourDistance (image.getPixelAt (barLeft + 6, rowCentre (row)),
                                   expectedOff[row] ? Palette::outline : Palette::accentLight), 8) << row;

    // Switching all effects off marks every row off without changing any slot's own switch.
    engine.bypassAll = true;

    for (const auto& effect : main->getHealthInfo().effects)
        EXPECT_TRUE (effect.off) << effect.name;

    EXPECT_FALSE (missing->bypassed.load()) << "the stored switch is kept";
}

TEST_F (HealthFigures, PanelRowsForAChainOfZamEffects)
{
    for (auto name : { "ZamComp", "ZamEQ2", "ZamGate" })
        testing_support::appendToChain (engine, testing_support::makeSlot (engine, testing_support::scanZam (engine, name)));

    ASSERT_EQ (engine.slots.size(), 3u);
    // A load of 0.4 over a whole of 0.4 gives ZamComp a full bar, and 0.1 gives ZamEQ2 a quarter.
    engine.cpuLoad = 0.4f;
    engine.slots[0]->load = 0.4f;
    engine.slots[1]->load = 0.1f;
    engine.slots[2]->bypassed = true;

    const auto info = main->getHealthInfo();
    ASSERT_EQ (info.effects.size(), 3u);
    EXPECT_EQ (info.effects[0].name, "ZamComp");
    EXPECT_EQ (info.effects[1].name, "ZamEQ2");
    EXPECT_EQ (info.effects[2].name, "ZamGate");
    EXPECT_FALSE (info.effects[1].off);
    EXPECT_TRUE (info.effects[2].off);

    HealthPanel panel ([this] { return main->getHealthInfo(); }, {}, {});
    // 478 - 430 = 48: three effect rows of 24 px against the single row of the empty panel.
    EXPECT_EQ (panel.getHeight(), 478);
    EXPECT_EQ (panel.getWidth(), 470);

    const auto image = paintComponent (panel, Palette::window);
    // The rows start below the breakdown card, 24 px each; the bars run from 158 px into the
    // content area, 208 px long, and show each effect's share of the whole load.
    const auto rowCentre = [] (int row) { return 316 + 24 * row + 12; };
    const int barLeft = 16 + 158, barWidth = 208;

    // A full bar is filled up to x 174 + 208 - 4 = 378.
    EXPECT_LT (colourDistance (image.getPixelAt (barLeft + barWidth - 4, rowCentre (0)), Palette::accentLight), 8);
    // A quarter bar ends at 174 + 52 = 226, and the pixels at 220 and 232 fall on either side of
    // that end.
    EXPECT_LT (colourDistance (image.getPixelAt (barLeft + barWidth / 4 - 6, rowCentre (1)), Palette::accentLight), 8);
    EXPECT_LT (colourDistance (image.getPixelAt (barLeft + barWidth / 4 + 6, rowCentre (1)), Palette::outline), 8);
    // A bypassed effect's bar is empty from its start.
    EXPECT_LT (colourDistance (image.getPixelAt (barLeft + 6, rowCentre (2)), Palette::outline), 8);

    // The name column left of the bars holds drawn text in each row.
    for (int row = 0; row < 3; ++row)
        EXPECT_GT (countPixelsOtherThan (image, Palette::window, { 16, rowCentre (row) - 8, 150, 16 }), 20) << row;

    // Without effects the panel is smaller and says so in one row.
    engine.slots.clear();
    HealthPanel empty ([this] { return main->getHealthInfo(); }, {}, {});
    EXPECT_EQ (empty.getHeight(), 430);
}

TEST_F (HealthFigures, MarginBoxChangesTheRunningStableDevicesMargin)
{
    // Opens the stable device type on the simulated driver; half a second of audio lets it reach
    // running.
    openSimulated (stableTypeName);
    SimulatedAudio::advance (0.5);
    ASSERT_TRUE (engine.deviceManager.getStableFigures().running);

    main->showHealthPanel();
    auto* panel = openPanel();
    ASSERT_NE (panel, nullptr);

    panel->timerCallback();
    EXPECT_TRUE (panel->info.stableMode);
    EXPECT_TRUE (panel->marginBox.isVisible());
    // Item ids are milliseconds, so 5 is the margin in effect, and item index 3 is 20 ms.
    EXPECT_EQ (panel->marginBox.getSelectedId(), 5);
    EXPECT_EQ (panel->marginBox.getItemText (3), "20 ms");

    const auto targetBefore = engine.deviceManager.getStableFigures().targetSamples;
    // Zeroed so that the change's request for a save can be seen.
    main->settingsSaveCountdown = 0;
    panel->marginBox.setSelectedId (20, juce::sendNotificationSync);
    EXPECT_EQ (engine.deviceManager.getStableMarginMs(), 20);
    EXPECT_EQ (main->settingsSaveCountdown, MainComponent::saveDelayTicks);

    SimulatedAudio::advance (0.5);
    // The larger margin shows in the target once more audio has run.
    EXPECT_GT (engine.deviceManager.getStableFigures().targetSamples, targetBefore);

    // The panel shows the level the loop holds against that target.
    SimulatedAudio::advance (3.0);
    panel->timerCallback();
    // 2403 samples at 48 samples per ms is 50.0625 ms.
    EXPECT_NEAR (panel->info.targetMs, (480 + 480 + 960 + 480 + 3) / 48.0, 1.0e-9);
    // The buffered level need only be within 5 ms of the target.
    EXPECT_NEAR (panel->info.bufferedMs, panel->info.targetMs, 5.0);

    // Not in stable mode: no margin box.
    engine.deviceManager.closeAudioDevice();
    // Without a device, the panel leaves stable mode on its next timer tick.
    panel->timerCallback();
    EXPECT_FALSE (panel->marginBox.isVisible());
}

TEST_F (HealthFigures, PanelOutlivingItsMainComponentDoesNothing)
{
    // Run in the sanitized build: the call-out box can stay open after the main window's
    // content is gone, and its panel keeps asking for figures.
    main->showHealthPanel();
    juce::Component::SafePointer<HealthPanel> panel (openPanel());
    ASSERT_NE (panel, nullptr);

    // The main component goes, while the box and its panel stay.
    main = nullptr;
    ASSERT_NE (panel, nullptr);

    panel->timerCallback();
    // The figures now come as zeros.
    EXPECT_EQ (panel->info.dropoutCount, 0);
    panel->resetButton.onClick();
    panel->marginBox.setSelectedId (10, juce::sendNotificationSync);
    // Neither the reset button nor the margin box reached the manager: the margin is still 5 ms.
    EXPECT_EQ (engine.deviceManager.getStableMarginMs(), 5);
}
