/*
 * Runs a VST3 plug-in scan on the message thread inside a dialog, one timer tick at a time. The
 * constructor prunes vanished VST3 entries, notes the effect count, passes the crash marker's
 * files on to the engine and builds the scanner. Each tick then either shows the next file's name
 * or scans that file. finish() gathers the failed files and those skipped for an earlier crash,
 * closes the dialog and posts onDone with the count of new effects. The static report functions
 * build the text shown afterwards, naming at most maxNamedFailures files and counting the rest.
 */
#include "ui/ScanComponent.h"

#include "look/Palette.h"
#include "settings/SettingsFile.h"
#include "look/Utf8.h"

namespace
{
// Returns the first registered format named VST3, or nullptr when none is registered; then no
// scanner is built and the first tick finishes at once.
juce::AudioPluginFormat* findVst3 (juce::AudioPluginFormatManager& formats)
{
    for (auto* format : formats.getFormats())
        if (format->getName() == "VST3")
            return format;

    return nullptr;
}

/** Forgets the VST3 types whose file or bundle has gone; other formats keep theirs. */
void pruneMissing (juce::KnownPluginList& known)
{
    // A VST3 bundle is a folder, and exists() is true for folders as well as files.
    for (const auto& type : known.getTypes())
        if (type.pluginFormatName == "VST3"
            && ! juce::File::createFileWithoutCheckingPath (type.fileOrIdentifier).exists())
            known.removeType (type);
}
}

//==============================================================================
ScanComponent::ScanComponent (AudioEngine& e, std::function<void (int, juce::StringArray)> done)
    : engine (e), onDone (std::move (done))
{
    pruneMissing (engine.knownPlugins);
    // The baseline for finish(): the result is how much this count grows, so an entry pruned just
    // above and found again counts as new.
    countBefore = engine.getVst3Effects().size();

    if (auto* format = findVst3 (engine.formatManager))
    {
        // On a first start nothing has made the settings folder yet, and without it the
        // scanner cannot write its marker: a crash would then go unnoticed by the next scan.
        const auto marker = crashMarker();
        marker.getParentDirectory().createDirectory();

        // A plug-in that took the process down stays skipped, scan after scan, until its file
        // changes; the marker names the one that crashed the scan just before.
        juce::KnownPluginList crashedLast;
        // Read into a list of its own, so only the files the marker names, not every blacklisted
        // one, reach crashedPlugins.
        juce::PluginDirectoryScanner::applyBlacklistingsFromDeadMansPedal (crashedLast, marker);
        engine.crashedPlugins.prepareScan (engine.knownPlugins, crashedLast.getBlacklistedFiles());

        // Searches the scan folders recursively and leaves out plug-ins that need asynchronous
        // instantiation.
        scanner = std::make_unique<juce::PluginDirectoryScanner> (engine.knownPlugins, *format, engine.scanPath,
                                                                  true, marker, false);
    }

    titleLabel.setText (utf8 ("VSTプラグインを探しています…"), juce::dontSendNotification);
    titleLabel.setFont (juce::Font (17.0f, juce::Font::bold));
    addAndMakeVisible (titleLabel);

    fileLabel.setColour (juce::Label::textColourId, Palette::textDim);
    fileLabel.setMinimumHorizontalScale (0.6f);
    addAndMakeVisible (fileLabel);

    addAndMakeVisible (progressBar);

    cancelButton.setButtonText (utf8 ("中止"));
    // The flag is read only at the next tick, so a file already being scanned is finished first.
    cancelButton.onClick = [this] { cancelled = true; };
    addAndMakeVisible (cancelButton);

    setSize (480, 150);
    // The first tick waits firstWaitMs (50 ms) so the dialog can appear before the first file
    // blocks the thread; later ticks use stepMs.
    startTimer (firstWaitMs);
}

ScanComponent::~ScanComponent()
{
    stopTimer();
}

juce::File ScanComponent::crashMarker()
{
    return settingsFile().getSiblingFile ("scan_crash.txt");
}

//==============================================================================
void ScanComponent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

void ScanComponent::resized()
{
    // At 480 × 150 the inner area is 448 × 118; the rows take 26 + 24 + 6 + 22 + 10 = 88, leaving
    // 30 for the button, which is 90 wide at the right.
    auto area = getLocalBounds().reduced (16);
    titleLabel.setBounds (area.removeFromTop (26));
    fileLabel.setBounds (area.removeFromTop (24));
    area.removeFromTop (6);
    progressBar.setBounds (area.removeFromTop (22));
    area.removeFromTop (10);
    cancelButton.setBounds (area.removeFromRight (90));
}

//==============================================================================
void ScanComponent::timerCallback()
{
    // The timer restarts only when there is more to do, so a slow file never queues ticks behind
    // it and finish() runs once.
    stopTimer();

    if (scanner == nullptr || cancelled)
    {
        finish();
        return;
    }

    const auto next = scanner->getNextPluginFileThatWillBeScanned();

    // Ticks alternate: this one only sets the label and returns, so the name is painted before the
    // next tick blocks while loading that file.
    if (showNameNext)
    {
        fileLabel.setText (next.isNotEmpty() ? juce::File::createFileWithoutCheckingPath (next).getFileName()
                                             : juce::String(),
                           juce::dontSendNotification);
        showNameNext = false;
        startTimer (stepMs);
        return;
    }

    // The scanner passes over a plug-in that crashed an earlier scan without a word.
    if (next.isNotEmpty() && engine.knownPlugins.getBlacklistedFiles().contains (next))
        skippedAfterCrash.addIfNotAlreadyThere (next);

    juce::String name;
    // true skips files the known list already holds up to date; name receives the scanned file and
    // is not used.
    const auto more = scanner->scanNextFile (true, name);
    // The progress bar reads this member, so it moves at the next repaint.
    progress = scanner->getProgress();
    showNameNext = true;

    if (more)
        startTimer (stepMs);
    else
        finish();
}

void ScanComponent::finish()
{
    juce::StringArray failed;

    if (scanner != nullptr)
    {
        failed = scanner->getFailedFiles();
        // Destroyed here, before the dialog and this component go.
        scanner = nullptr;
    }

    // A file both failed and skipped after a crash appears once.
    for (const auto& file : skippedAfterCrash)
        failed.addIfNotAlreadyThere (file);

    // For example, with 12 effects before and 15 now, found is 3.
    const auto found = engine.getVst3Effects().size() - countBefore;
    // Copied to a local because exitModalState deletes this component; the posted lambda captures
    // only values.
    auto done = onDone;

    // This deletes the dialog and this component with it.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);

    // Posted, so onDone runs after the dialog's deletion has returned.
    juce::MessageManager::callAsync ([done, found, failed]
    {
        if (done != nullptr)
            done (found, failed);
    });
}

//==============================================================================
juce::String ScanComponent::reportText (int total, int found, const juce::StringArray& failed,
                                       const juce::StringArray& crashedBefore)
{
    // With 10 failed files the text gets 8 name lines and a last line counting 2, with no newline
    // after it; with 3, three name lines and a closing newline.
    auto text = reportSummary (total, found, ! failed.isEmpty());

    // Each name ends its line; the count of the rest, when there is one, ends the text.
    if (! failed.isEmpty())
        text << "\n" << reportFileLines (failed, crashedBefore).joinIntoString ("\n")
             << (failed.size() <= maxNamedFailures ? "\n" : "");

    return text;
}

juce::String ScanComponent::reportSummary (int total, int found, bool anyFailed)
{
    auto text = utf8 ("スキャンが終わりました。\n見つかったVST: ") + juce::String (total) + utf8 (" 個");

    // The note of new effects appears only when found is positive.
    if (found > 0)
        text << utf8 ("（新しく ") << found << utf8 (" 個）");

    if (anyFailed)
        text << utf8 ("\n\n読み込めなかったファイル（32bit版・壊れたもの等）:");

    return text;
}

juce::StringArray ScanComponent::reportFileLines (const juce::StringArray& failed, const juce::StringArray& crashedBefore)
{
    juce::StringArray lines;

    // Only the file name is shown; the full path is what is matched against crashedBefore.
    for (int i = 0; i < juce::jmin (failed.size(), maxNamedFailures); ++i)
        lines.add (juce::File::createFileWithoutCheckingPath (failed[i]).getFileName()
                   + (crashedBefore.contains (failed[i]) ? utf8 ("（以前のスキャンで異常終了したため、読み込みませんでした）")
                                                         : juce::String()));

    // The count line appears only when names were left out, e.g. 2 for 10 failed files.
    if (failed.size() > maxNamedFailures)
        lines.add (utf8 ("ほか ") + juce::String (failed.size() - maxNamedFailures) + utf8 (" 個"));

    return lines;
}
