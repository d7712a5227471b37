// The dashboard: devices, meters, spectrum, the effect cards, gains and the quick switches.

#include "ui/MainComponent.h"

#include "look/Glyphs.h"
#include "look/Palette.h"
#include "look/Utf8.h"
#include "look/Alerts.h"

namespace
{
// cardWidth matches CardStrip::cardWidth, and cardSpacing is CardStrip::cardPitch 230 minus 196,
// the gap between two cards.
constexpr int cardGap = 14;
constexpr int cardWidth = 196;
constexpr int cardSpacing = 34;
constexpr int cardScrollBarThickness = 8;

// Pieces are cut from what is left of an area and never larger than it, so a small window
// shrinks or empties them instead of letting them overlap.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& r, int n)    { return r.removeFromTop (juce::jmax (0, n)); }
// jmax keeps a negative length from cutting anything.
juce::Rectangle<int> takeBottom (juce::Rectangle<int>& r, int n) { return r.removeFromBottom (juce::jmax (0, n)); }
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& r, int n)   { return r.removeFromLeft (juce::jmax (0, n)); }
juce::Rectangle<int> takeRight (juce::Rectangle<int>& r, int n)  { return r.removeFromRight (juce::jmax (0, n)); }

juce::Rectangle<int> inset (juce::Rectangle<int> r, int sides, int topAndBottom)
{
    // Each inset is capped at half the size: a rectangle 20 wide inset by 18 at the sides loses 10
    // on each side and ends 0 wide, never negative.
    return r.reduced (juce::jmin (sides, r.getWidth() / 2), juce::jmin (topAndBottom, r.getHeight() / 2));
}

/** A piece at a fixed place inside a card, cut to the card. */
juce::Rectangle<int> within (juce::Rectangle<int> card, int x, int y, int w, int h)
{
    // x and y are in the card's coordinate space, not relative to it; a piece falling outside the
    // card comes back empty.
    return juce::Rectangle<int> (x, y, juce::jmax (0, w), juce::jmax (0, h)).getIntersection (card);
}

void setUpLabel (juce::Label& label, const char* text, juce::Font font)
{
    label.setText (utf8 (text), juce::dontSendNotification);
    label.setFont (font);
}

/** The items of a device box: the type's device names, or none without a type. */
juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;

    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));

    return texts;
}

void refillDeviceBox (juce::ComboBox& box, const juce::StringArray& names, const juce::String& current)
{
    // The box is cleared and refilled only when its items differ from the names, so an unchanged
    // list keeps its items and ids.
    if (itemTexts (box) != names)
    {
        box.clear (juce::dontSendNotification);

        for (int i = 0; i < names.size(); ++i)
            box.addItem (names[i], i + 1);
    }

    // Ids are index plus one because a ComboBox id of 0 means nothing is selected. A name missing
    // from the list, such as an empty one, is shown as plain text with no item selected.
    const auto index = names.indexOf (current);

    if (index >= 0)
        box.setSelectedId (index + 1, juce::dontSendNotification);
    else
        box.setText (current, juce::dontSendNotification);
}
}

//==============================================================================
void MainComponent::buildDashboard()
{
    auto& page = pages[dashboardPage];
    const auto add = [&page] (juce::Component& c) { page.addAndMakeVisible (c); };

    // Devices.
    setUpLabel (inputDeviceLabel, "入力デバイス", juce::Font (16.0f));
    setUpLabel (outputDeviceLabel, "出力デバイス", juce::Font (16.0f));

    for (auto* box : { &inputDeviceBox, &outputDeviceBox })
        box->setTextWhenNothingSelected (utf8 ("（未選択）"));

    inputDeviceBox.onChange = [this] { switchDevice (true); };
    outputDeviceBox.onChange = [this] { switchDevice (false); };

    for (auto* c : std::initializer_list<juce::Component*> { &inputDeviceLabel, &inputDeviceBox, &outputDeviceLabel, &outputDeviceBox })
        add (*c);

    // Headings, meters and the spectrum.
    const juce::Font headingFont (16.5f, juce::Font::bold);
    setUpLabel (inputLevelHeading, "入力レベル", headingFont);
    setUpLabel (outputLevelHeading, "出力レベル", headingFont);
    setUpLabel (chainHeading, "エフェクトチェーン（VST3）", headingFont);

    for (auto* c : std::initializer_list<juce::Component*> { &inputLevelHeading, &outputLevelHeading, &chainHeading,
                                                             &inputMeter, &outputMeter, &spectrum })
        add (*c);

    // Which signal the spectrum shows.
    const std::pair<juce::TextButton*, const char*> sources[] { { &spectrumInputButton, "入力（原音）" },
                                                                { &spectrumOutputButton, "出力（処理後）" } };

    // Source 0 is the input button and 1 the output one; that index is what goes into
    // engine.spectrumSource.
    for (int source = 0; source < 2; ++source)
    {
        auto& button = *sources[source].first;
        button.setButtonText (utf8 (sources[source].second));
        button.setClickingTogglesState (true);
        // The shared radio group makes the two buttons exclusive: switching one on switches the
        // other off.
        button.setRadioGroupId (1001, juce::dontSendNotification);
        button.setColour (juce::TextButton::buttonColourId, Palette::widget);
        button.setConnectedEdges (source == 0 ? juce::Button::ConnectedOnRight : juce::Button::ConnectedOnLeft);
        button.onClick = [this, &button, source]
        {
            // Only a button that ends up on writes the source, so a click that leaves this one off
            // changes nothing.
            if (! button.getToggleState())
                return;

            engine.spectrumSource = source;
            // Each change restarts the countdown, so settings are saved once, some ticks after the
            // last change.
            settingsSaveCountdown = saveDelayTicks;
        };
        add (button);
    }

    spectrumInputButton.setToggleState (true, juce::dontSendNotification);

    fftLabel.setText ("FFT", juce::dontSendNotification);
    fftLabel.setColour (juce::Label::textColourId, Palette::textDim);
    fftLabel.setJustificationType (juce::Justification::centredRight);
    add (fftLabel);

    // Item ids are the FFT order: 2^10 = 1024, 2^11 = 2048, 2^12 = 4096, so the id can go straight
    // to setFftOrder.
    fftSizeBox.addItem ("1024", 10);
    fftSizeBox.addItem ("2048", 11);
    fftSizeBox.addItem ("4096", 12);
    fftSizeBox.setSelectedId (11, juce::dontSendNotification);
    fftSizeBox.setTooltip (utf8 ("大きいほど細かく見えますが、動きはゆっくりになります"));
    fftSizeBox.onChange = [this]
    {
        // jlimit holds the order to 10..12; with nothing selected the id is 0, which becomes 10.
        spectrum.setFftOrder (juce::jlimit (10, 12, fftSizeBox.getSelectedId()));
        settingsSaveCountdown = saveDelayTicks;
    };
    add (fftSizeBox);

    // The chain card's header: adding effects and the trial take's controls.
    addEffectButton.setButtonText (utf8 ("+  エフェクトを追加"));
    addEffectButton.setColour (juce::TextButton::buttonColourId, Palette::accent);
    addEffectButton.onClick = [this] { showPicker(); };
    add (addEffectButton);

    recordButton.setTooltip (utf8 ("自分の声を最大10秒録音します（もう一度押すと止まります）"));
    loopButton.setTooltip (utf8 ("録った声を今のエフェクトにかけて繰り返し再生します（モニター先で聞きます。配信には流れません）"));
    dryButton.setButtonText (utf8 ("原音で聞く"));
    dryButton.setClickingTogglesState (true);
    dryButton.setTooltip (utf8 ("押している間はエフェクトなしの声を再生します（聞き比べ用）"));
    trialStatusLabel.setColour (juce::Label::textColourId, Palette::textDim);
    trialStatusLabel.setJustificationType (juce::Justification::centredRight);
    trialStatusLabel.setFont (juce::Font (14.5f));

    for (auto* c : std::initializer_list<juce::Component*> { &recordButton, &loopButton, &dryButton, &trialStatusLabel })
        add (*c);

    connectTrialControls();

    // The row of effect cards.
    cardViewport.setViewedComponent (&cardStrip, false);
    // No vertical scroll bar, only a horizontal one, since the cards lie in a single row.
    cardViewport.setScrollBarsShown (false, true);
    cardViewport.setScrollBarThickness (cardScrollBarThickness);
    // Tab goes to the cards' controls, and the strip scrolls to the one it reaches; the
    // viewport itself would be a stop that shows nothing.
    cardViewport.setWantsKeyboardFocus (false);
    add (cardViewport);

    emptyChainHint.setText (utf8 ("「+ エフェクトを追加」からVSTエフェクトを追加してください"), juce::dontSendNotification);
    emptyChainHint.setJustificationType (juce::Justification::centred);
    emptyChainHint.setColour (juce::Label::textColourId, Palette::textDim);
    emptyChainHint.setInterceptsMouseClicks (false, false);
    page.addChildComponent (emptyChainHint);
    // Only the state at build time; refreshChain updates the hint when the chain changes.
    emptyChainHint.setVisible (engine.slots.empty());

    // The bottom card: gains, buffer size and the switches.
    const std::pair<juce::Label*, const char*> columns[] {
        { &inputGainLabel, "入力ゲイン" }, { &outputGainLabel, "出力ゲイン" }, { &bufferSizeLabel, "バッファサイズ" },
        { &monitorLabel, "モニター" }, { &muteLabel, "ミュート" }, { &bypassAllLabel, "エフェクト全オフ" }
    };

    for (const auto& [label, text] : columns)
    {
        setUpLabel (*label, text, juce::Font (15.5f));
        label->setColour (juce::Label::textColourId, Palette::text.withAlpha (0.9f));
        add (*label);
    }

    setupGain (inputGainSlider, inputGainValue, engine.inputGainDb);
    setupGain (outputGainSlider, outputGainValue, engine.outputGainDb);

    bufferSizeBox.setTextWhenNothingSelected (utf8 ("（デバイス未選択）"));
    bufferSizeBox.setTooltip (utf8 ("小さいほど低遅延 / 大きいほど音が途切れにくい"));
    bufferSizeBox.onChange = [this] { switchBufferSize(); };
    add (bufferSizeBox);

    monitorSwitch.getProperties().set ("switch", true);
    monitorSwitch.setTooltip (utf8 ("自分の声をヘッドホンで聞く（モニター先は「モニター」ページで選びます）"));
    // Its click handler comes with the monitor page, which pairs it with its own switch.

    muteSwitch.getProperties().set ("switch", true);
    muteSwitch.getProperties().set ("danger", true);
    muteSwitch.onClick = [this]
    {
        engine.mute = muteSwitch.getToggleState();
        updateStatus();
    };

    bypassAllSwitch.getProperties().set ("switch", true);
    // The bypass switch starts from the engine's state, so it shows what the engine already does.
    bypassAllSwitch.setToggleState (engine.bypassAll, juce::dontSendNotification);
    bypassAllSwitch.onClick = [this]
    {
        engine.bypassAll = bypassAllSwitch.getToggleState();
        updateStatus();
    };

    for (auto* c : std::initializer_list<juce::Component*> { &monitorSwitch, &muteSwitch, &bypassAllSwitch })
        add (*c);

    // Layout and painting are left to the page, which calls these for the dashboard's area.
    page.onLayout = [this] (juce::Rectangle<int> area) { layoutDashboard (area); };
    page.onPaint = [this] (juce::Graphics& g) { paintDashboard (g); };
}

void MainComponent::setupGain (juce::Slider& slider, juce::Label& valueLabel, std::atomic<float>& gainDb)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Gains run from -24 to +24 dB in 0.1 dB steps; a double-click returns the slider to 0 dB.
    slider.setRange (-24.0, 24.0, 0.1);
    slider.setDoubleClickReturnValue (true, 0.0);
    // Tab reaches it, and the arrow keys move the gain by its step.
    slider.setWantsKeyboardFocus (true);
    // The slider starts from the engine's stored gain, read from the atomic.
    slider.setValue (gainDb.load(), juce::dontSendNotification);
    pages[dashboardPage].addAndMakeVisible (slider);

    // The value is edited after a single click, not a double-click, and leaving the field keeps
    // the entry instead of discarding it.
    valueLabel.setEditable (true, false, false);
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setColour (juce::Label::backgroundColourId, Palette::valueBox);
    valueLabel.setColour (juce::Label::outlineColourId, Palette::outline);
    valueLabel.setFont (juce::Font (16.0f));
    valueLabel.setTooltip (utf8 ("クリックで数値を入力（-24〜+24 dB）"));
    valueLabel.setText (formatGainDb (slider.getValue()), juce::dontSendNotification);
    pages[dashboardPage].addAndMakeVisible (valueLabel);

    slider.onValueChange = [this, &slider, &valueLabel, &gainDb]
    {
        // The engine's gain is written before the label, so the atomic holds the new value from
        // the first moment.
        gainDb = (float) slider.getValue();
        valueLabel.setText (formatGainDb (slider.getValue()), juce::dontSendNotification);

        // A change made while a preset is being applied does not set presetCheckPending; only
        // other changes, such as the user's, do.
        if (! applyingPreset)
            presetCheckPending = true;

        settingsSaveCountdown = saveDelayTicks;
    };

    // A refused entry leaves the gain as it was; the label always ends up showing the gain.
    valueLabel.onTextChange = [&slider, &valueLabel]
    {
        // sendNotificationSync runs the slider's onValueChange at once, so the gain is stored and
        // the save scheduled before the label is rewritten below.
        if (const auto db = parseGainEntry (valueLabel.getText()))
            slider.setValue (*db, juce::sendNotificationSync);

        // The label is always rewritten from the slider's value, so a refused entry shows the
        // current gain again in the usual format.
        valueLabel.setText (formatGainDb (slider.getValue()), juce::dontSendNotification);
    };
}

//==============================================================================
void MainComponent::switchDevice (bool input)
{
    auto& box = input ? inputDeviceBox : outputDeviceBox;
    const auto name = box.getText();

    // An empty box has no device to switch to, so nothing is changed.
    if (name.isEmpty())
        return;

    auto setup = engine.deviceManager.getAudioDeviceSetup();
    // A reference into the local copy of the setup: assigning it below changes the setup that is
    // applied.
    auto& current = input ? setup.inputDeviceName : setup.outputDeviceName;

    // After a failed switch the setup may still name the device that was open before: only an
    // open device with that name is already what the user asks for.
    if (current == name && engine.deviceManager.getCurrentAudioDevice() != nullptr)
        return;

    current = name;
    (input ? setup.useDefaultInputChannels : setup.useDefaultOutputChannels) = true;
    const auto outcome = deviceFallback.apply (setup);

    if (outcome.error.isNotEmpty())
        showWarning (utf8 ("このデバイスでは開始できませんでした:\n") + outcome.error
                     + DeviceFallback::describeFallback (outcome, utf8 ("「") + name + utf8 ("」")));

    // The boxes are refilled after success and failure alike, so they show the devices the setup
    // names afterwards.
    refreshDeviceCombos();
    updateStatus();
    settingsSaveCountdown = saveDelayTicks;
}

void MainComponent::switchBufferSize()
{
    // Item ids are the buffer sizes themselves, as refreshBufferSizes adds them; 0 means nothing
    // is selected.
    const auto size = bufferSizeBox.getSelectedId();

    if (size <= 0)
        return;

    auto* device = engine.deviceManager.getCurrentAudioDevice();

    // Without an open device, or when it already runs at this size, nothing is applied.
    if (device == nullptr || device->getCurrentBufferSizeSamples() == size)
        return;

    auto setup = engine.deviceManager.getAudioDeviceSetup();
    setup.bufferSize = size;
    const auto outcome = deviceFallback.apply (setup);

    if (outcome.error.isNotEmpty())
        showWarning (utf8 ("このバッファサイズでは開始できませんでした:\n") + outcome.error
                     + DeviceFallback::describeFallback (outcome, juce::String (size) + utf8 (" サンプル")));

    refreshDeviceCombos();
    updateStatus();
    settingsSaveCountdown = saveDelayTicks;
}

void MainComponent::refreshDeviceCombos()
{
    const auto setup = engine.deviceManager.getAudioDeviceSetup();
    auto* type = engine.deviceManager.getCurrentDeviceTypeObject();

    // Without a device type both lists are empty, so the boxes are emptied and show the setup's
    // device names as plain text.
    refillDeviceBox (inputDeviceBox, type != nullptr ? type->getDeviceNames (true) : juce::StringArray(), setup.inputDeviceName);
    refillDeviceBox (outputDeviceBox, type != nullptr ? type->getDeviceNames (false) : juce::StringArray(), setup.outputDeviceName);
}

void MainComponent::refreshBufferSizes()
{
    juce::Array<int> sizes;
    auto current = 0;
    auto rate = 0.0;

    if (auto* device = engine.deviceManager.getCurrentAudioDevice())
    {
        current = device->getCurrentBufferSizeSamples();
        rate = device->getCurrentSampleRate();

        // Sizes above 2048 are left out of the list.
        for (auto size : device->getAvailableBufferSizes())
            if (size <= 2048)
                sizes.add (size);

        // The current size is added even when it is over 2048 or not offered, so the box can still
        // select it.
        if (current >= 1 && ! sizes.contains (current))
            sizes.add (current);

        sizes.sort();
    }

    // The box is rebuilt only when the sizes or the rate changed, since the rate goes into each
    // item's text.
    if (sizes != bufferSizes || rate != bufferSizesRate)
    {
        bufferSizes = sizes;
        bufferSizesRate = rate;
        bufferSizeBox.clear (juce::dontSendNotification);

        for (auto size : sizes)
        {
            auto text = juce::String (size) + utf8 (" サンプル");

            // Latency in milliseconds with one decimal: 256 samples at 48000 Hz gives 256 * 1000 /
            // 48000, shown as 5.3 ms.
            if (rate > 0.0)
                text << utf8 (" (約 ") << juce::String (size * 1000.0 / rate, 1) << " ms)";

            bufferSizeBox.addItem (text, size);
        }
    }

    // The open device's size is reselected whenever the box shows another one, without calling
    // onChange.
    if (current >= 1 && bufferSizeBox.getSelectedId() != current)
        bufferSizeBox.setSelectedId (current, juce::dontSendNotification);
}

//==============================================================================
void MainComponent::layoutDashboard (juce::Rectangle<int> area)
{
    auto& cards = pages[dashboardPage].panels;
    // Dividers are collected again on every layout and drawn by paintDashboard.
    dashboardDividers.clearQuick();

    auto rest = area;
    // Cuts in order: devices from the top, the bottom card, the chain card above it, the two
    // meters at the sides, and the spectrum gets the rest.
    const auto deviceCard = takeTop (rest, 58);
    takeTop (rest, cardGap);
    const auto bottomCard = takeBottom (rest, 90);
    takeBottom (rest, cardGap);
    const auto chainCard = takeBottom (rest, 166);
    takeBottom (rest, cardGap);
    const auto leftMeterCard = takeLeft (rest, 148);
    const auto rightMeterCard = takeRight (rest, 168);
    takeRight (rest, cardGap);
    takeLeft (rest, cardGap);
    const auto spectrumCard = rest;

    cards.addArray ({ deviceCard, bottomCard, chainCard, leftMeterCard, rightMeterCard, spectrumCard });

    // Devices: two halves of icon, label and box, a divider between them.
    {
        auto inner = inset (deviceCard, 18, 12);
        // In an inner band 800 wide the left half is 384, the divider stands 400 from the band's
        // left edge, and the right half starts at 417.
        const auto half = inner.getWidth() / 2 - 16;
        const auto placeHalf = [] (juce::Rectangle<int> r, juce::Rectangle<int>& icon, juce::Label& label, juce::ComboBox& box)
        {
            // A 24-wide slot holds the 22 by 22 icon, then a gap of 8 and the 96-wide label; the
            // box gets the rest.
            icon = takeLeft (r, 24).withSizeKeepingCentre (22, 22);
            takeLeft (r, 8);
            label.setBounds (takeLeft (r, 96));
            box.setBounds (r);
        };

        const auto leftHalf = takeLeft (inner, half);
        placeHalf (leftHalf, inputIconArea, inputDeviceLabel, inputDeviceBox);

        const auto divider = within (deviceCard, leftHalf.getRight() + 16, deviceCard.getY() + 14, 1, 30);
        dashboardDividers.add (divider);

        // The right half starts 17 after the divider, which stands 16 after the left half.
        takeLeft (inner, 16 + 17);
        placeHalf (inner, outputIconArea, outputDeviceLabel, outputDeviceBox);
    }

    // Meters.
    const auto placeMeter = [] (juce::Rectangle<int> card, juce::Label& heading, VMeter& meter)
    {
        auto inner = inset (card, 14, 10);
        heading.setBounds (takeTop (inner, 26));
        takeTop (inner, 4);
        meter.setBounds (inner);
    };

    placeMeter (leftMeterCard, inputLevelHeading, inputMeter);
    placeMeter (rightMeterCard, outputLevelHeading, outputMeter);

    // Spectrum: the source buttons line up with the plot, right of its decibel column.
    {
        auto inner = inset (spectrumCard, 14, 10);
        auto header = takeTop (inner, 32);
        auto buttons = header;
        takeLeft (buttons, 38);
        spectrumInputButton.setBounds (takeLeft (buttons, 124));
        spectrumOutputButton.setBounds (takeLeft (buttons, 124));
        fftSizeBox.setBounds (takeRight (header, 92));
        takeRight (header, 8);
        fftLabel.setBounds (takeRight (header, 40));
        // On a narrow window the label gives way to the source buttons: the sizes in the box
        // say what they are.
        fftLabel.setVisible (fftLabel.getX() >= spectrumOutputButton.getRight());
        takeTop (inner, 6);
        spectrum.setBounds (inner);
    }

    // Chain: heading, the trial's controls and the add button over the row of cards.
    {
        auto inner = inset (chainCard, 16, 10);
        auto header = takeTop (inner, 36);
        const auto row = header;
        // Every button keeps the x and width cut from the header, but stands 2 below the row's top
        // and is 32 high.
        const auto buttonRow = [row] (juce::Rectangle<int> r)
        {
            return within (row, r.getX(), row.getY() + 2, r.getWidth(), 32);
        };

        addEffectButton.setBounds (buttonRow (takeRight (header, 172)));
        takeRight (header, 18);
        dryButton.setBounds (buttonRow (takeRight (header, 100)));
        takeRight (header, 6);
        loopButton.setBounds (buttonRow (takeRight (header, 118)));
        takeRight (header, 6);
        recordButton.setBounds (buttonRow (takeRight (header, 100)));
        takeRight (header, 6);
        // A header narrower than 381 gives the status label 64 instead of 110.
        trialStatusLabel.setBounds (takeRight (header, header.getWidth() < 381 ? 64 : 110));
        chainHeading.setBounds (header);

        takeTop (inner, 6);
        cardViewport.setBounds (inner);
        emptyChainHint.setBounds (inner);
        // The strip is sized after the viewport has its bounds, because its size depends on the
        // viewport's.
        sizeCardStrip();
    }

    // Bottom: six columns in fixed proportions, a divider in each gap.
    {
        // Trims 18 at each side and 12 at the top, each clamped to what is there, so a small card
        // leaves an empty band rather than a negative one.
        auto inner = bottomCard.withTrimmedLeft (juce::jmin (18, bottomCard.getWidth()))
                               .withTrimmedRight (juce::jmin (18, juce::jmax (0, bottomCard.getWidth() - 18)))
                               .withTrimmedTop (juce::jmin (12, bottomCard.getHeight()));
        const auto top = bottomCard.getY();
        const double shares[] { 2.3, 2.3, 2.5, 1.2, 1.1, 1.4 };
        // 125 is the five gaps of 25 between the six columns; the rest is shared among the
        // columns.
        const auto shared = juce::jmax (0, inner.getWidth() - 125);
        const auto widths = bottomColumnWidths (shares, shared);
        juce::Rectangle<int> column[6];

        for (int i = 0; i < 6; ++i)
        {
            if (i > 0)
            {
                const auto gap = takeLeft (inner, 25);

                // A divider goes 12 into a gap only when the gap got more than 12 wide.
                if (gap.getWidth() > 12)
                    dashboardDividers.add (within (bottomCard, gap.getX() + 12, top + 16, 1, bottomCard.getHeight() - 32));
            }

            column[i] = takeLeft (inner, widths[(size_t) i]);
        }

        const auto place = [&bottomCard] (juce::Component& c, juce::Rectangle<int> col, int x, int y, int w, int h)
        {
            // Each piece is cut to the card and to its column, taken up to the card's top.
            c.setBounds (within (bottomCard, x, y, w, h).getIntersection (col.withTop (bottomCard.getY())));
        };

        const auto gainColumn = [&] (juce::Rectangle<int> col, juce::Label& label, juce::Label& value, juce::Slider& slider)
        {
            // The value's box gives up room to its label where the column is narrow.
            const auto valueWidth = juce::jlimit (leastGainValueWidth, gainValueWidth, col.getWidth() - textWidthOf (label));
            place (label, col, col.getX(), top + 12, col.getWidth() - valueWidth, 30);
            place (value, col, col.getRight() - valueWidth, top + 13, valueWidth, 28);
            place (slider, col, col.getX(), top + 48, col.getWidth(), 26);
        };

        gainColumn (column[0], inputGainLabel, inputGainValue, inputGainSlider);
        gainColumn (column[1], outputGainLabel, outputGainValue, outputGainSlider);

        place (bufferSizeLabel, column[2], column[2].getX(), top + 12, column[2].getWidth(), 26);
        place (bufferSizeBox, column[2], column[2].getX(), top + 44, column[2].getWidth(), 30);

        const std::pair<juce::Label*, juce::ToggleButton*> switches[] {
            { &monitorLabel, &monitorSwitch }, { &muteLabel, &muteSwitch }, { &bypassAllLabel, &bypassAllSwitch }
        };

        for (int i = 0; i < 3; ++i)
        {
            const auto& col = column[3 + i];
            place (*switches[i].first, col, col.getX(), top + 12, col.getWidth(), 26);
            // The switches have a fixed width of 60, cut to their column.
            place (*switches[i].second, col, col.getX(), top + 44, 60, 30);
        }
    }
}

std::array<int, 6> MainComponent::bottomColumnWidths (const double (&shares)[6], int shared)
{
    // What each column cannot do without: a gain's label and the least box of its value, the
    // buffer sizes' box, a switch's label.
    const std::array<int, 6> least { textWidthOf (inputGainLabel) + leastGainValueWidth,
                                     textWidthOf (outputGainLabel) + leastGainValueWidth,
                                     leastBufferBoxWidth, textWidthOf (monitorLabel),
                                     textWidthOf (muteLabel), textWidthOf (bypassAllLabel) };
    std::array<int, 6> widths {};
    // A column marked here is held at its least width in every later round.
    std::array<bool, 6> fixed {};

    // Shared out in proportion; a column that would get less than it needs gets that, and the
    // rest is shared again among the others. Where even the least widths do not fit, all share.
    for (int round = 0; round < 6; ++round)
    {
        auto left = shared;
        double shareLeft = 0.0;

        for (int i = 0; i < 6; ++i)
        {
            if (fixed[(size_t) i])
                left -= least[(size_t) i];
            else
                shareLeft += shares[i];
        }

        // A negative left means the fixed columns' least widths alone exceed the space; a share of
        // zero means every column is fixed.
        if (left < 0 || shareLeft <= 0.0)
            break;

        bool changed = false;

        for (int i = 0; i < 6; ++i)
        {
            // Example: the shares add up to 10.8, so 1080 to share gives 230, 230, 250, 120, 110,
            // 140. Should the fifth column need 130, it is fixed there; the next round shares 950
            // over 9.7, and the first column gets 225.
            const auto w = fixed[(size_t) i] ? least[(size_t) i] : juce::roundToInt (left * shares[i] / shareLeft);
            widths[(size_t) i] = w;

            if (! fixed[(size_t) i] && w < least[(size_t) i])
                fixed[(size_t) i] = changed = true;
        }

        // A round that fixes no new column returns; each other round fixes at least one, so six
        // rounds are enough.
        if (! changed)
            return widths;
    }

    for (int i = 0; i < 6; ++i)
        widths[(size_t) i] = juce::roundToInt (shared * shares[i] / 10.8);

    return widths;
}

void MainComponent::sizeCardStrip()
{
    const auto n = cardStrip.cards.size();
    // 24 is the strip's margin, with no cards as well; 3 cards need 24 + 3 * 196 + 2 * 34 = 680.
    const auto cardsWidth = n >= 1 ? 24 + cardWidth * n + cardSpacing * (n - 1) : 24;
    // At least as wide as the viewport, and as high as the viewport less its scroll bar and 2
    // more, but never under 60.
    cardStrip.setSize (juce::jmax (cardViewport.getWidth(), cardsWidth),
                       juce::jmax (60, cardViewport.getHeight() - cardViewport.getScrollBarThickness() - 2));
}

void MainComponent::paintDashboard (juce::Graphics& g)
{
    const auto iconColour = Palette::text.withAlpha (0.85f);
    drawIcon (g, Glyph::microphone, inputIconArea.toFloat(), iconColour, 1.6f);
    drawIcon (g, Glyph::speaker, outputIconArea.toFloat(), iconColour, 1.6f);

    g.setColour (Palette::outline);

    // Each divider is filled in the outline colour, as 1-wide rectangles laid out by
    // layoutDashboard.
    for (const auto& divider : dashboardDividers)
        g.fillRect (divider);
}
