// The program as a user runs it: the built program started as a process of its own on a
// display with a tray host, driven only by clicks and keys at the places its windows show,
// the command line, the session's signal and the user's files, and checked by what the
// screen shows and what the simulated cable and headphones play.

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

#include <gtest/gtest.h>

#include <csignal>

namespace
{
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

/** Generous: the sanitized build starts and scans several times slower. */
constexpr int startTimeoutMs = 60000;
constexpr int scanTimeoutMs = 240000;
constexpr int uiTimeoutMs = 20000;
constexpr float voiceFloorDb = -45.0f;
constexpr float silenceDb = -120.0f;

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
        recordings.createDirectory();
    }

    void TearDown() override
    {
        if (app != nullptr && app->isRunning())
            app->terminate();

        if (app != nullptr)
            app->waitForExit (20000);

        expectNoSanitizerReport();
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

    /** The cable's level over half a second from now. */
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

    void expectNoSanitizerReport() const
    {
        const auto errors = errorOutput.loadFileAsString();

        for (const auto* report : { "AddressSanitizer", "LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer" })
            EXPECT_FALSE (errors.contains (report)) << "the program's error output:\n" << errors;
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
    OwnDisplay display { true };
    ProgramLayout layout;
    const juce::File recordings { home().getChildFile ("recordings") };
    const juce::File errorOutput { home().getChildFile ("orlenza-errors.txt") };
    const RecordedOutput cable { recordings, "cable" }, headphones { recordings, "headphones" };
    std::unique_ptr<AppProcess> app;
    juce::String mainWindow;

    /** The cable's level with the chain of added effects on, and with them all off. */
    float processedDb = 0.0f, unprocessedDb = 0.0f;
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
    const auto level = cableLevelNow (1.0);
    ASSERT_TRUE (level.has_value()) << "the cable plays";
    EXPECT_GT (*level, voiceFloorDb) << "the cable carries the voice";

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
            const auto shot = DeskWindows::grab ({ topLeft, bottomRight });
            const auto rowHeight = juce::roundToInt ((float) twin.list.getRowHeight() * layout.scale());

            for (int row = 0; row < juce::jmin (zam, shot.getHeight() / rowHeight); ++row)
                EXPECT_GT (PictureFigures::shareNear (shot, { 0, row * rowHeight + 4, shot.getWidth(), rowHeight - 8 },
                                                      juce::Colours::white, 80), 0.003f)
                    << "row " << row << " of the picker shows an effect";
        }

        DeskWindows::clickAt (layout.screenPointIn (area, twin, twin.searchBox));
        DeskWindows::keys ({ "ctrl+a" });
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
    const auto on = cableLevelNow (1.0);
    click (main.bypassAllSwitch);
    const auto changed = [&] (float reference) { const auto now = cableLevelNow (1.0); return now.has_value() && std::abs (*now - reference) > 1.5f; };
    ASSERT_TRUE (on.has_value());
    EXPECT_TRUE (waitUntil (10000, [&] { return changed (*on); })) << "all effects off changes the cable's level from " << *on << " dB";
    const auto off = cableLevelNow (1.0);
    click (main.bypassAllSwitch);
    EXPECT_TRUE (waitUntil (10000, [&] { const auto now = cableLevelNow (1.0); return now.has_value() && std::abs (*now - *on) < 1.0f; }))
        << "on again, the processed level is back";

    processedDb = *on;
    unprocessedDb = off.value_or (0.0f);
    EXPECT_GT (processedDb, voiceFloorDb);
    EXPECT_GT (unprocessedDb, voiceFloorDb);
}
}

TEST_F (Acceptance, AUserGoesThroughTheProgram)
{
    const std::vector<std::pair<const char*, void (Acceptance::*)()>> steps {
        { "1 first start", &Acceptance::firstStart },
        { "2 adding effects", &Acceptance::addEffects },
    };

    for (const auto& [name, step] : steps)
    {
        SCOPED_TRACE (std::string ("step ") + name);
        const auto failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        (this->*step)();

        if (HasFailure() && ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > failuresBefore)
            ADD_FAILURE() << "step " << name << " saw the screen kept in " << keepScreen (juce::String (name).replaceCharacter (' ', '-'));

        if (HasFatalFailure())
            return;
    }
}
