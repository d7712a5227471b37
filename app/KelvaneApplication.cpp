#include "app/KelvaneApplication.h"

#include "look/AppIcon.h"
#include "app/AudioSetup.h"
#include "app/DeviceRetry.h"
#include "app/StableFiguresLog.h"
#include "app/MiniWidget.h"
#include "look/Palette.h"
#include "settings/SettingsFile.h"
#include "app/TrayIcon.h"
#include "app/TrayMenu.h"
#include "settings/UiScale.h"
#include "engine/AudioEngine.h"
#include "platform/PlatformAutostart.h"
#include "platform/PlatformFolders.h"
#include "platform/PlatformQuitSignals.h"
#include "platform/PlatformSingleInstance.h"
#include "ui/LaunchDialog.h"
#include "ui/MainComponent.h"
#include "ui/PageScreenshots.h"
#include "platform/PlatformBrokenPipe.h"
#include "platform/PlatformLocale.h"
#include "look/Utf8.h"

#include <iostream>

namespace
{
constexpr int retryPeriodMs = 3000;
constexpr int maxRetries = 10;
constexpr int cableCheckDelayMs = 800;
}

//==============================================================================
KelvaneApplication::MainWindow::MainWindow (const juce::String& title, bool onDesktop)
    : DocumentWindow (title, Palette::window, DocumentWindow::allButtons, onDesktop)
{
    // Focused itself, the window would leave Tab nothing to start from.
    setWantsKeyboardFocus (false);
}

void KelvaneApplication::MainWindow::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
    else
        setVisible (false);
}

void KelvaneApplication::MainWindow::setVisible (bool shouldBeVisible)
{
    if (shouldBeVisible && ! isOnDesktop())
    {
        addToDesktop();
        release.placeAnew();
        showIcon();
    }

    DocumentWindow::setVisible (shouldBeVisible);

    if (shouldBeVisible)
        fitting.shown();
    else
        release.hidden();
}

std::unique_ptr<juce::ComponentTraverser> KelvaneApplication::MainWindow::createKeyboardFocusTraverser()
{
    // A content of another kind would ask this window again.
    if (auto* content = dynamic_cast<MainComponent*> (getContentComponent()))
        return content->createKeyboardFocusTraverser();

    return DocumentWindow::createKeyboardFocusTraverser();
}

void KelvaneApplication::MainWindow::fitToDisplay (bool centre)
{
    fitting.fit (centre);
}

void KelvaneApplication::MainWindow::showIcon()
{
    if (auto* peer = getPeer())
        peer->setIcon (AppIcon::render (256));
}

//==============================================================================
KelvaneApplication::KelvaneApplication() = default;
KelvaneApplication::~KelvaneApplication() = default;

const juce::String KelvaneApplication::getApplicationName()    { return "Orlenza"; }
const juce::String KelvaneApplication::getApplicationVersion() { return "v" ORLENZA_VERSION_STRING; }

bool KelvaneApplication::moreThanOneInstanceAllowed()
{
    // Where the framework cannot keep to one instance per user, initialise does it.
    return ! PlatformSingleInstance::frameworkChecks();
}

void KelvaneApplication::initialise (const juce::String& commandLine)
{
    singleInstance = std::make_unique<PlatformSingleInstance> (PlatformFolders::userAppData().getFullPathName());
    const auto claim = singleInstance->claim (commandLine);

    if (claim == PlatformSingleInstance::Outcome::handedOver)
    {
        // The running instance has the command line; this one ends before it touches anything.
        singleInstance = nullptr;
        quit();
        return;
    }

    if (claim == PlatformSingleInstance::Outcome::busy)
    {
        const auto problem = singleInstance->problem();
        singleInstance = nullptr;
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Orlenza", problem, {}, nullptr,
                                                juce::ModalCallbackFunction::create ([] (int) { quit(); }));
        return;
    }

    starting = true;

    if (claim == PlatformSingleInstance::Outcome::unguarded)
        tellUser (utf8 ("ほかに Orlenza が起動しているかを確かめられないまま起動しました。\n")
                  + singleInstance->problem());

    singleInstance->onAnotherInstance = [this] (const juce::String& other) { anotherInstanceStarted (other); };
    PlatformLocale::enableUnicodeCaseMapping();
    PlatformBrokenPipe::ignoreSignal();
    quitSignals = std::make_unique<PlatformQuitSignals> ([this] { systemRequestedQuit(); });

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    engine = std::make_unique<AudioEngine>();
    figuresLog = StableFiguresLog::fromEnvironment (engine->deviceManager);

    // Pictures of the pages are taken from the user's settings without changing any file.
    const bool screenshotRun = PageScreenshots::folderFromCommandLine (juce::StringArray::fromTokens (commandLine, true))
                               != juce::File();
    const auto migration = screenshotRun ? juce::Result::ok()
                                         : SettingsFile::migrateFormer (settingsFile(), SettingsFile::formerFile());
    // A save cut short by a kill leaves its temporary file; this instance alone saves here.
    if (! screenshotRun)
        SettingsFile::removeLeftovers (settingsFile());

    auto loaded = SettingsFile::load (settingsFile(), ! screenshotRun);
    const auto* document = loaded.document.get();

    // After a failed copy from the former folder no file may be written, or the next start
    // would find one and never copy again.
    savingAllowed = ! loaded.unusableInPlace && migration.wasOk() && ! screenshotRun;
    settings = AppSettings::fromXml (document);

    if (document != nullptr)
        engine->deviceManager.setStableMarginMs (settings.stableMarginMs);

    const auto devicesMended = setupAudio (settings, document != nullptr);

    if (document != nullptr)
    {
        if (settings.knownPlugins != nullptr)
        {
            engine->knownPlugins.recreateFromXml (*settings.knownPlugins);
            engine->crashedPlugins.readFrom (*settings.knownPlugins);
        }

        if (settings.scanPath.has_value())
            engine->scanPath = juce::FileSearchPath (*settings.scanPath);
    }

    applyUiScale (settings.uiScale);

    auto content = std::make_unique<MainComponent> (*engine);
    mainComponent = content.get();
    mainComponent->onSettingsChanged = [this] { saveSettings(); };
    mainComponent->updateScaleNote();
    mainComponent->onUiScaleChanged = [this] (int percent) { changeUiScale (percent); };
    // An entry that the desktop switched off does not start the program: the switch shows it off.
    mainComponent->autostartIsOn = [] { return PlatformAutostart::isEnabled (autostartName); };
    mainComponent->setAutostart = [] (bool enable) { return setAutostart (enable); };

    mainComponent->onStartupWarning = [this] (const juce::String& text) { tellUser (text); };
    mainComponent->applySettings (document != nullptr ? &settings : nullptr);

    // Told once: the next start finds the devices it runs on now.
    if (devicesMended)
        mainComponent->settingsSaveCountdown = MainComponent::saveDelayTicks;

    if (document != nullptr)
    {
        miniX = settings.miniX;
        miniY = settings.miniY;
    }

    mainComponent->onMiniOptionChanged = [this]
    {
        if (mini != nullptr && mainComponent != nullptr && ! mainComponent->showsMiniOnClose())
            mini->setVisible (false);
    };

    const bool autostart = commandLine.contains (autostartOption);

    createMainWindow (std::move (content), ! autostart);

    if (! screenshotRun)
        repairAutostart();

    mainComponent->refreshAutostartSwitch();

    if (autostart)
    {
        deviceRetry = std::make_unique<DeviceRetry> (engine->deviceManager);

        if (! deviceRetry->wantedIsOpen())
            startTimer (retryPeriodMs);

        if (mainComponent->showsMiniOnClose())
            showMini();
    }
    else
    {
        juce::Component::SafePointer<MainComponent> safe (mainComponent);
        juce::Timer::callAfterDelay (cableCheckDelayMs, [safe]
        {
            if (safe != nullptr)
                safe->checkVbCable (false);
        });
    }

    createTrayIcon();

    // A logon start on a desktop without a tray would leave nothing on screen.
    if (autostart && ! hasTrayIcon())
        showMini();

    for (const auto& problem : { SettingsFile::migrationProblemText (migration), loaded.problemText() })
        if (problem.isNotEmpty())
            tellUser (problem);

    // Now that the main window is up, what start-up found comes in front of it.
    starting = false;

    for (const auto& warning : startupWarnings)
        showWarning (warning);

    startupWarnings.clear();

    PageScreenshots::scheduleFromCommandLine (commandLine, *mainComponent,
                                              [this] (const juce::File& folder, std::function<void (int, int)> done)
                                              {
                                                  writeMiniScreenshots (folder, std::move (done));
                                              });
}

void KelvaneApplication::shutdown()
{
    // A start from now on waits for this instance to end instead of handing itself to it.
    if (singleInstance != nullptr)
        singleInstance->stopTakingHandOvers();

    shuttingDown = true;
    // Before the save: a scan-folder dialog hands its folders to the engine as it closes.
    closeAllDialogs();
    // Message boxes and menus still open belong to the framework's modal stack, which may be
    // torn down after the timer thread that their native windows still call on at their end.
    juce::ModalComponentManager::deleteInstance();
    stopTimer();
    deviceRetry = nullptr;
    figuresLog = nullptr;
    saveSettings();
    trayIcon = nullptr;
    mini = nullptr;
    mainWindow = nullptr;
    mainComponent = nullptr;
    engine = nullptr;
    quitSignals = nullptr;
    singleInstance = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void KelvaneApplication::anotherInstanceStarted (const juce::String&)
{
    showMainWindow();
}

void KelvaneApplication::systemRequestedQuit()
{
    quit();
}

//==============================================================================
bool KelvaneApplication::setupAudio (const AppSettings& s, bool hasDocument)
{
    auto& manager = engine->deviceManager;
    const auto mended = AudioSetup::restore (manager, s.deviceSetup.get(), hasDocument && ! s.stableMigrated);

    if (mended.isNotEmpty())
        tellUser (mended);

    // Limited already: the audio thread never sees a gain the interface could not set.
    if (hasDocument)
    {
        engine->inputGainDb = s.inputGainDb;
        engine->outputGainDb = s.outputGainDb;
    }

    manager.addAudioCallback (engine.get());
    return mended.isNotEmpty();
}

AppSettings KelvaneApplication::collectSettings() const
{
    AppSettings s;

    s.stableMarginMs = engine->deviceManager.getStableMarginMs();
    s.deviceSetup = engine->deviceManager.createStateXml();
    s.scanPath = engine->scanPath.toString();

    if (auto known = engine->knownPlugins.createXml())
    {
        known->setTagName ("KNOWNPLUGINS");
        engine->crashedPlugins.writeTo (*known);
        s.knownPlugins = std::move (known);
    }

    s.plugins = std::make_unique<juce::XmlElement> ("PLUGINS");
    engine->saveChainToXml (*s.plugins);
    s.uiScale = requestedUiScale;
    s.miniX = miniX;
    s.miniY = miniY;
    mainComponent->storeSettings (s);
    return s;
}

void KelvaneApplication::saveSettings()
{
    if (engine == nullptr || mainComponent == nullptr || ! savingAllowed)
        return;

    const auto result = SettingsFile::save (*collectSettings().toXml(), settingsFile());

    if (result.wasOk())
    {
        saveFailureShown = false;
        return;
    }

    // Once per failing stretch: the countdown saves twice a second while the user works.
    if (! saveFailureShown)
    {
        saveFailureShown = true;
        tellUser (utf8 ("設定を保存できませんでした。\n") + result.getErrorMessage());
    }
}

void KelvaneApplication::tellUser (const juce::String& text)
{
    // At shutdown no box can be seen any more; the terminal is the last place left.
    if (shuttingDown)
    {
        std::cerr << text << std::endl;
        return;
    }

    if (starting)
        startupWarnings.add (text);
    else
        showWarning (text);
}

void KelvaneApplication::showWarning (const juce::String& text) const
{
    auto* over = mainWindow != nullptr && mainWindow->isVisible() ? mainWindow.get() : nullptr;
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Orlenza", text, {}, over);
}

//==============================================================================
void KelvaneApplication::createMainWindow (std::unique_ptr<MainComponent> content, bool visible)
{
    // A start at logon may stay in the tray for hours: its window makes no native window until
    // it is first shown, as one would run its refresh callbacks all that time. Set up on the
    // desktop, it would also show: the native title bar and resizing each recreate the native
    // window and bring the new one to the front, which maps it, and under a window manager the
    // unmap that follows loses the race with the manager's own map.
    mainWindow = std::make_unique<MainWindow> ("Orlenza", visible);
    mainWindow->onClose = [this]
    {
        // A file chooser is the framework's own dialog, which keeps every other window waiting,
        // the mini window too: closing the window it belongs to cancels it.
        if (mainComponent != nullptr)
            mainComponent->fileChooser = nullptr;

        mainWindow->setVisible (false);

        // Without a tray icon the mini window is the only way back.
        if (mainComponent != nullptr && (mainComponent->showsMiniOnClose() || ! hasTrayIcon()))
            showMini();
    };

    mainWindow->setUsingNativeTitleBar (true);
    mainWindow->setContentOwned (content.release(), true);
    mainWindow->setResizable (true, false);
    // On a laptop's screen the window at its full size would reach under the taskbar.
    mainWindow->fitToDisplay (true);
    mainWindow->setVisible (visible);
    mainWindow->showIcon();
}

void KelvaneApplication::createTrayIcon()
{
    auto icon = std::make_unique<TrayIcon>();
    icon->onLeftClick = [this] { showMainWindow(); };
    icon->onRightClick = [this] { showTrayMenu(); };
    icon->onShownChanged = [this] { trayHostChanged(); };

    int size = 16;

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        size = juce::jlimit (16, 64, juce::roundToInt (16.0 * display->scale));

    icon->show ([] (int pixels) { return AppIcon::render (pixels); }, size, "Orlenza");
    trayIcon = std::move (icon);

    if (! hasTrayIcon())
        std::cerr << "Orlenza: the desktop has no system tray; the icon shows when one starts." << std::endl;
}

bool KelvaneApplication::hasTrayIcon() const
{
    return trayIcon != nullptr && trayIcon->isShown();
}

void KelvaneApplication::trayHostChanged()
{
    // The tray went away while nothing else of the program was on screen.
    if (! shuttingDown && ! hasTrayIcon() && mainWindow != nullptr && ! mainWindow->isVisible()
        && (mini == nullptr || ! mini->isVisible()))
        showMini();
}

void KelvaneApplication::showMainWindow()
{
    if (mainWindow == nullptr)
        return;

    if (mini != nullptr)
        mini->setVisible (false);

    // What has the keys in a dialog that waits for its answer.
    auto* dialog = juce::Component::getCurrentlyModalComponent();
    juce::Component::SafePointer<juce::Component> typing (juce::Component::getCurrentlyFocusedComponent());

    if (dialog == nullptr || (typing != dialog && ! dialog->isParentOf (typing)))
        typing = dialog;

    mainWindow->setVisible (true);
    mainWindow->setMinimised (false);
    mainWindow->toFront (true);

    // The framework brings the dialog in front of the window it belongs to, but gives the keys
    // to that window, where they do nothing: they go back where they were.
    if (typing != nullptr)
        typing->grabKeyboardFocus();
}

juce::Point<int> KelvaneApplication::placeMini (juce::Point<int> remembered, juce::Point<int> size,
                                                const juce::Array<juce::Displays::Display>& displays)
{
    const juce::Displays::Display* primary = nullptr;

    for (const auto& display : displays)
        if (display.isMain && primary == nullptr)
            primary = &display;

    const auto corner = primary != nullptr ? primary->userArea.getBottomRight() : juce::Point<int> (1920, 1040);
    const auto fallback = corner - size - juce::Point<int> (16, 16);

    const auto holder = [&displays] (juce::Point<int> topLeft) -> const juce::Displays::Display*
    {
        for (const auto& display : displays)
            if (display.totalArea.contains (topLeft + juce::Point<int> (20, 20)))
                return &display;

        return nullptr;
    };

    // Far-off coordinates would overflow below; they are on no display anyway.
    const auto plausible = remembered.x >= 0 && remembered.x <= AppSettings::maxMiniCoordinate
                        && std::abs (remembered.y) <= AppSettings::maxMiniCoordinate;

    auto position = plausible ? remembered : fallback;
    auto* display = holder (position);

    if (display == nullptr)
    {
        position = fallback;
        display = holder (position);
    }

    if (display == nullptr)
        display = primary;

    if (display == nullptr)
        return position;

    // Only the point near the corner was on the display: pull the rest of the window in too.
    const auto& area = display->userArea;
    const juce::Rectangle<int> window (position.x, position.y, size.x, size.y);
    return window.constrainedWithin (area).getPosition();
}

void KelvaneApplication::showMini()
{
    if (engine == nullptr || mainComponent == nullptr)
        return;

    if (mini == nullptr)
    {
        mini = std::make_unique<MiniWidget> (*engine, *mainComponent);
        mini->onOpenMain = [this] { showMainWindow(); };
        mini->onHide = [this] { hideMini(); };
        mini->onMoved = [this]
        {
            miniX = mini->getScreenX();
            miniY = mini->getScreenY();
            saveSettings();
        };

        const auto size = mini->getLocalBounds().getBottomRight();
        mini->setTopLeftPosition (placeMini ({ miniX, miniY }, size,
                                             juce::Desktop::getInstance().getDisplays().displays));
        mini->addToDesktop (MiniWidget::desktopFlags);
        mini->setAlwaysOnTop (true);
    }

    mini->setVisible (true);
    mini->toFront (false);
}

void KelvaneApplication::writeMiniScreenshots (const juce::File& folder, std::function<void (int, int)> done)
{
    showMini();

    if (mini == nullptr)
    {
        done (0, 3);
        return;
    }

    const auto write = [this, folder] (const char* name)
    {
        mini->refreshButtons();

        for (int i = 0; i < 10; ++i)
            mini->tick();

        return PageScreenshots::writePng (*mini, folder.getChildFile (name)) ? 1 : 0;
    };

    auto written = write ("mini-running.png");

    engine->mute = true;
    written += write ("mini-muted.png");
    engine->mute = false;

    // A take being recorded, as the trial shows it.
    mainComponent->recordClicked();
    juce::Component::SafePointer<MiniWidget> safe (mini.get());

    juce::Timer::callAfterDelay (700, [this, safe, write, written, done]
    {
        auto total = written;

        if (safe != nullptr)
            total += write ("mini-trial.png");

        if (mainComponent != nullptr && engine != nullptr && engine->recording.load())
            mainComponent->recordClicked();

        done (total, 3);
    });
}

void KelvaneApplication::hideMini()
{
    if (mini == nullptr)
        return;

    if (! hasTrayIcon())
        showMainWindow();
    else
        mini->setVisible (false);
}

void KelvaneApplication::showTrayMenu()
{
    TrayMenu::show (*this);
}

void KelvaneApplication::applyUiScale (int percent)
{
    requestedUiScale = AppSettings::limitUiScale (percent);
    effectiveUiScale = UiScale::fitToPrimaryDisplay (requestedUiScale);
    juce::Desktop::getInstance().setGlobalScaleFactor ((float) effectiveUiScale / 100.0f);
}

void KelvaneApplication::changeUiScale (int percent)
{
    applyUiScale (percent);

    if (mainComponent != nullptr)
        mainComponent->updateScaleNote();

    // The display measures differently now: the window's limits and place follow.
    if (mainWindow != nullptr)
        mainWindow->fitToDisplay (false);

    saveSettings();
}

//==============================================================================
void KelvaneApplication::timerCallback()
{
    if (deviceRetry != nullptr && ! deviceRetry->attempt())
    {
        ++retryCount;

        if (retryCount < maxRetries)
            return;
    }

    stopTimer();

    if (mainComponent != nullptr)
        mainComponent->updateStatus();
}

//==============================================================================
juce::StringArray KelvaneApplication::autostartArguments()
{
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    return { exe.getFullPathName(), autostartOption };
}

bool KelvaneApplication::setAutostart (bool enable)
{
    if (enable)
        return PlatformAutostart::write (autostartName, autostartArguments());

    if (PlatformAutostart::exists (autostartName))
        return PlatformAutostart::remove (autostartName);

    return true;
}

void KelvaneApplication::repairAutostart()
{
    // A former entry that the desktop had switched off was the user's "off".
    if (PlatformAutostart::exists (formerAutostartName))
    {
        const bool wasOn = PlatformAutostart::isEnabled (formerAutostartName);
        PlatformAutostart::remove (formerAutostartName);

        if (wasOn)
            setAutostart (true);
    }

    const auto arguments = autostartArguments();

    if (PlatformAutostart::exists (autostartName) && ! PlatformAutostart::pointsAt (autostartName, arguments))
        PlatformAutostart::repoint (autostartName, arguments);
}
