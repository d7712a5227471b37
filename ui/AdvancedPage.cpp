// The advanced settings page: start-up, display, plug-ins and the settings file.

#include "ui/MainComponent.h"

#include "look/Palette.h"
#include "settings/SettingsFile.h"
#include "settings/UiScale.h"
#include "look/Utf8.h"
#include "look/Alerts.h"

namespace
{
// Dim, top-left text for the multi-line notes under the headings.
void useDimText (juce::Label& label)
{
    label.setColour (juce::Label::textColourId, Palette::textDim);
    label.setJustificationType (juce::Justification::topLeft);
}

// Tags the toggle with a "switch" property and sets its text from UTF-8.
void makeSwitch (juce::ToggleButton& button, const char* text)
{
    button.getProperties().set ("switch", true);
    button.setButtonText (utf8 (text));
}

/** Lays widgets out downwards inside a card, each row cut to what remains of it. */
struct CardRows
{
    // Insets the card by 20 on each side and by `top` at its top; rows then come off what remains.
    CardRows (juce::Rectangle<int> card, int top)
        : area (card.withTrimmedLeft (20).withTrimmedRight (20).withTrimmedTop (top)) {}

    // Never takes more than is left, so a full card gives later rows zero height instead of
    // spilling: with 10 left, take (28) gives 10 and the next take gives 0.
    juce::Rectangle<int> take (int height)
    {
        return area.removeFromTop (juce::jmin (height, area.getHeight()));
    }

    void gap (int height) { take (height); }

    juce::Rectangle<int> area;
};

// Cuts up to `width` from the row's left with the same cap, so widgets past the row's end get zero
// width.
juce::Rectangle<int> fromLeft (juce::Rectangle<int>& row, int width)
{
    return row.removeFromLeft (juce::jmin (width, row.getWidth()));
}
}

void MainComponent::buildAdvancedPage()
{
    auto& page = pages[advancedPage];

    for (auto* heading : { &startupHeading, &displayHeading, &pluginsHeading, &settingsFileHeading })
        heading->setFont (juce::Font (17.0f, juce::Font::bold));

    startupHeading.setText (utf8 ("起動"), juce::dontSendNotification);
    displayHeading.setText (utf8 ("表示"), juce::dontSendNotification);
    uiScaleLabel.setText (utf8 ("表示の大きさ"), juce::dontSendNotification);

    // Each item's id is its percentage, so setSelectedId and getSelectedId work in percents.
    for (const auto percent : { 100, 115, 130 })
        uiScaleBox.addItem (juce::String (percent) + utf8 (" ％"), percent);

    // dontSendNotification keeps this first selection from calling onUiScaleChanged.
    uiScaleBox.setSelectedId (requestedUiScale, juce::dontSendNotification);
    // Hands the chosen percent (100, 115 or 130) to the owner, when it has set the callback.
    uiScaleBox.onChange = [this]
    {
        if (onUiScaleChanged != nullptr)
            onUiScaleChanged (uiScaleBox.getSelectedId());
    };

    useDimText (uiScaleNote);
    // Runs after the box's items exist, because it reselects the requested scale in the box.
    updateScaleNote();

    pluginsHeading.setText (utf8 ("VSTプラグイン"), juce::dontSendNotification);
    settingsFileHeading.setText (utf8 ("設定ファイル"), juce::dontSendNotification);

    makeSwitch (autostartSwitch, "PC起動時に自動で起動（ウィンドウは出さずタスクトレイで待機）");
    refreshAutostartSwitch();
    autostartSwitch.onClick = [this] { autostartClicked(); };

    makeSwitch (miniOnCloseSwitch, "メイン画面を×で閉じたら、右下に小窓を表示する");
    miniOnCloseSwitch.setToggleState (true, juce::dontSendNotification);
    miniOnCloseSwitch.onClick = [this]
    {
        // Sets the save countdown back to saveDelayTicks, so a further click before it runs out
        // restarts it.
        settingsSaveCountdown = saveDelayTicks;

        if (onMiniOptionChanged != nullptr)
            onMiniOptionChanged();
    };

    makeSwitch (cableNoticeSwitch, "起動時に VB-CABLE が見つからなければ案内を表示する");
    cableNoticeSwitch.setToggleState (true, juce::dontSendNotification);
    cableNoticeSwitch.onClick = [this] { settingsSaveCountdown = saveDelayTicks; };

    useDimText (scanInfoLabel);
    useDimText (settingsPathLabel);

    advancedScanButton.setButtonText (utf8 ("VSTをスキャン"));
    scanFoldersButton.setButtonText (utf8 ("スキャン先フォルダの設定"));
    addFromFileButton.setButtonText (utf8 ("ファイルから追加"));
    openSettingsFolderButton.setButtonText (utf8 ("フォルダを開く"));

    advancedScanButton.onClick = [this] { startScan (false); };
    scanFoldersButton.onClick = [this] { showScanSettings(); };
    addFromFileButton.onClick = [this] { choosePlugin(); };

    openSettingsFolderButton.onClick = [this]
    {
        // The folder is created when absent, so there is a directory to open even before the first
        // save.
        const auto folder = settingsFile().getParentDirectory();
        folder.createDirectory();
        openFolder (folder);
    };

    // The casts give the initializer list one element type across the labels, boxes and buttons.
    for (juce::Component* part : { (juce::Component*) &startupHeading, (juce::Component*) &displayHeading,
                                   (juce::Component*) &pluginsHeading, (juce::Component*) &settingsFileHeading,
                                   (juce::Component*) &scanInfoLabel, (juce::Component*) &settingsPathLabel,
                                   (juce::Component*) &uiScaleLabel, (juce::Component*) &uiScaleNote,
                                   (juce::Component*) &uiScaleBox, (juce::Component*) &autostartSwitch,
                                   (juce::Component*) &miniOnCloseSwitch, (juce::Component*) &cableNoticeSwitch,
                                   (juce::Component*) &advancedScanButton, (juce::Component*) &scanFoldersButton,
                                   (juce::Component*) &addFromFileButton, (juce::Component*) &openSettingsFolderButton })
        page.addAndMakeVisible (part);

    // Layout is deferred to layoutAdvancedPage, which runs with the area the page is given.
    page.onLayout = [this] (juce::Rectangle<int> area) { layoutAdvancedPage (area); };
}

void MainComponent::layoutAdvancedPage (juce::Rectangle<int> area)
{
    auto& page = pages[advancedPage];
    // Cleared so each layout adds its four card panels anew.
    page.panels.clear();

    // The cards' heights, their gap and the room above their first rows; on a page too low for
    // them, as on a laptop's screen, the cards keep their rows and give up the room around them.
    struct Spacing { int heights[4], gap, top; };
    constexpr Spacing roomy { { 174, 118, 150, 130 }, 14, 14 };
    constexpr Spacing tight { { 158, 110, 134, 118 }, 8, 10 };
    // The roomy cards need 174 + 118 + 150 + 130 + 3 × 14 = 614 pixels.
    const auto roomyHeight = roomy.heights[0] + roomy.heights[1] + roomy.heights[2] + roomy.heights[3] + 3 * roomy.gap;
    // An area 614 or higher gets the roomy spacing; one of 600 gets the tight one, which needs 520
    // + 3 × 8 = 544.
    const auto& spacing = area.getHeight() >= roomyHeight ? roomy : tight;
    int cardIndex = 0;

    auto nextCard = [&area, &page, &spacing, &cardIndex]
    {
        // Each call takes the next of the four heights, capped by what is left and at most 760
        // wide; the gap is capped the same way, so an exhausted area yields empty cards, not
        // negative ones.
        auto card = area.removeFromTop (juce::jmin (spacing.heights[cardIndex++], area.getHeight()))
                        .withWidth (juce::jmin (area.getWidth(), 760));
        area.removeFromTop (juce::jmin (spacing.gap, area.getHeight()));
        page.panels.add (card);
        return CardRows (card, spacing.top);
    };

    {
        auto rows = nextCard();
        startupHeading.setBounds (rows.take (28));
        rows.gap (8);
        autostartSwitch.setBounds (rows.take (30));
        rows.gap (6);
        miniOnCloseSwitch.setBounds (rows.take (30));
        rows.gap (6);
        cableNoticeSwitch.setBounds (rows.take (30));
    }

    {
        auto rows = nextCard();
        displayHeading.setBounds (rows.take (28));
        rows.gap (6);
        auto row = rows.take (32);
        uiScaleLabel.setBounds (fromLeft (row, 130));
        uiScaleBox.setBounds (fromLeft (row, 130));
        rows.gap (4);
        // The note takes whatever height remains in the display card.
        uiScaleNote.setBounds (rows.area);
    }

    {
        auto rows = nextCard();
        pluginsHeading.setBounds (rows.take (28));
        scanInfoLabel.setBounds (rows.take (46));
        rows.gap (6);
        auto row = rows.take (32);
        advancedScanButton.setBounds (fromLeft (row, 150));
        // An 8-pixel spacer between the buttons, cut off and discarded.
        fromLeft (row, 8);
        scanFoldersButton.setBounds (fromLeft (row, 200));
        fromLeft (row, 8);
        addFromFileButton.setBounds (fromLeft (row, 160));
    }

    {
        auto rows = nextCard();
        settingsFileHeading.setBounds (rows.take (28));
        settingsPathLabel.setBounds (rows.take (40));
        auto row = rows.take (32);
        openSettingsFolderButton.setBounds (fromLeft (row, 150));
    }
}

//==============================================================================
void MainComponent::updateScaleNote()
{
    // Reselects the requested scale silently, so the box matches it without calling
    // onUiScaleChanged.
    uiScaleBox.setSelectedId (requestedUiScale, juce::dontSendNotification);

    // When the display fits the request the note explains the setting; otherwise it names the
    // scale in use, so a request of 130 shown at 115 says 115 ％.
    const auto note = requestedUiScale == effectiveUiScale
                    ? utf8 ("文字やボタンをまとめて大きくします。画面に入りきらないときは自動で小さくします。")
                    : utf8 ("この画面には入りきらないため、") + juce::String (effectiveUiScale) + utf8 (" ％で表示しています。");

    uiScaleNote.setText (note, juce::dontSendNotification);
}

void MainComponent::updateScanInfo()
{
    // The scan path's ";" separators are widened for display.
    const auto folders = engine.scanPath.toString().replace (";", "  /  ");

    scanInfoLabel.setText (utf8 ("スキャン済みの VST3: ") + juce::String (engine.getVst3Effects().size()) + utf8 (" 個\n")
                               + utf8 ("スキャン先: ") + folders,
                           juce::dontSendNotification);
    settingsPathLabel.setText (utf8 ("設定は自動で保存されます（exe を上書きして更新しても引き継がれます）。\n")
                                   + settingsFile().getFullPathName(),
                               juce::dontSendNotification);
}

//==============================================================================
void MainComponent::refreshAutostartSwitch()
{
    // On only when the owner's autostartIsOn callback exists and reports true; with no callback
    // the switch shows off.
    autostartSwitch.setToggleState (autostartIsOn != nullptr && autostartIsOn(), juce::dontSendNotification);
}

void MainComponent::autostartClicked()
{
    // Where autostart is kept (registry or desktop entry) is the one record of it: the
    // settings file does not hold it.
    const bool wanted = autostartSwitch.getToggleState();

    // On success the switch already shows the new state; on failure, or with no setAutostart
    // callback, it is read back and a warning is shown.
    if (setAutostart != nullptr && setAutostart (wanted))
        return;

    refreshAutostartSwitch();
    showWarning (utf8 ("自動起動の設定を変更できませんでした"));
}

void MainComponent::openFolder (const juce::File& folder)
{
    // An owner-supplied handler comes first; otherwise the folder is opened by the system only
    // when it exists as a directory.
    if (onOpenFolder != nullptr)
        onOpenFolder (folder);
    else if (folder.isDirectory())
        folder.startAsProcess();
}
