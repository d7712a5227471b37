#pragma once

#include "engine/AudioEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The content of the "VSTをスキャン" dialog: finds VST3 plug-ins in the engine's scan folders
    and adds them to its known list, one file per timer tick on the message thread, so that the
    window repaints and the cancel button works between any two files.

    The framework's scanner keeps a crash marker beside the settings file: the file being
    scanned is written into it first, so a plug-in that takes the process down is skipped by
    every later scan until its file changes. Such a skipped plug-in is reported with the files
    that failed.
*/
class ScanComponent : public juce::Component,
                      public juce::Timer
{
public:
    /** onDone is called once, through the message queue, when the scan ends by itself or by
        the cancel button: with the number of new VST3 effects and the full paths of the files
        that could not be read. Closing the dialog any other way calls nothing.
    */
    ScanComponent (AudioEngine& engine, std::function<void (int, juce::StringArray)> onDone);
    ~ScanComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** One step: shows the next file's name, or scans that file; ends the scan after the last. */
    void timerCallback() override;

    /** The crash marker: "scan_crash.txt" beside the settings file. */
    static juce::File crashMarker();

    /** The report shown when a scan has ended: total VST3 effects now, new ones, failed files;
        those of them in crashedBefore are said to have been skipped for crashing a scan.
    */
    static juce::String reportText (int total, int found, const juce::StringArray& failed,
                                    const juce::StringArray& crashedBefore = {});

    /** The report's part before the failed files: the totals, and the heading of the list when
        files failed.
    */
    static juce::String reportSummary (int total, int found, bool anyFailed);

    /** The report's list of failed files, a line each: the first maxNamedFailures names, then
        a count of the rest.
    */
    static juce::StringArray reportFileLines (const juce::StringArray& failed,
                                              const juce::StringArray& crashedBefore = {});

    /** How many failed files the report names before it only counts the rest. */
    static constexpr int maxNamedFailures = 8;

    static constexpr int firstWaitMs = 50;
    static constexpr int stepMs = 1;

    AudioEngine& engine;
    std::function<void (int, juce::StringArray)> onDone;
    std::unique_ptr<juce::PluginDirectoryScanner> scanner;
    double progress = 0.0;
    juce::ProgressBar progressBar { progress };
    juce::Label titleLabel, fileLabel;
    juce::TextButton cancelButton;
    bool cancelled = false;
    bool showNameNext = true;
    int countBefore = 0;
    /** Files passed over because they crashed an earlier scan. */
    juce::StringArray skippedAfterCrash;

private:
    void finish();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScanComponent)
};
