#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class MainComponent;

/** Pictures of the plug-in dialogs, taken after the pages' ones: the scan dialog while it
    runs, its report, the picker listing what the scan found, and the scan-folder dialog.

    The dialogs are asynchronous, so this steps on a timer of its own and deletes itself when
    it is done, calling onDone with the number of pictures written.
*/
class DialogScreenshots : private juce::Timer
{
public:
    static constexpr int numShots = 4;

    /** The file name of a shot ("9-scan-report.png"), numbered after the pages. */
    static juce::String fileName (int shot);

    static void writeAll (MainComponent& content, const juce::File& folder, std::function<void (int)> onDone);

private:
    DialogScreenshots (MainComponent& content, const juce::File& folder, std::function<void (int)> onDone);

    void timerCallback() override;
    bool save (juce::Component& window, int shot);
    /** Says on the error output that the present step's picture is not written, and why. */
    void giveUp();
    void end();

    MainComponent& content;
    juce::File folder;
    std::function<void (int)> onDone;
    // The scan leaves its marker (and the folder for it) beside the settings; a picture run
    // takes away what was not there before.
    bool markerExisted = false;
    bool settingsFolderExisted = false;
    int step = 0;
    int waitedTicks = 0;
    int written = 0;
};
