// The preset dialogs on the program as a user runs it under a window manager: a dialog left
// open while a preset is picked from the tray, and answered after the switch, acts on the
// preset it named.

#include "ProgramEnding.h"
#include "AppProcess.h"
#include "DeskWindows.h"
#include "OwnDisplay.h"
#include "ProgramLayout.h"

#include "platform/SimulatedAudio.h"
#include "settings/SettingsFile.h"
#include "settings/UiScale.h"
#include "look/Utf8.h"

#include <gtest/gtest.h>

namespace
{
/** Generous: the sanitized build starts several times slower. */
constexpr int startTimeoutMs = 60000;
constexpr int uiTimeoutMs = 20000;

struct StoredPreset
{
    juce::String name;
    double inputGain;
};

std::vector<StoredPreset> storedPresets (const juce::XmlElement& document)
{
    std::vector<StoredPreset> presets;

    if (const auto* list = document.getChildByName ("PRESETS"))
        for (const auto* preset : list->getChildWithTagNameIterator ("PRESET"))
            presets.push_back ({ preset->getStringAttribute ("name"), preset->getDoubleAttribute ("inputGain") });

    return presets;
}

juce::String describe (const std::vector<StoredPreset>& presets)
{
    juce::StringArray parts;

    for (const auto& preset : presets)
        parts.add (preset.name + " " + juce::String (preset.inputGain, 1));

    return parts.joinIntoString (", ");
}

/** The user with three presets, "P1" in use, on a desktop with openbox and a tray. */
class AcceptancePresetDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (display.isReady()) << "Xvfb, openbox and trayer (scripts/deps)";
        SimulatedAudio::setForced (true);

        settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithText ("<KELVANE><PRESETS current=\"0\">"
                                                     "<PRESET name=\"P1\" inputGain=\"1\"/><PRESET name=\"P2\" inputGain=\"2\"/>"
                                                     "<PRESET name=\"P3\" inputGain=\"3\"/></PRESETS></KELVANE>"));

        app = std::make_unique<AppProcess> (juce::StringArray(), juce::StringArray(), errorOutput);

        // The window manager may place the window again once it has framed it: the layout is
        // taken once the window has stayed where it is for a second.
        juce::Rectangle<int> last;
        auto stableSince = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (waitUntil (startTimeoutMs, [&]
        {
            juce::Rectangle<int> now;

            for (const auto& window : app->mainWindows (true))
                if (DeskWindows::screenArea (window).getWidth() >= 800)
                    now = DeskWindows::screenArea (window);

            if (now != last || now.isEmpty())
            {
                last = now;
                stableSince = juce::Time::getMillisecondCounter();
            }

            return ! now.isEmpty() && juce::Time::getMillisecondCounter() - stableSince > 1000;
        })) << "the main window shows";

        const auto screen = DeskWindows::screen();
        layout.placeMainWindow (last, UiScale::fit (requestedUiScale, &screen, 1.0f));
        ASSERT_TRUE (waitUntil (uiTimeoutMs, [] { return OwnDisplay::dockedProgramWindows().size() == 1; }))
            << "the tray icon is docked";
    }

    void TearDown() override
    {
        ProgramEnding::end (app);

        // The sanitized build's program reports a freed element it touched here.
        ProgramEnding::expectNoSanitizerReport (errorOutput);
    }

    void click (juce::Component& widget, juce::Point<float> proportion = { 0.5f, 0.5f })
    {
        DeskWindows::clickAt (layout.screenPointOf (widget, proportion));
    }

    void showPresetsPage()
    {
        click (*layout.main().navButtons[MainComponent::presetsPage]);
        layout.main().showPage (MainComponent::presetsPage);
    }

    void selectRow (int row)
    {
        auto& list = layout.main().presetList;
        const auto area = list.getRowPosition (row, true).toFloat();
        click (list, { 0.3f, area.getCentreY() / (float) list.getHeight() });
    }

    /** Opens a dialog with a button of the presets page, leaving the pointer on the button as a
        hand does; the dialog's window.
    */
    juce::String openWith (juce::TextButton& button, const char* title)
    {
        const auto at = layout.screenPointOf (button);
        OwnDisplay::run ({ "xdotool", "mousemove", "--sync", juce::String (at.x), juce::String (at.y), "click", "1" });
        return DeskWindows::waitForWindow (app->pid(), "^" + utf8 (title) + "$", uiTimeoutMs);
    }

    /** Picks a preset from the tray icon's menu by keys: its third item holds the presets. */
    void pickFromTray (int index)
    {
        const auto icon = OwnDisplay::dockedProgramWindows()[0];
        const auto before = DeskWindows::visibleWindows (app->pid()).size();
        const auto size = OwnDisplay::sizeOf (icon);
        OwnDisplay::run ({ "xdotool", "mousemove", "--window", icon, juce::String (size.x / 2), juce::String (size.y / 2), "click", "3" });
        ASSERT_TRUE (waitUntil (uiTimeoutMs, [&] { return DeskWindows::visibleWindows (app->pid()).size() > before; }))
            << "the tray menu opens";

        juce::StringArray keys { "Down", "Down", "Down", "Right" };

        for (int i = 0; i < index; ++i)
            keys.add ("Down");

        keys.add ("Return");
        DeskWindows::keys (keys);
    }

    /** Clicks a button of a message box on the screen, found in a twin built as the program
        builds it.
    */
    void clickButtonOf (const juce::String& window, juce::AlertWindow& twin, const juce::String& text)
    {
        for (auto* child : twin.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            {
                DeskWindows::clickAt (layout.screenPointIn (DeskWindows::screenArea (window), twin, *button));
                return;
            }

        ADD_FAILURE() << "no button " << text;
    }

    bool windowGone (const juce::String& window) const
    {
        return waitUntil (uiTimeoutMs, [&] { return DeskWindows::screenArea (window).isEmpty(); });
    }

    /** Waits until the settings file holds these presets, this one in use and no unsaved mark. */
    bool presetsAre (const std::vector<StoredPreset>& expected, int inUse) const
    {
        return waitUntil (uiTimeoutMs, [&]
        {
            const auto document = juce::parseXML (settingsFile());

            if (document == nullptr || document->getChildByName ("PRESETS") == nullptr)
                return false;

            const auto* list = document->getChildByName ("PRESETS");
            const auto stored = storedPresets (*document);

            if (list->getIntAttribute ("current") != inUse || list->getIntAttribute ("dirty") != 0 || stored.size() != expected.size())
                return false;

            for (size_t i = 0; i < stored.size(); ++i)
                if (stored[i].name != expected[i].name || std::abs (stored[i].inputGain - expected[i].inputGain) > 0.05)
                    return false;

            return true;
        });
    }

    juce::String storedNow() const
    {
        const auto document = juce::parseXML (settingsFile());
        return document != nullptr ? describe (storedPresets (*document)) : juce::String ("(no settings)");
    }

    // The layout reaches the display that was there before this test's own, and keeps it when
    // this one goes.
    ProgramLayout layout;
    OwnDisplay display { true, true };
    const juce::File errorOutput { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("orlenza-errors.txt") };
    std::unique_ptr<AppProcess> app;
};
}

TEST_F (AcceptancePresetDialogs, ARenamePromptAndADeleteQuestionAnsweredAfterATraySwitchActOnTheirPreset)
{
    auto& main = layout.main();

    // An unsaved change of P1: the input gain moved on the dashboard.
    click (main.inputGainSlider, { 0.75f, 0.5f });
    double changedGain = 0.0;
    ASSERT_TRUE (waitUntil (uiTimeoutMs, [&]
    {
        const auto document = juce::parseXML (settingsFile());
        const auto* list = document != nullptr ? document->getChildByName ("PRESETS") : nullptr;
        changedGain = document != nullptr ? document->getDoubleAttribute ("inputGain") : 0.0;
        return list != nullptr && list->getIntAttribute ("dirty") == 1;
    })) << "the change marks P1";

    // The rename prompt on P1; P2 picked from the tray; the change saved into P1 by the switch's
    // question; then the typed name.
    showPresetsPage();
    selectRow (0);
    const auto prompt = openWith (main.presetRenameButton, "名前を変更");
    ASSERT_NE (prompt, "") << "the name is asked";

    pickFromTray (1);
    ASSERT_FALSE (HasFatalFailure());
    const auto question = DeskWindows::waitForWindow (app->pid(), utf8 ("^プリセットの切り替え$"), uiTimeoutMs);
    ASSERT_NE (question, "") << "the switch asks about the unsaved change";

    const auto message = utf8 ("「P1」に保存していない変更があります。保存してから切り替えますか？");
    juce::AlertWindow switchTwin (utf8 ("プリセットの切り替え"), message, juce::MessageBoxIconType::QuestionIcon);
    switchTwin.setDescription (message);
    switchTwin.addButton (utf8 ("保存して切り替え"), 1);
    switchTwin.addButton (utf8 ("保存せずに切り替え"), 2);
    switchTwin.addButton (utf8 ("キャンセル"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    clickButtonOf (question, switchTwin, utf8 ("保存して切り替え"));
    ASSERT_TRUE (windowGone (question)) << "the answer closes the question";
    ASSERT_TRUE (presetsAre ({ { "P1", changedGain }, { "P2", 2.0 }, { "P3", 3.0 } }, 1))
        << "the change is saved into P1 and P2 is in use: " << storedNow();

    // No click: the prompt has the keys back, its proposal still selected.
    ASSERT_FALSE (DeskWindows::screenArea (prompt).isEmpty()) << "the prompt waits";
    DeskWindows::type ("Renamed");
    DeskWindows::keys ({ "Return" });
    EXPECT_TRUE (windowGone (prompt)) << "Return closes the prompt";
    EXPECT_TRUE (presetsAre ({ { "Renamed", changedGain }, { "P2", 2.0 }, { "P3", 3.0 } }, 1))
        << "the preset the prompt named is renamed: " << storedNow();

    // The delete question on P3; P3 picked from the tray, so it is in use when "削除" is pressed.
    selectRow (2);
    const auto deleteQuestion = openWith (main.presetDeleteButton, "プリセットの削除");
    ASSERT_NE (deleteQuestion, "") << "the delete asks";
    pickFromTray (2);
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (presetsAre ({ { "Renamed", changedGain }, { "P2", 2.0 }, { "P3", 3.0 } }, 2))
        << "P2 had nothing unsaved: P3 is in use at once: " << storedNow();

    const auto deleteMessage = utf8 ("「P3」を削除しますか？（元に戻せません）");
    juce::AlertWindow deleteTwin (utf8 ("プリセットの削除"), deleteMessage, juce::MessageBoxIconType::WarningIcon);
    deleteTwin.setDescription (deleteMessage);
    deleteTwin.addButton (utf8 ("削除"), 1);
    deleteTwin.addButton (utf8 ("キャンセル"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    clickButtonOf (deleteQuestion, deleteTwin, utf8 ("削除"));
    ASSERT_TRUE (windowGone (deleteQuestion));

    // A message box is titled as the main window is, and is smaller.
    juce::String told;
    ASSERT_TRUE (waitUntil (uiTimeoutMs, [&]
    {
        for (const auto& window : DeskWindows::visibleWindows (app->pid()))
            if (DeskWindows::title (window) == "Orlenza" && DeskWindows::screenArea (window).getWidth() < 800)
                told = window;

        return told.isNotEmpty();
    })) << "the user is told why the preset in use stays";

    DeskWindows::keys ({ "Return" });
    EXPECT_TRUE (windowGone (told));
    EXPECT_TRUE (presetsAre ({ { "Renamed", changedGain }, { "P2", 2.0 }, { "P3", 3.0 } }, 2))
        << "nothing is deleted: " << storedNow();
}
