// The program as a user runs it: the built program started as a process of its own on a
// display with a tray host, driven only by clicks and keys at the places its windows show,
// the command line, the session's signal and the user's files, and checked by what the
// screen shows and what the simulated cable and headphones play.

#include "ProgramEnding.h"
#include "AppProcess.h"
#include "DeskWindows.h"
#include "OwnDisplay.h"
#include "PictureFigures.h"
#include "ProgramLayout.h"
#include "RecordedOutput.h"

#include "engine/StableDeviceManager.h"
#include "platform/SimulatedAudio.h"
#include "settings/SettingsFile.h"
#include "settings/UiScale.h"
#include "ui/PluginPickerComponent.h"
#include "look/Utf8.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
/** Generous: the sanitized build starts and scans several times slower. */
constexpr int startTimeoutMs = 60000;
constexpr int scanTimeoutMs = 240000;
constexpr int uiTimeoutMs = 20000;
constexpr float voiceFloorDb = -45.0f;
constexpr float silenceDb = -120.0f;
/** Levels that are compared are measured over a whole period of the simulated voice. */
constexpr double comparedSeconds = 2.0;

/** The effects the user adds, each found by typing its name into the picker's search box. */
const juce::StringArray addedEffects { "ZamTube", "ZamEQ2", "ZaMaximX2" };

std::unique_ptr<juce::XmlElement> readSettings()
{
    return juce::parseXML (settingsFile());
}

juce::StringArray chainNames (const juce::XmlElement* document)
{
    juce::StringArray names;

    if (document != nullptr)
        if (const auto* chain = document->getChildByName ("PLUGINS"))
            for (const auto* slot : chain->getChildWithTagNameIterator ("SLOT"))
                if (const auto* plugin = slot->getChildByName ("PLUGIN"))
                    names.add (plugin->getStringAttribute ("name"));

    return names;
}

juce::String childText (const juce::XmlElement* document, const char* tag)
{
    if (document == nullptr)
        return {};

    const auto* child = document->getChildByName (tag);
    return child != nullptr ? child->toString (juce::XmlElement::TextFormat().singleLine()) : juce::String();
}

/** The user's session with the program: its display, its recordings and the program's
    process, started and ended as the user does.
*/
class Acceptance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (display.isReady()) << "Xvfb and trayer (scripts/deps)";
        // The layout's own device lists are the program's: the simulated devices.
        SimulatedAudio::setForced (true);
        recordings.createDirectory();
    }

    void TearDown() override
    {
        ProgramEnding::end (app);

        ProgramEnding::expectNoSanitizerReport (errorOutput);
    }

    juce::File home() const { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

    std::unique_ptr<AppProcess> startProgram (const juce::StringArray& arguments = {}) const
    {
        return std::make_unique<AppProcess> (arguments,
                                             juce::StringArray { juce::String (SimulatedAudio::recordVariable) + "=" + recordings.getFullPathName() },
                                             errorOutput);
    }

    /** Starts the program and finds its main window on the screen. */
    void start()
    {
        app = startProgram();
        ASSERT_TRUE (findMainWindow()) << "the main window shows";
    }

    bool findMainWindow()
    {
        return waitUntil (startTimeoutMs, [this]
        {
            for (const auto& window : app->mainWindows (true))
            {
                const auto area = DeskWindows::screenArea (window);

                if (area.getWidth() >= 800)
                {
                    mainWindow = window;
                    layout.placeMainWindow (area, interfaceScale());
                    return true;
                }
            }

            return false;
        });
    }

    /** The scale the program draws at: the one the settings ask for, as far as the screen fits it. */
    static int interfaceScale()
    {
        const auto document = readSettings();
        const auto requested = document != nullptr ? document->getIntAttribute ("uiScale", requestedUiScale) : requestedUiScale;
        // A display without a window manager leaves the whole screen to the windows.
        const auto screen = DeskWindows::screen();
        return UiScale::fit (requested, &screen, 1.0f);
    }

    void click (juce::Component& widget, juce::Point<float> proportion = { 0.5f, 0.5f }, int count = 1)
    {
        DeskWindows::clickAt (layout.screenPointOf (widget, proportion), 1, count);
    }

    /** Puts the pointer over a window, so that keys go to it whatever the focus rule. */
    void pointAt (const juce::String& window)
    {
        const auto area = DeskWindows::screenArea (window);
        OwnDisplay::run ({ "xdotool", "mousemove", "--sync", juce::String (area.getCentreX()), juce::String (area.getY() + 8) });
    }

    void showPage (int index)
    {
        click (*layout.main().navButtons[index]);
        layout.main().showPage (index);
    }

    /** The mapped windows of the program other than the main window and its tray icon. */
    juce::StringArray otherWindows() const
    {
        auto windows = DeskWindows::visibleWindows (app->pid());
        windows.removeString (mainWindow);

        for (const auto& docked : OwnDisplay::dockedProgramWindows())
            windows.removeString (juce::String (docked.getHexValue64()));

        return windows;
    }

    /** What the screen shows, kept beside the test's home for a step that failed. */
    juce::String keepScreen (const juce::String& name) const
    {
        const auto file = home().getSiblingFile (home().getFileName() + "-" + name + ".png");
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;

        if (out.openedOk() && out.setPosition (0) && out.truncate().wasOk() && png.writeImageToStream (DeskWindows::grab (DeskWindows::screen()), out))
            return file.getFullPathName();

        return "(no picture)";
    }

    juce::String waitForOtherWindow (const juce::String& title, int timeoutMs = uiTimeoutMs) const
    {
        return DeskWindows::waitForWindow (app->pid(), title, timeoutMs);
    }

    bool windowGone (const juce::String& window, int timeoutMs = uiTimeoutMs) const
    {
        return waitUntil (timeoutMs, [&] { return DeskWindows::screenArea (window).isEmpty(); });
    }

    /** The cable's level over some seconds from now. */
    std::optional<float> cableLevelNow (double seconds = 0.5) const
    {
        return cable.levelAfter (cable.mark(), seconds, 10000);
    }

    /** Waits until the settings file satisfies a condition (the program saves shortly after a change). */
    bool waitForSettings (const std::function<bool (const juce::XmlElement&)>& condition, int timeoutMs = uiTimeoutMs) const
    {
        return waitUntil (timeoutMs, [&]
        {
            const auto document = readSettings();
            return document != nullptr && condition (*document);
        });
    }

    void quitBySignal()
    {
        app->terminate (SIGTERM);
        ASSERT_EQ (app->waitForExit (30000), 0) << "SIGTERM ends the program through its normal shutdown";
    }

    /** A meter's bar moves: two pictures of it, taken apart, differ. */
    bool moves (juce::Component& meter) const
    {
        const auto area = layout.screenAreaOf (meter);
        const auto first = DeskWindows::grab (area);
        return waitUntil (5000, [&] { return PictureFigures::changedShare (first, DeskWindows::grab (area), first.getBounds()) > 0.005f; });
    }

public:
    // The steps, in the order the user goes through them.
    void firstStart();
    void addEffects();
    void presets();
    void trialTake();
    void miniWindowAndMute();
    void restart();
    void secondInstance();
    void damagedSettings();

protected:
    // The layout reaches the display that was there before this test's own, and keeps it
    // when this one goes.
    ProgramLayout layout;
    OwnDisplay display { true };
    const juce::File recordings { home().getChildFile ("recordings") };
    const juce::File errorOutput { home().getChildFile ("orlenza-errors.txt") };
    const RecordedOutput cable { recordings, "cable" }, headphones { recordings, "headphones" };
    std::unique_ptr<AppProcess> app;
    juce::String mainWindow;

    /** The cable's level with the chain of added effects on, and with them all off. */
    float processedDb = 0.0f, unprocessedDb = 0.0f;
    /** The cable's level on a fresh home. */
    float firstStartDb = 0.0f;
    std::unique_ptr<juce::XmlElement> settingsAtQuit;
};

//==============================================================================
void Acceptance::firstStart()
{
    ASSERT_FALSE (settingsFile().exists()) << "a fresh home";
    start();
    ASSERT_FALSE (HasFatalFailure());

    // The stable mode on the cable shows in the settings file at the first quit (step 6); here
    // the cable plays the voice, which only an open cable does.
    const auto level = cableLevelNow (comparedSeconds);
    ASSERT_TRUE (level.has_value()) << "the cable plays";
    EXPECT_GT (*level, voiceFloorDb) << "the cable carries the voice";
    firstStartDb = *level;

    EXPECT_TRUE (moves (layout.main().inputMeter)) << "the input meter moves";
    EXPECT_TRUE (moves (layout.main().outputMeter)) << "the output meter moves";

    // The cable check finds the cable and says nothing.
    EXPECT_FALSE (waitUntil (3000, [this] { return ! otherWindows().isEmpty(); }))
        << "no window but the main window: " << otherWindows().joinIntoString (", ");
}

void Acceptance::addEffects()
{
    auto& main = layout.main();
    click (main.addEffectButton);

    EXPECT_NE (waitForOtherWindow (utf8 ("^VSTをスキャン$")), "") << "the first add scans by itself";
    const auto picker = waitForOtherWindow (utf8 ("^エフェクトを追加$"), scanTimeoutMs);
    ASSERT_NE (picker, "") << "the picker opens after the scan";

    // The scan's findings are on disk before the picker shows.
    const auto document = readSettings();
    const auto* known = document != nullptr ? document->getChildByName ("KNOWNPLUGINS") : nullptr;
    ASSERT_NE (known, nullptr);
    int zam = 0;

    for (const auto* plugin : known->getChildIterator())
        zam += plugin->getStringAttribute ("file").startsWith ("/usr/lib/vst3/") ? 1 : 0;

    EXPECT_GE (zam, 10) << "the zam-plugins folder was scanned";

    PluginPickerComponent twin (layout.engine(), {}, {}, {});

    for (int i = 0; i < addedEffects.size(); ++i)
    {
        const auto window = i == 0 ? picker : waitForOtherWindow (utf8 ("^エフェクトを追加$"));
        ASSERT_NE (window, "") << "the picker opens for " << addedEffects[i];
        const auto area = DeskWindows::screenArea (window);
        layout.sizeToWindow (twin, area);

        if (i == 0)
        {
            // Every row of the list has a name in it: the list is full of the found effects.
            const auto topLeft = layout.screenPointIn (area, twin, twin.list, { 0.0f, 0.0f });
            const auto bottomRight = layout.screenPointIn (area, twin, twin.list, { 1.0f, 1.0f });
            const auto rowHeight = juce::roundToInt ((float) twin.list.getRowHeight() * layout.scale());
            juce::String emptyRows;

            EXPECT_TRUE (waitUntil (uiTimeoutMs, [&]
            {
                const auto shot = DeskWindows::grab ({ topLeft, bottomRight });
                emptyRows.clear();

                for (int row = 0; row < juce::jmin (zam, shot.getHeight() / rowHeight); ++row)
                    if (PictureFigures::shareNear (shot, { 0, row * rowHeight + 4, shot.getWidth(), rowHeight - 8 },
                                                   juce::Colours::white, 80) < 0.003f)
                        emptyRows << row << " ";

                return emptyRows.isEmpty();
            })) << "the picker's rows show the found effects; rows without a name: " << emptyRows;
        }

        // No click: the search box has the keys as soon as the picker shows.
        DeskWindows::type (addedEffects[i]);
        DeskWindows::keys ({ "Return" });
        EXPECT_TRUE (windowGone (window)) << "the picker closes on Return";

        const auto expected = i + 1;
        ASSERT_TRUE (waitForSettings ([&] (const juce::XmlElement& d) { return chainNames (&d).size() == expected; }))
            << addedEffects[i] << " is added; the chain: " << chainNames (readSettings().get()).joinIntoString (", ");

        if (i + 1 < addedEffects.size())
            click (main.addEffectButton);
    }

    EXPECT_EQ (chainNames (readSettings().get()), addedEffects);

    // The cable carries the processed voice: switching every effect off changes it, on again
    // brings it back.
    const auto on = cableLevelNow (comparedSeconds);
    click (main.bypassAllSwitch);
    const auto changed = [&] (float reference) { const auto now = cableLevelNow (comparedSeconds); return now.has_value() && std::abs (*now - reference) > 1.5f; };
    ASSERT_TRUE (on.has_value());
    EXPECT_TRUE (waitUntil (uiTimeoutMs, [&] { return changed (*on); })) << "all effects off changes the cable's level from " << *on << " dB";
    const auto off = cableLevelNow (comparedSeconds);
    click (main.bypassAllSwitch);
    EXPECT_TRUE (waitUntil (uiTimeoutMs, [&] { const auto now = cableLevelNow (comparedSeconds); return now.has_value() && std::abs (*now - *on) < 1.0f; }))
        << "on again, the processed level is back";

    processedDb = *on;
    unprocessedDb = off.value_or (0.0f);
    std::cout << "the cable: " << processedDb << " dB processed, " << unprocessedDb << " dB with every effect off" << std::endl;
    EXPECT_GT (processedDb, voiceFloorDb);
    EXPECT_GT (unprocessedDb, voiceFloorDb);
}

//==============================================================================
void Acceptance::presets()
{
    auto& main = layout.main();
    const auto presetList = [] (const juce::XmlElement& d) { return d.getChildByName ("PRESETS"); };

    const auto saveAsNew = [&] (int count)
    {
        click (main.saveNewPresetButton);
        const auto dialog = waitForOtherWindow (utf8 ("^新しいプリセットとして保存$"));
        ASSERT_NE (dialog, "") << "the name is asked";
        pointAt (dialog);
        DeskWindows::keys ({ "Return" });
        ASSERT_TRUE (windowGone (dialog)) << "Return takes the proposed name";
        ASSERT_TRUE (waitForSettings ([&] (const juce::XmlElement& d)
        {
            const auto* list = presetList (d);
            return list != nullptr && list->getNumChildElements() == count && list->getIntAttribute ("current") == count - 1
                && list->getIntAttribute ("dirty") == 0
                && list->getChildElement (count - 1)->getStringAttribute ("name") == utf8 ("プリセット ") + juce::String (count);
        })) << "a new preset, in use and unmarked:\n" << settingsFile().loadFileAsString();
    };

    /** Clicks the input gain's slider at a place; the gain the program saves. */
    const auto changeGain = [&] (float proportion)
    {
        const auto before = readSettings()->getDoubleAttribute ("inputGain");
        click (main.inputGainSlider, { proportion, 0.5f });
        double gain = before;
        EXPECT_TRUE (waitForSettings ([&] (const juce::XmlElement& d)
        {
            gain = d.getDoubleAttribute ("inputGain");
            return gain != before && presetList (d) != nullptr && presetList (d)->getIntAttribute ("dirty") == 1;
        })) << "the gain changes and the preset in use is marked";
        return gain;
    };

    // The program starts with a preset of its own.
    const auto start = readSettings();
    ASSERT_NE (start, nullptr);
    const auto first = presetList (*start) != nullptr ? presetList (*start)->getNumChildElements() : 0;
    saveAsNew (first + 1);
    ASSERT_FALSE (HasFatalFailure());
    const auto savedGain = readSettings()->getDoubleAttribute ("inputGain");
    changeGain (0.7f);
    saveAsNew (first + 2);
    ASSERT_FALSE (HasFatalFailure());
    const auto secondGain = changeGain (0.4f);
    ASSERT_NE (savedGain, secondGain);

    // The presets page: a double click on the first preset asks what to do with the change.
    showPage (MainComponent::presetsPage);
    const auto rowPoint = [&] (int row)
    {
        const auto rowArea = main.presetList.getRowPosition (row, true).toFloat();
        return layout.screenPointOf (main.presetList, { 0.3f, (rowArea.getCentreY()) / (float) main.presetList.getHeight() });
    };

    DeskWindows::clickAt (rowPoint (first), 1, 2);
    const auto question = waitForOtherWindow (utf8 ("^プリセットの切り替え$"));
    ASSERT_NE (question, "") << "the switch asks about the unsaved change";

    const auto message = utf8 ("「プリセット ") + juce::String (first + 2) + utf8 ("」に保存していない変更があります。保存してから切り替えますか？");
    juce::AlertWindow twin (utf8 ("プリセットの切り替え"), message, juce::MessageBoxIconType::QuestionIcon);
    twin.setDescription (message);
    twin.addButton (utf8 ("保存して切り替え"), 1);
    twin.addButton (utf8 ("保存せずに切り替え"), 2);
    twin.addButton (utf8 ("キャンセル"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    juce::Button* saveAndSwitch = nullptr;

    for (auto* child : twin.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == utf8 ("保存して切り替え"))
            saveAndSwitch = button;

    ASSERT_NE (saveAndSwitch, nullptr);
    DeskWindows::clickAt (layout.screenPointIn (DeskWindows::screenArea (question), twin, *saveAndSwitch));
    EXPECT_TRUE (windowGone (question)) << "the answer closes the question";

    EXPECT_TRUE (waitForSettings ([&] (const juce::XmlElement& d)
    {
        const auto* list = presetList (d);
        return list != nullptr && list->getIntAttribute ("current") == first && list->getIntAttribute ("dirty") == 0
            && std::abs (list->getChildElement (first + 1)->getDoubleAttribute ("inputGain") - secondGain) < 0.05
            && std::abs (d.getDoubleAttribute ("inputGain") - savedGain) < 0.05;
    })) << "the change is saved into the second preset and the first one is in use, as it was saved:\n" << settingsFile().loadFileAsString();

    // Back to the second: nothing is unsaved now, so no question.
    DeskWindows::clickAt (rowPoint (first + 1), 1, 2);
    EXPECT_TRUE (waitForSettings ([&] (const juce::XmlElement& d)
    {
        const auto* list = presetList (d);
        return list != nullptr && list->getIntAttribute ("current") == first + 1 && std::abs (d.getDoubleAttribute ("inputGain") - secondGain) < 0.05;
    })) << "the switch back brings the saved change:\n" << settingsFile().loadFileAsString();
    EXPECT_EQ (waitForOtherWindow (utf8 ("^プリセットの切り替え$"), 1000), "");

    showPage (MainComponent::dashboardPage);
}

void Acceptance::trialTake()
{
    auto& main = layout.main();

    // The headphones are chosen on the monitor page, from its box's menu, by keys.
    showPage (MainComponent::monitorPage);
    juce::StringArray monitors;

    for (const auto& name : layout.engine().getMonitorOutputNames())
        if (! name.containsIgnoreCase ("CABLE"))
            monitors.add (name);

    const auto index = monitors.indexOf (SimulatedAudio::headphonesName);
    ASSERT_GE (index, 0) << monitors.joinIntoString (", ");
    const auto windowsBefore = otherWindows().size();
    click (main.monitorDeviceBox);
    ASSERT_TRUE (waitUntil (uiTimeoutMs, [&] { return otherWindows().size() > windowsBefore; })) << "the box's menu opens";
    juce::StringArray keys;

    for (int i = 0; i <= index; ++i)
        keys.add ("Down");

    keys.add ("Return");
    DeskWindows::keys (keys);
    ASSERT_TRUE (waitForSettings ([] (const juce::XmlElement& d) { return d.getStringAttribute ("monitorDevice") == SimulatedAudio::headphonesName; }))
        << "the headphones are the monitor:\n" << settingsFile().loadFileAsString();

    showPage (MainComponent::dashboardPage);
    const auto live = cableLevelNow (comparedSeconds);
    ASSERT_TRUE (live.has_value());

    // A take of about two seconds of the cable's time.
    click (main.recordButton);
    ASSERT_FALSE (cable.samplesAfter (cable.mark(), 2.0, 15000).empty());
    click (main.recordButton);

    const auto heard = headphones.mark();
    const auto cableDuring = cable.mark();
    click (main.loopButton);

    // Six seconds on the headphones: the take over and over, its second round as loud as its first.
    const auto played = headphones.samplesAfter (heard, 6.0, 30000);
    ASSERT_FALSE (played.empty()) << "the headphones play";
    const auto half = played.size() / 2;
    const std::vector<float> early (played.begin() + (long) half / 2, played.begin() + (long) half),
                             late (played.begin() + (long) half + (long) half / 2, played.end());
    EXPECT_GT (RecordedOutput::rmsDb (early), voiceFloorDb) << "the take plays on the headphones";
    EXPECT_GT (RecordedOutput::rmsDb (late), voiceFloorDb) << "and plays again after its end";

    const auto cableLevel = cable.levelAfter (cableDuring, 4.0, 20000);
    ASSERT_TRUE (cableLevel.has_value());
    EXPECT_NEAR (*cableLevel, *live, 3.0f) << "the cable keeps the live voice while the take loops";

    click (main.loopButton);
}

void Acceptance::miniWindowAndMute()
{
    ASSERT_EQ (readSettings()->getIntAttribute ("miniOnClose", 1), 1) << "the mini window option is on";

    DeskWindows::askToClose (mainWindow);
    ASSERT_TRUE (waitUntil (uiTimeoutMs, [&] { return app->mainWindows (true).isEmpty(); })) << "the main window closes";

    juce::String mini;
    ASSERT_TRUE (waitUntil (uiTimeoutMs, [&]
    {
        for (const auto& window : otherWindows())
            if (DeskWindows::screenArea (window).getWidth() < 800)
                mini = window;

        return mini.isNotEmpty();
    })) << "the mini window shows";
    // A window is mapped before its first picture is drawn: a busy machine shows it black a while.
    const auto miniArea = DeskWindows::screenArea (mini);
    EXPECT_TRUE (waitUntil (uiTimeoutMs, [&]
    {
        return PictureFigures::brightness (DeskWindows::grab (miniArea), { miniArea.getWidth(), miniArea.getHeight() }) > 0.03f;
    })) << "and is drawn";

    const auto docked = OwnDisplay::dockedProgramWindows();
    ASSERT_EQ (docked.size(), 1) << "the tray icon is docked";

    const auto chooseMute = [&]
    {
        const auto before = otherWindows().size();
        const auto iconSize = OwnDisplay::sizeOf (docked[0]);
        EXPECT_EQ (iconSize.x, iconSize.y) << "the icon is square";
        OwnDisplay::run ({ "xdotool", "mousemove", "--window", docked[0], juce::String (iconSize.x / 2),
                           juce::String (iconSize.y / 2), "click", "3" });
        EXPECT_TRUE (waitUntil (uiTimeoutMs, [&] { return otherWindows().size() > before; })) << "the tray menu opens";
        // From the bottom: "終了", then "ミュート".
        DeskWindows::keys ({ "Up", "Up", "Return" });
    };

    const auto silentNow = [&] { const auto level = cableLevelNow (0.3); return level.has_value() && *level < silenceDb; };
    chooseMute();
    EXPECT_TRUE (waitUntil (uiTimeoutMs, silentNow)) << "muted from the tray, the cable carries silence";

    chooseMute();
    EXPECT_TRUE (waitUntil (uiTimeoutMs, [&] { const auto level = cableLevelNow (0.5); return level.has_value() && *level > voiceFloorDb; }))
        << "unmuted, the voice comes back";
}

void Acceptance::restart()
{
    const auto before = cableLevelNow (comparedSeconds);
    ASSERT_TRUE (before.has_value());
    quitBySignal();
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_FALSE (app->isRunning()) << "the first instance is gone";

    settingsAtQuit = readSettings();
    ASSERT_NE (settingsAtQuit, nullptr);
    const auto* devices = settingsAtQuit->getChildByName ("DEVICESETUP");
    ASSERT_NE (devices, nullptr);
    EXPECT_EQ (devices->getStringAttribute ("deviceType"), stableTypeName) << "the stable mode";
    EXPECT_EQ (devices->getStringAttribute ("audioOutputDeviceName"), SimulatedAudio::cableInputName) << "on the cable";
    EXPECT_EQ (chainNames (settingsAtQuit.get()), addedEffects);

    start();
    ASSERT_FALSE (HasFatalFailure());
    const auto after = cableLevelNow (comparedSeconds);
    ASSERT_TRUE (after.has_value());
    EXPECT_NEAR (*after, *before, 1.5f) << "the restored chain, its effects' states and the gains process the voice as before";
}

void Acceptance::secondInstance()
{
    const auto file = settingsFile();
    const auto contents = file.loadFileAsString();
    const auto modified = file.getLastModificationTime();

    const auto second = startProgram();
    EXPECT_EQ (second->waitForExit (startTimeoutMs), 0) << "the second start hands over and ends";
    EXPECT_TRUE (app->isRunning());
    EXPECT_EQ (file.loadFileAsString(), contents) << "the second start leaves the settings file alone";
    EXPECT_EQ (file.getLastModificationTime(), modified);

    // What the first run left is what the second one has: its quit writes the same.
    quitBySignal();
    ASSERT_FALSE (HasFatalFailure());
    const auto now = readSettings();
    ASSERT_NE (now, nullptr);

    for (const auto* part : { "PLUGINS", "PRESETS", "DEVICESETUP" })
        EXPECT_EQ (childText (now.get(), part), childText (settingsAtQuit.get(), part)) << part << " is back as it was";

    for (const auto* attribute : { "inputGain", "outputGain", "monitorDevice", "miniOnClose" })
        EXPECT_EQ (now->getStringAttribute (attribute), settingsAtQuit->getStringAttribute (attribute)) << attribute;
}

void Acceptance::damagedSettings()
{
    const auto file = settingsFile();
    const juce::String damaged ("<KELVANE inputGain=\"3\"><PRESETS><PRESET name=\"mine\"");
    ASSERT_TRUE (file.replaceWithText (damaged));

    start();
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_TRUE (waitUntil (uiTimeoutMs, [&]
    {
        for (const auto& window : otherWindows())
            if (DeskWindows::title (window) == "Orlenza")
                return true;

        return false;
    })) << "the user is told";
    EXPECT_EQ (file.getSiblingFile ("settings.unreadable.xml").loadFileAsString(), damaged) << "the damaged file is kept aside";

    const auto level = cableLevelNow (comparedSeconds);
    ASSERT_TRUE (level.has_value()) << "the program runs, on the cable";
    EXPECT_NEAR (*level, firstStartDb, 1.5f) << "on defaults: no effects, no gain";

    quitBySignal();
    ASSERT_FALSE (HasFatalFailure());
    const auto defaults = readSettings();
    ASSERT_NE (defaults, nullptr) << "a good file is written";
    EXPECT_TRUE (chainNames (defaults.get()).isEmpty());
    EXPECT_EQ (defaults->getDoubleAttribute ("inputGain"), 0.0);
}
}

TEST_F (Acceptance, AUserGoesThroughTheProgram)
{
    const std::vector<std::pair<const char*, void (Acceptance::*)()>> steps {
        { "1 first start", &Acceptance::firstStart },
        { "2 adding effects", &Acceptance::addEffects },
        { "3 presets", &Acceptance::presets },
        { "4 a trial take", &Acceptance::trialTake },
        { "5 the mini window and mute", &Acceptance::miniWindowAndMute },
        { "6 a restart", &Acceptance::restart },
        { "7 a second instance", &Acceptance::secondInstance },
        { "8 a damaged settings file", &Acceptance::damagedSettings },
    };

    for (const auto& [name, step] : steps)
    {
        SCOPED_TRACE (std::string ("step ") + name);
        const auto failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        const auto started = juce::Time::getMillisecondCounter();
        (this->*step)();
        std::cout << "step " << name << ": " << (juce::Time::getMillisecondCounter() - started) / 1000.0 << " s" << std::endl;

        if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > failuresBefore)
            ADD_FAILURE() << "step " << name << " saw the screen kept in " << keepScreen (juce::String (name).replaceCharacter (' ', '-'));

        if (HasFatalFailure())
            return;
    }
}

//==============================================================================
namespace
{
/** The same user on a desktop with a window manager, which decides itself which window gets
    the keys, and when.
*/
class AcceptanceUnderWindowManager : public Acceptance
{
protected:
    void SetUp() override
    {
        Acceptance::SetUp();
        ASSERT_TRUE (display.startWindowManager()) << "openbox (scripts/deps)";
    }

    /** A click that leaves the pointer resting on the widget, as a user's hand does. */
    void clickAndRest (juce::Component& widget)
    {
        const auto at = layout.screenPointOf (widget);
        OwnDisplay::run ({ "xdotool", "mousemove", "--sync", juce::String (at.x), juce::String (at.y), "click", "1" });
    }

    juce::StringArray presetNames() const
    {
        juce::StringArray names;

        if (const auto document = readSettings())
            if (const auto* list = document->getChildByName ("PRESETS"))
                for (const auto* preset : list->getChildWithTagNameIterator ("PRESET"))
                    names.add (preset->getStringAttribute ("name"));

        return names;
    }
};
}

TEST_F (AcceptanceUnderWindowManager, TheNamePromptTakesTheTypedNameWithThePointerLeftOnItsButton)
{
    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (settingsFile().replaceWithText ("<KELVANE><PRESETS current=\"0\"><PRESET name=\"Talk\"/></PRESETS></KELVANE>"));
    start();
    ASSERT_FALSE (HasFatalFailure());
    auto& main = layout.main();
    juce::StringArray expected ("Talk");

    struct Case { const char* how; int page; juce::Component& button; const char* title; const char* typed; bool renamesFirst; };
    const std::vector<Case> cases {
        { "the header's +", MainComponent::dashboardPage, main.saveNewPresetButton, "新しいプリセットとして保存", "Voice one", false },
        { "the presets page's save", MainComponent::presetsPage, main.presetSaveNewButton, "新しいプリセットとして保存", "Voice two", false },
        { "the presets page's rename of the first", MainComponent::presetsPage, main.presetRenameButton, "名前を変更", "Renamed", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        showPage (c.page);

        if (c.renamesFirst)
        {
            const auto row = main.presetList.getRowPosition (0, true).toFloat();
            DeskWindows::clickAt (layout.screenPointOf (main.presetList, { 0.3f, row.getCentreY() / (float) main.presetList.getHeight() }));
            expected.set (0, c.typed);
        }
        else
        {
            expected.add (c.typed);
        }

        clickAndRest (c.button);
        const auto prompt = waitForOtherWindow ("^" + utf8 (c.title) + "$");
        ASSERT_NE (prompt, "") << "the name is asked";

        // No click into the prompt: its name has the keys as soon as it shows.
        DeskWindows::type (c.typed);
        DeskWindows::keys ({ "Return" });
        EXPECT_TRUE (windowGone (prompt)) << "Return closes the prompt";
        EXPECT_TRUE (waitForSettings ([&] (const juce::XmlElement&) { return presetNames() == expected; }))
            << "the typed name is saved: " << presetNames().joinIntoString (", ");
    }

    showPage (MainComponent::dashboardPage);
}
