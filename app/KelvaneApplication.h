#pragma once

#include "settings/AppSettings.h"
#include "look/KelvaneLookAndFeel.h"

#include "app/HiddenWindowRelease.h"
#include "app/MainWindowFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AudioEngine;
class DeviceRetry;
class MainComponent;
class MiniWidget;
class PlatformQuitSignals;
class StableFiguresLog;
class PlatformSingleInstance;
class TrayIcon;

/** The application object: owns everything that lives as long as the process, starts it up
    in a fixed order and tears it down in the reverse one.

    Closing the main window only hides it; the program keeps running in the tray until the
    tray menu, the main window's quit button or the system asks it to quit.
*/
class KelvaneApplication : public juce::JUCEApplication,
                           private juce::Timer
{
public:
    /** The main window; closing it calls onClose, or hides it when there is none. While hidden
        it has no native window: one started hidden makes its first when it is first shown.

        The window itself does nothing with keys: whenever it gets the keyboard focus, its
        content's first control takes it (see MainComponent::firstControl).
    */
    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow (const juce::String& title, bool onDesktop);

        void closeButtonPressed() override;
        void setVisible (bool shouldBeVisible) override;
        std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

        /** Gives the native window the program's icon. */
        void showIcon();

        /** Sets the resize limits for the display and brings the window inside its user area,
            in the middle of the primary display's with centre.
        */
        void fitToDisplay (bool centre);

        std::function<void()> onClose;

    private:
        HiddenWindowRelease release { *this };
        MainWindowFit fitting { *this };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

    KelvaneApplication();
    ~KelvaneApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /** Writes the settings file from the live state; a failure is told to the user once
        until a save succeeds again.
    */
    void saveSettings();

    /** Opens the devices from the settings, sets the gains and starts the engine; true when
        the saved devices had to be changed (the user is told), so that the file is written anew.
    */
    bool setupAudio (const AppSettings& settings, bool hasDocument);

    /** Creates the mini window on the first call, then shows it in front. */
    void showMini();

    /** Hides the mini window. Without a tray icon that would leave nothing to click, so the
        main window comes up instead.
    */
    void hideMini();

    /** Pictures of the mini window running, muted and during a trial take, for
        "--screenshots"; calls done with the files written and the three meant.
    */
    void writeMiniScreenshots (const juce::File& folder, std::function<void (int, int)> done);

    /** Opens the tray menu at the mouse, closing one still open (see TrayMenu). */
    void showTrayMenu();

    /** Whether the desktop shows the program's notification-area icon now (a Linux desktop
        shows it only while a tray host runs).
    */
    bool hasTrayIcon() const;

    /** Where a new mini window of size goes: its remembered top-left (none when x is below 0)
        while a display holds a point just inside it, else the default corner of the primary
        display's user area; in both cases moved until the whole window lies within the user
        area of the display that holds it.
    */
    static juce::Point<int> placeMini (juce::Point<int> remembered, juce::Point<int> size,
                                       const juce::Array<juce::Displays::Display>& displays);

    /** Hides the mini window and brings the main window to the front. */
    void showMainWindow();

    /** The user chose another scale: fits it, pulls the window inside its display and saves. */
    void changeUiScale (int percent);

    /** Starts the program at logon without any window. */
    static constexpr const char* autostartOption = "--autostart";

    /** The autostart entry's name, and the one the program had before. */
    static constexpr const char* autostartName = "Orlenza";
    static constexpr const char* formerAutostartName = "Kelvane";

    /** The arguments the autostart entry must start: this executable and autostartOption. */
    static juce::StringArray autostartArguments();

    /** Turns starting at logon on or off; false when the system refused. */
    static bool setAutostart (bool enable);

    /** Moves a former entry to the current name and points a present entry at this
        executable; never creates one the user has not asked for, and never switches on one
        that the desktop switched off.
    */
    static void repairAutostart();

    std::unique_ptr<MiniWidget> mini;
    int miniX = -1;
    int miniY = -1;
    KelvaneLookAndFeel lookAndFeel;
    std::unique_ptr<AudioEngine> engine;
    MainComponent* mainComponent = nullptr;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<TrayIcon> trayIcon;
    int retryCount = 0;

private:
    void timerCallback() override;

    void createMainWindow (std::unique_ptr<MainComponent> content, bool visible);
    void createTrayIcon();
    /** A tray host came or went: without the icon the mini window is the way back. */
    void trayHostChanged();
    /** Takes the requested scale and sets the one that fits the primary display. */
    void applyUiScale (int percent);
    AppSettings collectSettings() const;
    /** Shows a warning; during start-up it waits until the main window is up, so that the
        box comes in front of it.
    */
    void tellUser (const juce::String& text);
    void showWarning (const juce::String& text) const;

    // The settings whose owners the live objects do not keep: they go back into the file as
    // they were read.
    AppSettings settings;
    std::unique_ptr<PlatformSingleInstance> singleInstance;
    std::unique_ptr<PlatformQuitSignals> quitSignals;
    std::unique_ptr<DeviceRetry> deviceRetry;
    std::unique_ptr<StableFiguresLog> figuresLog;
    juce::StringArray startupWarnings;
    bool starting = false;
    bool savingAllowed = true;
    bool saveFailureShown = false;
    bool shuttingDown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvaneApplication)
};
