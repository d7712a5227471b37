#pragma once

#include "engine/AudioEngine.h"
#include "ui/CardStrip.h"
#include "ui/DeviceFallback.h"
#include "ui/GainText.h"
#include "ui/HealthChip.h"
#include "look/FocusListBox.h"
#include "look/FocusMemory.h"
#include "look/IconButton.h"
#include "ui/ListComboBox.h"
#include "look/NavButton.h"
#include "look/Page.h"
#include "ui/PluginEditorWindow.h"
#include "ui/PresetReference.h"
#include "ui/ShowingCheck.h"
#include "ui/SpectrumView.h"
#include "look/StatusBar.h"
#include "ui/VMeter.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <map>
#include <optional>

struct AppSettings;

/** The main window's content: the sidebar, the eight pages, the status bar and the 30 Hz timer
    that drives everything that changes by itself.

    This header is the one list of the component's members; each page's builder and handlers
    live in the source file of that page (DashboardPage.cpp, ChainPage.cpp, …).
*/
class MainComponent : public juce::Component,
                      public juce::Timer,
                      public juce::ListBoxModel,
                      public juce::ChangeListener
{
public:
    explicit MainComponent (AudioEngine& engine);
    ~MainComponent() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    //==============================================================================
    /** The pages, in the sidebar's order: the indexes of pages, navButtons and currentPage. */
    enum PageIndex : int
    {
        dashboardPage = 0,
        chainPage,
        presetsPage,
        audioPage,
        monitorPage,
        advancedPage,
        helpPage,    ///< the first of the entries set apart at the foot of the sidebar
        aboutPage
    };

    static constexpr int numPages = aboutPage + 1;
    static constexpr int sidebarWidth = 220;
    /** Ticks of the main timer between the last settings change and the write. */
    static constexpr int saveDelayTicks = 15;

    /** The page titles (also the navigation buttons' texts) and their glyph kinds. */
    static juce::String pageTitle (int index);
    static Glyph pageGlyph (int index);

    void showPage (int index);
    /** The control that takes the keyboard focus when the window gets it with none of its
        controls chosen, or when the control that had it goes with its page: the first of the
        page showing in Tab order, or the page's navigation button on a page without controls.
    */
    juce::Component* firstControl();
    /** Tab goes through the controls in the framework's order; where the focus is given to this
        component or to the window around it, it goes back to the control that had it last, or
        to firstControl.
    */
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    /** The five parts of the preset header, which only the first two pages show. */
    std::array<juce::Component*, 5> presetHeaderParts();
    void placeHealthChip();
    /** Places the preset header at the content column's right edge; on a narrow window its
        box gives way to the health chip beside the title.
    */
    void placePresetHeader();
    /** The width a label's text takes on one line, its border included. */
    static int textWidthOf (juce::Label& label);
    /** The height of a label's text wrapped to this width of the label. */
    static int textHeightOf (juce::Label& label, int width);
    void updateStatus();

    //==============================================================================
    // Frame and page builders; the pages' own code is in the page's source file.
    void buildPresetHeader();
    void buildDashboard();
    void buildChainPage();
    void buildPresetsPage();
    void buildAudioPage();
    void buildMonitorPage();
    void buildAdvancedPage();
    void buildHelpPage();
    void buildAboutPage();

    // Called by the frame, the timer and the device listener.
    void refreshDeviceCombos();
    void refreshBufferSizes();
    void updatePresetButtons();
    void refillMonitorDevices();
    void updateScanInfo();
    void applyMonitor();
    void updateDropoutFigures();
    HealthInfo getHealthInfo();
    void showHealthPanel();
    void stopTrialPlayback();
    void updateTrialUi();
    void mirrorCloneParameters();
    void reportFailedEffects();
    void releaseClonedChain();
    void checkDirty();

    // The chain's views and every change of it (ChainPage.cpp, MainComponentChain.cpp),
    // adding effects and the editor windows (MainComponentEffects.cpp).
    class RowComponent;
    void connectChainHandlers();
    void refreshChain();
    /** What follows every change the user makes to the chain: the views, the preset's dirty
        check and the save countdown.
    */
    void chainChanged();
    void switchSlot (int index, bool on);
    void moveChainSlot (int from, int to);
    void removeChainSlot (int index);
    void showCardMenu (int index, juce::Component* anchor);
    void cardMenuChosen (const std::weak_ptr<PluginSlot>& target, int result);
    void showPicker();
    void addPlugin (const juce::PluginDescription& description);
    void choosePlugin();
    void loadPluginFile (const juce::File& file);
    /** The plug-in types found in a file: effects are added, alone or through a menu. */
    void offerPluginTypes (const juce::Array<juce::PluginDescription>& types, const juce::File& file);
    void openEditor (int index);
    void closeEditor (PluginSlot* slot);

    // Start-up: what the settings file restores, the scale box's note and the cable check.
    void loadFromSettings (const juce::XmlElement* document);
    /** The same from settings the caller has read already; null for a start without a file. */
    void applySettings (const AppSettings* settings);
    /** Writes what this component holds of the settings (gains, presets, monitor, spectrum
        source and FFT size, and the options of its switches) into settings. A change of the
        chain or the gains that the timer has not looked at yet is compared first, so the
        unsaved mark written is the true one.
    */
    void storeSettings (AppSettings& settings);
    /** Whether closing the main window shows the mini window. */
    bool showsMiniOnClose() const;
    void updateScaleNote();
    void checkVbCable (bool force);

    // Plug-in scanning and the scan folders.
    /** Opens the scan dialog; when the scan ends by itself or is cancelled, saves the settings
        and reports, or (fromPicker) calls afterPickerScan instead of a message box.
    */
    void startScan (bool fromPicker);
    void showScanSettings();
    /** Reopens the picker after a scan started from it. */
    std::function<void()> afterPickerScan;

    //==============================================================================
    std::function<void()> onSettingsChanged;
    std::function<void()> onMiniOptionChanged;
    std::function<void (int)> onUiScaleChanged;
    /** A warning found while the settings are applied; the application shows it once its main
        window is up, so that it comes in front. Without a handler the box is shown at once.
    */
    std::function<void (const juce::String&)> onStartupWarning;

    AudioEngine& engine;

    Page pages[numPages];
    juce::OwnedArray<NavButton> navButtons;
    juce::TextButton quitButton;
    juce::Label pageTitleLabel;
    StatusBar statusBar;
    int currentPage = 0;
    int navSeparatorY = 0;

    // Dashboard.
    /** Places the dashboard's widgets in the page's area and lists its cards. */
    void layoutDashboard (juce::Rectangle<int> area);
    /** The widths of the dashboard's six bottom columns out of shared: in proportion to the
        shares, but none narrower than what it holds, where that fits.
    */
    std::array<int, 6> bottomColumnWidths (const double (&shares)[6], int shared);
    static constexpr int gainValueWidth = 86;
    static constexpr int leastGainValueWidth = 72;
    static constexpr int leastBufferBoxWidth = 130;
    void paintDashboard (juce::Graphics&);
    /** Binds a gain slider and its value label to one of the engine's gains (dB). */
    void setupGain (juce::Slider& slider, juce::Label& valueLabel, std::atomic<float>& gainDb);
    /** Opens the device a device box names, unless it is open already. */
    void switchDevice (bool input);
    void switchBufferSize();
    /** Gives the card strip the width of its cards, at least the viewport's, and its height. */
    void sizeCardStrip();

    juce::Label inputDeviceLabel;
    juce::Label outputDeviceLabel;
    juce::Label inputLevelHeading;
    juce::Label outputLevelHeading;
    juce::Label chainHeading;
    juce::Label fftLabel;
    juce::Label inputGainLabel;
    juce::Label outputGainLabel;
    juce::Label bufferSizeLabel;
    juce::Label monitorLabel;
    juce::Label muteLabel;
    juce::Label bypassAllLabel;
    juce::Rectangle<int> inputIconArea;
    juce::Rectangle<int> outputIconArea;
    double bufferSizesRate = 0.0;
    juce::ComboBox inputDeviceBox;
    juce::ComboBox outputDeviceBox;
    juce::ComboBox fftSizeBox;
    juce::Array<juce::Rectangle<int>> dashboardDividers;
    VMeter inputMeter { juce::StringArray { "MIC" } };
    VMeter outputMeter { juce::StringArray { "L", "R" } };
    SpectrumView spectrum;
    juce::TextButton spectrumInputButton;
    juce::TextButton spectrumOutputButton;
    juce::TextButton addEffectButton;
    juce::Viewport cardViewport;
    CardStrip cardStrip;
    juce::Label emptyChainHint;
    juce::Slider inputGainSlider;
    juce::Slider outputGainSlider;
    juce::Label inputGainValue;
    juce::Label outputGainValue;
    juce::ComboBox bufferSizeBox;
    juce::ToggleButton monitorSwitch;
    juce::ToggleButton muteSwitch;
    juce::ToggleButton bypassAllSwitch;
    juce::Array<int> bufferSizes;
    /** Brings back the devices that ran when a device, buffer size or rate cannot start. */
    DeviceFallback deviceFallback { engine.deviceManager };

    // Effect chain page.
    juce::Label chainInfoLabel;
    juce::Label chainEmptyHint;
    FocusListBox chainList;
    juce::TextButton chainAddButton;
    juce::TextButton chainScanButton;

    // Audio settings and monitor pages.
    juce::Label audioInfoLabel;
    juce::Label monitorInfoLabel;
    juce::Label monitorTargetLabel;
    /** Only while the audio page shows. */
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
    juce::ComboBox monitorDeviceBox;
    juce::TextButton monitorRefreshButton;
    juce::ToggleButton monitorPageSwitch;
    /** Sets both monitor switches, the dashboard's and this page's, then opens or closes the
        monitor output to match.
    */
    void setMonitorSwitches (bool on);
    /** A click on either monitor switch: the user's choice, which alone turns the saved
        monitor off.
    */
    void userSwitchedMonitor (bool on);
    /** Opens the monitor the settings asked for. When it cannot open (its device is not there
        yet, say), the switches show it off but the wish is kept and saved, and the monitor
        opens once its device is listed; at start the reason is told as a start-up warning.
    */
    void openWishedMonitor (bool atStart);
    /** Opens the wished-for monitor when its device has appeared. */
    void retryWishedMonitor();
    bool monitorAwaitsDevice = false;
    /** The virtual cable's vendor page. */
    static juce::URL cableVendorPage();
    /** Every address the program opens goes through here: to onOpenWebPage when it is set,
        else to the default browser.
    */
    void openWebPage (const juce::URL& address);
    std::function<void (const juce::URL&)> onOpenWebPage;
    /** The cable notice while it is shown; it goes with this component. */
    std::unique_ptr<juce::AlertWindow> cableNotice;

    // Advanced page.
    juce::Label startupHeading;
    juce::Label displayHeading;
    juce::Label pluginsHeading;
    juce::Label settingsFileHeading;
    juce::Label scanInfoLabel;
    juce::Label settingsPathLabel;
    juce::Label uiScaleLabel;
    juce::Label uiScaleNote;
    juce::ComboBox uiScaleBox;
    juce::ToggleButton autostartSwitch;
    juce::TextButton advancedScanButton;
    juce::TextButton scanFoldersButton;
    juce::TextButton addFromFileButton;
    juce::TextButton openSettingsFolderButton;
    void layoutAdvancedPage (juce::Rectangle<int> area);
    /** Starting at logon: whether it is on, and turning it on or off (false when the system
        refused). Set by the application; without them the switch stays off.
    */
    std::function<bool()> autostartIsOn;
    std::function<bool (bool)> setAutostart;
    /** Shows in the autostart switch whether autostart is on now. */
    void refreshAutostartSwitch();
    void autostartClicked();
    /** Every folder the program opens for the user goes through here: to onOpenFolder when it
        is set, else to the desktop's file manager.
    */
    void openFolder (const juce::File& folder);
    std::function<void (const juce::File&)> onOpenFolder;

    // Help and about pages.
    /** Only while the help page shows; where the last one was scrolled to, until the next one is. */
    std::unique_ptr<juce::TextEditor> helpText;
    std::optional<int> helpScrollY;
    /** The help page's text, line by line. */
    static juce::String helpPageText();
    void paintAboutPage (juce::Graphics& g);
    juce::Image sidebarIcon;
    juce::Image aboutIcon;
    HealthChip healthChip;

    // Dropout figures, indexed by cause: device xruns, overruns, underruns, overflows.
    using DropoutCounters = std::array<int, 4>;
    /** How long after a device start its dropouts are not counted. */
    static constexpr double settleMs = 3000.0;
    /** The raw, ever-growing counters of a device (null: none open), with its figures when it
        is a stable device, and of the engine.
    */
    static DropoutCounters readDropoutCounters (const StableDeviceFigures& stable, juce::AudioIODevice* device,
                                                int overruns);
    DropoutCounters readDropoutCounters();
    /** The bookkeeping step on counters read at a time (the millisecond counter's). */
    void updateDropoutFigures (const DropoutCounters& raw, double nowMs);
    /** The health panel's reset: counts start again from now; the settling goes on. */
    void resetDropoutFigures();
    HealthInfo getHealthInfo (double nowMs);

    int dropoutCount = 0;
    int dropoutBaselines[4] {};
    int dropoutCarried[4] {};
    int dropoutTotals[4] {};
    int seenStartCount = -1;
    double settleUntilMs = 0.0;
    double lastDropoutMs = 0.0;

    // Trial controls.
    juce::TextButton recordButton;
    juce::TextButton loopButton;
    juce::TextButton dryButton;
    juce::Label trialStatusLabel;
    bool monitorForTrial = false;
    /** The click handlers of the record, loop and dry buttons, and their wiring. */
    void recordClicked();
    void loopClicked();
    void dryClicked();
    void connectTrialControls();
    bool lastRecording = false;
    bool lastPlaying = false;

    //==============================================================================
    // Presets: the model, its dirty check, switching and the dialogs (MainComponentPresets.cpp);
    // the presets page and preset files (PresetsPage.cpp).

    /** The presets page's list. */
    struct PresetListModel : public juce::ListBoxModel
    {
        explicit PresetListModel (MainComponent& o) : owner (o) {}

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        /** Return on a row does what a double-click does. */
        void returnKeyPressed (int lastRowSelected) override;
        void selectedRowsChanged (int lastRowSelected) override;

        MainComponent& owner;
    };

    /** A preset element of the live chain and gains under a name. */
    std::unique_ptr<juce::XmlElement> createPresetXml (const juce::String& name) const;
    /** The reference of the dirty check for a stored preset that has not been applied: the
        text the live state would give right after applying it, whoever wrote the element.
    */
    juce::String snapshotOfStoredPreset (const juce::XmlElement& stored) const;
    /** The one-line text of a preset that the dirty check compares. */
    static juce::String presetToString (const juce::XmlElement& preset);
    void applyPreset (int index);
    /** Switches to a preset, asking first when the preset in use has unsaved changes. While
        that question is open, another request changes the preset its answer switches to (a
        request for the preset in use takes the question back) instead of asking twice.
    */
    void requestSwitch (int index);
    void overwriteCurrentPreset();
    void saveAsNewPreset();
    void renamePreset (int index);
    void duplicatePreset (int index);
    void deletePreset (int index);
    /** Moves a preset one place up (-1) or down (+1) in the list. */
    void movePreset (int index, int step);
    juce::String makeUniquePresetName (const juce::String& base, int excludeIndex) const;
    void askName (const juce::String& title, const juce::String& initialText,
                  std::function<void (juce::String)> onName);
    void refreshPresetHeader();
    void showPresetMoreMenu();
    void exportPreset (int index);
    void importPreset();
    /** The second half of an export, once a file was chosen: writes preset there. */
    void writePresetFile (const juce::XmlElement& preset, const juce::File& chosen, bool leavesChangesOut);
    /** The second half of an import, once a file was chosen. */
    void importPresetFile (const juce::File& file);
    /** An asynchronous message box of the presets, titled "Orlenza". */
    void showPresetMessage (juce::MessageBoxIconType icon, const juce::String& text);

    // Presets.
    juce::OwnedArray<juce::XmlElement> presets;
    int currentPreset = 0;
    bool presetDirty = false;
    bool applyingPreset = false;
    bool presetCheckPending = false;
    juce::String savedSnapshot;
    /** The open switch question, if any, and the preset its answer switches to. */
    juce::Component::SafePointer<juce::AlertWindow> switchQuestion;
    PresetReference switchQuestionTarget;
    /** How many times a preset was applied: a prompt tells by it whether the live state is
        still the one it was opened over.
    */
    int presetsApplied = 0;

    // Preset header and presets page.
    juce::Label presetLabel;
    juce::Label presetsInfoLabel;
    ListComboBox presetBox;
    IconButton saveNewPresetButton { juce::String::fromUTF8 ("新しいプリセットとして保存"), Glyph::plus };
    IconButton overwritePresetButton { juce::String::fromUTF8 ("上書き保存"), Glyph::save };
    IconButton presetMoreButton { juce::String::fromUTF8 ("その他"), Glyph::moreDots };
    FocusListBox presetList;
    PresetListModel presetListModel { *this };
    juce::TextButton presetSwitchButton;
    juce::TextButton presetOverwriteButton;
    juce::TextButton presetSaveNewButton;
    juce::TextButton presetRenameButton;
    juce::TextButton presetDuplicateButton;
    juce::TextButton presetDeleteButton;
    juce::TextButton presetUpButton;
    juce::TextButton presetDownButton;
    juce::TextButton presetExportButton;
    juce::TextButton presetImportButton;

    juce::ToggleButton miniOnCloseSwitch;
    juce::ToggleButton cableNoticeSwitch;
    juce::TextButton cableVendorButton;

    std::unique_ptr<juce::FileChooser> fileChooser;
    std::map<PluginSlot*, std::unique_ptr<PluginEditorWindow>> editorWindows;
    int settingsSaveCountdown = 0;
    int tickCount = 0;
    bool autoScanDone = false;
    // Only while the pointer is over the shown window: its timer looks under the mouse 8 times a
    // second, and the framework polls the pointer for it.
    std::optional<juce::TooltipWindow> tooltipWindow;
    /** What the timer asks to know whether the window can be seen. */
    ShowingCheck showingCheck { *this };
    /** The control that had the keyboard focus before the window lost it. */
    FocusMemory focusMemory { *this };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

//==============================================================================
/** One row of the effect chain page's list; the list owns and reuses the rows, and the main
    component binds each to a slot's index.
*/
class MainComponent::RowComponent : public juce::Component
{
public:
    explicit RowComponent (MainComponent& owner);

    void resized() override;

    MainComponent& owner;
    int row = -1;
    juce::ToggleButton enableSwitch;
    juce::Label nameLabel;
    juce::TextButton settingsButton;
    juce::TextButton upButton;
    juce::TextButton downButton;
    juce::TextButton deleteButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowComponent)
};
