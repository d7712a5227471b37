#include "ui/ScanReport.h"

#include "ui/ScanComponent.h"

#include <cmath>

namespace
{
/** How much of its width a line may be squeezed before it is cut. */
constexpr float minimumLineScale = 0.8f;
/** A line's height for the message font's. */
constexpr float lineSpacing = 1.3f;
/** The framework's message box is at most this part of the screen's width, and keeps extra
    parts within this part of its own.
*/
constexpr float widestBox = 0.7f, widestPart = 0.8f;
/** Where the look draws a message box's text beside its icon, and the margin it keeps at the
    right edge: the names line up with the text above them.
*/
constexpr int textLeft = 81, rightMargin = 10;
}

ScanReport::ScanReport (int total, int found, const juce::StringArray& failed, const juce::StringArray& crashedBefore)
    : AlertBox ("Orlenza", ScanComponent::reportSummary (total, found, ! failed.isEmpty()),
                         juce::MessageBoxIconType::InfoIcon),
      fileLines (ScanComponent::reportFileLines (failed, crashedBefore))
{
    addButton ("OK", dismissed, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));

    if (! fileLines.isEmpty())
    {
        const auto font = getLineFont();
        auto widest = 0.0f;

        for (const auto& line : fileLines)
            widest = juce::jmax (widest, font.getStringWidthFloat (line));

        // The box grows until this room fits within its middle part; as the lines are drawn
        // from the text's left, the room asked for is what makes the box wide enough for them.
        const auto wanted = (widest + (float) (textLeft + rightMargin)) * widestPart;
        const auto room = (int) ((float) getParentWidth() * widestBox * widestPart);
        fileArea.setSize (juce::jmin (room, (int) std::ceil (wanted) + 1), fileLines.size() * getLineHeight());
        fileArea.setInterceptsMouseClicks (false, false);
        addCustomComponent (&fileArea);
    }

    setDescription (getName() + ". " + ScanComponent::reportText (total, found, failed, crashedBefore));
}

void ScanReport::show (int total, int found, const juce::StringArray& failed, const juce::StringArray& crashedBefore)
{
    auto* report = new ScanReport (total, found, failed, crashedBefore);
    report->enterModalState (true, nullptr, true);
}

juce::Rectangle<int> ScanReport::getLinesArea() const
{
    auto area = fileArea.getBounds();
    area.setLeft (juce::jmax (area.getX(), textLeft));
    area.setRight (juce::jmax (area.getX(), getWidth() - rightMargin));
    return area;
}

int ScanReport::getLineHeight() const
{
    return juce::roundToInt (getLineFont().getHeight() * lineSpacing);
}

juce::Font ScanReport::getLineFont() const
{
    return getLookAndFeel().getAlertWindowMessageFont();
}

void ScanReport::paint (juce::Graphics& g)
{
    juce::AlertWindow::paint (g);

    if (fileLines.isEmpty())
        return;

    g.setColour (findColour (juce::AlertWindow::textColourId));
    g.setFont (getLineFont());
    auto area = getLinesArea();

    for (const auto& line : fileLines)
        g.drawFittedText (line, area.removeFromTop (getLineHeight()), juce::Justification::centredLeft, 1, minimumLineScale);
}
