#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

/** Pictures of the main window for people to look at: one PNG per page. */
namespace PageScreenshots
{
/** The file name of a page's picture ("1-chain.png"). */
juce::String fileName (int page);

/** Shows each page in turn and writes its picture into folder (created when missing).
    Returns the files written; a page that could not be written is left out.
*/
juce::Array<juce::File> writeAll (MainComponent& content, const juce::File& folder);

/** Pictures of states that no page shows by itself: the monitor page with the monitor on,
    the cable notice, the health panel open over the dashboard and the dashboard during a
    trial loop. Takes about two seconds (a take is
    recorded and looped); calls done with the number of files written.
*/
void writeStates (MainComponent& content, const juce::File& folder, std::function<void (int)> done);

constexpr const char* monitorOnFileName = "4-monitor-on.png";
constexpr const char* cableNoticeFileName = "cable-notice.png";
constexpr const char* trialLoopFileName = "0-dashboard-trial.png";
constexpr const char* healthPanelFileName = "0-dashboard-health.png";
constexpr int numStateShots = 4;

/** Pictures of a chain of three of the zam effects (looked up in the VST3 folders): the
    dashboard with their cards, the chain page with one of them switched off, and an open
    editor window as the screen shows it (the plug-in draws in a window of its own). Calls done
    with the number of files written, after about a second.
*/
void writeChainShots (MainComponent& content, const juce::File& folder, std::function<void (int)> done);

constexpr const char* chainCardsFileName = "0-dashboard-chain.png";
constexpr const char* chainRowsFileName = "1-chain-rows.png";
constexpr const char* editorWindowFileName = "editor-window.png";
constexpr int numChainShots = 3;

/** Writes a picture of component into file, replacing it; false when it could not. */
bool writePng (juce::Component& component, const juce::File& file);

/** Pictures of the presets in use: the presets page with three presets, the one in use with
    unsaved changes ("2a-presets-three.png"), and the question a switch then asks
    ("2b-switch-question.png"). Adds the presets it needs and changes the live input gain.
    Returns the files written.
*/
juce::Array<juce::File> writePresetScenes (MainComponent& content, const juce::File& folder);

constexpr int numPresetShots = 2;

/** The folder given after "--screenshots" on the command line, or none. */
juce::File folderFromCommandLine (const juce::StringArray& arguments);

/** With "--screenshots DIR" on the command line: a second after start-up, writes the pictures
    of the pages, then of the states and of the plug-in dialogs, and quits the application, exiting with 1
    unless every picture was written. Otherwise does nothing. The content must outlive the
    pictures.
*/
void scheduleFromCommandLine (const juce::String& commandLine, MainComponent& content);

/** Pictures of windows other than the main one, written after the pages: a writer gets the
    folder and calls done with the number of files written and the number it meant to write.
*/
using ShotWriter = std::function<void (const juce::File& folder, std::function<void (int written, int expected)> done)>;

/** The same, with more pictures from writer before the quit. */
void scheduleFromCommandLine (const juce::String& commandLine, MainComponent& content, ShotWriter writer);
}
