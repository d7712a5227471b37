#pragma once

#include "look/AlertBox.h"

/** The message box that reports an ended scan: how many VST3 effects are known and how many
    are new, then the files that could not be read, each on a line of its own.

    The framework lays a message box's text out in lines that break at any space and narrows
    the box to even out its last lines, which broke file names in two ("Orlenza Test" /
    "Crash.vst3"). So the names are kept out of that text: the box keeps room for them below
    it and draws each on one line, never broken; a line too long for the widest box the screen
    allows is squeezed a little, then cut at its end. The box's description, which screen
    readers read, is the whole report.
*/
class ScanReport : public AlertBox
{
public:
    ScanReport (int total, int found, const juce::StringArray& failed, const juce::StringArray& crashedBefore);

    /** Shows a report without blocking; it deletes itself when dismissed. */
    static void show (int total, int found, const juce::StringArray& failed, const juce::StringArray& crashedBefore);

    void paint (juce::Graphics&) override;

    /** The failed files' lines, in the order drawn. */
    const juce::StringArray fileLines;

    /** The room kept for those lines in the box's layout, a line's height for each. */
    juce::Component fileArea;

    /** Where the lines are drawn: the room kept for them, from the left of the text above
        them to the box's right margin.
    */
    juce::Rectangle<int> getLinesArea() const;

    int getLineHeight() const;

private:
    juce::Font getLineFont() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScanReport)
};
