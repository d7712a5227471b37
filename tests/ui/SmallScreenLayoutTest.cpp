// The main window on a laptop's screen and on a small one: the window's size there, as the
// program fits it to the display, and every page laid out whole at that size.

#include "SimulatedMainFixture.h"
#include "UiTestSupport.h"

#include "settings/AppSettings.h"
#include "settings/UiScale.h"
#include "support/TestSupport.h"
#include "ui/HealthChip.h"
#include "ui/MainComponent.h"

using namespace ui_testing;

namespace
{
using R = juce::Rectangle<int>;

struct SmallScreen : public SimulatedMain {};
}

//==============================================================================
namespace
{
/** A display as the program meets it: the area its windows may use (without the taskbar or
    panel) and the frame that the window system puts around the main window, in screen pixels.
*/
struct Screen
{
    const char* name;
    R userArea;
    juce::BorderSize<int> frame;
};

/** The sizes of the main window's content on a screen, in its own units: where the program
    puts it at start, and the least the user can make it.
*/
struct FittedWindow
{
    int scale;
    juce::Point<int> start, least;
};

FittedWindow fitOn (const Screen& screen)
{
    // As at start: the default request, measured at the framework's scale of 1.
    const auto scale = UiScale::fit (AppSettings().uiScale, &screen.userArea, 1.0f);
    const auto factor = (double) scale / 100.0;
    const auto area = (screen.userArea.toDouble() / factor).toNearestIntEdges();
    const auto frame = juce::BorderSize<int> (juce::roundToInt (screen.frame.getTop() / factor),
                                              juce::roundToInt (screen.frame.getLeft() / factor),
                                              juce::roundToInt (screen.frame.getBottom() / factor),
                                              juce::roundToInt (screen.frame.getRight() / factor));

    const auto outer = UiScale::placeWindow (frame.addedTo (R (0, 0, 1240, 800)), area, true);
    const auto least = UiScale::leastWindowSize (area);
    const auto content = frame.subtractedFrom (outer);

    return { scale, { content.getWidth(), content.getHeight() },
             { least.x - frame.getLeftAndRight(), least.y - frame.getTopAndBottom() } };
}

/** The widgets a user reads or works: what lies inside a list, a scrolling view or a text
    box moves with it and is left to it.
*/
void collectWidgets (juce::Component& parent, juce::Array<juce::Component*>& widgets)
{
    for (auto* child : parent.getChildren())
    {
        if (! child->isVisible())
            continue;

        const auto isWidget = dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr
                           || dynamic_cast<juce::Slider*> (child) != nullptr || dynamic_cast<juce::Label*> (child) != nullptr
                           || dynamic_cast<juce::TextEditor*> (child) != nullptr || dynamic_cast<juce::ListBox*> (child) != nullptr
                           || dynamic_cast<juce::Viewport*> (child) != nullptr || dynamic_cast<HealthChip*> (child) != nullptr
                           || dynamic_cast<VMeter*> (child) != nullptr || dynamic_cast<SpectrumView*> (child) != nullptr;

        if (isWidget)
            widgets.add (child);
        else
            collectWidgets (*child, widgets);
    }
}

/** A widget as a failure names it: its kind and its text. */
juce::String describe (juce::Component& widget)
{
    juce::String text;

    if (auto* button = dynamic_cast<juce::Button*> (&widget))
        text = button->getButtonText();
    else if (auto* label = dynamic_cast<juce::Label*> (&widget))
        text = label->getText();

    return juce::String (typeid (widget).name()) + " \"" + text + "\"";
}

/** Whether a widget's text fits it as the look and feel draws it: on one line, or for a label
    of several lines' height, on as many lines as it has room for.
*/
bool textFits (juce::Component& widget, juce::Rectangle<int> area)
{
    auto& look = widget.getLookAndFeel();

    if (auto* button = dynamic_cast<juce::TextButton*> (&widget))
        return look.getTextButtonFont (*button, area.getHeight()).getStringWidth (button->getButtonText()) + 16 <= area.getWidth();

    if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&widget); toggle != nullptr && toggle->getProperties()["switch"])
        return toggle->getButtonText().isEmpty() || 49 + juce::Font (16.0f).getStringWidth (toggle->getButtonText()) <= area.getWidth();

    if (auto* label = dynamic_cast<juce::Label*> (&widget))
    {
        // Wrapped as the framework wraps it, it needs whole lines; the label's border may be
        // drawn over.
        const auto font = look.getLabelFont (*label);
        juce::GlyphArrangement glyphs;
        glyphs.addJustifiedText (font, label->getText(), 0.0f, 0.0f,
                                 (float) (area.getWidth() - label->getBorderSize().getLeftAndRight()), juce::Justification::left);
        const auto lines = juce::roundToInt (glyphs.getBoundingBox (0, -1, true).getHeight() / font.getHeight());
        const auto widest = glyphs.getBoundingBox (0, -1, true).getWidth();
        return widest <= (float) area.getWidth() && font.getHeight() * (float) lines <= (float) area.getHeight() + 0.5f;
    }

    return true;
}
}

// On a laptop's screen, with a taskbar or panel, and on a small one, every page shows all of
// its widgets whole, inside the window and apart from each other.
TEST_F (SmallScreen, EveryPageIsWhole)
{
    create();
    openMainDevice();
    const Screen screens[] {
        { "1366 x 768, a 40 px panel, openbox's frame", { 0, 0, 1366, 728 }, { 20, 1, 5, 1 } },
        { "1366 x 768, a 40 px taskbar, a title bar of 31 and borders of 8", { 0, 0, 1366, 728 }, { 31, 8, 8, 8 } },
        { "1024 x 768 without a window manager", { 0, 0, 1024, 768 }, {} },
        { "1280 x 720, a 40 px panel, openbox's frame", { 0, 0, 1280, 680 }, { 20, 1, 5, 1 } },
    };

    // On the desktop, the pages make the parts they have only while they show.
    showOnDesktop (*main);

    for (const auto& screen : screens)
    {
        const auto fitted = fitOn (screen);

        for (const auto size : { fitted.start, fitted.least })
        {
            SCOPED_TRACE (juce::String (screen.name) + " at " + juce::String (fitted.scale) + " %, "
                          + size.toString().replace (", ", " x "));
            main->setSize (size.x, size.y);
            ASSERT_GE (size.x, 1000) << "wide enough for the sidebar and a page";

            for (int page = 0; page < MainComponent::numPages; ++page)
            {
                SCOPED_TRACE (MainComponent::pageTitle (page));
                main->showPage (page);
                ASSERT_TRUE (testing_support::pumpPostedMessages());

                juce::Array<juce::Component*> widgets;
                collectWidgets (*main, widgets);

                // The hints that stand for an empty chain lie over its list and its row of cards.
                const std::pair<juce::Component*, juce::Component*> layered[] {
                    { &main->chainEmptyHint, &main->chainList }, { &main->emptyChainHint, &main->cardViewport }
                };
                const auto isLayered = [&layered] (juce::Component* a, juce::Component* b)
                {
                    for (auto [over, under] : layered)
                        if ((a == over && b == under) || (a == under && b == over))
                            return true;

                    return false;
                };

                // The title is as wide as its text: the health chip follows the text.
                const auto areaOf = [this] (juce::Component* c)
                {
                    const auto area = main->getLocalArea (c->getParentComponent(), c->getBounds());

                    if (c == &main->pageTitleLabel)
                        return area.withWidth (main->pageTitleLabel.getFont().getStringWidth (main->pageTitleLabel.getText()));

                    return area;
                };
                const auto& pageArea = main->pages[page].getBounds();

                for (const auto& card : main->pages[page].panels)
                    EXPECT_TRUE (main->pages[page].getLocalBounds().contains (card) && card.getHeight() >= 40)
                        << "a card " << card.toString();

                for (int i = 0; i < widgets.size(); ++i)
                {
                    auto* w = widgets[i];
                    const auto name = describe (*w);
                    const auto area = areaOf (w);

                    EXPECT_TRUE (main->getLocalBounds().contains (area)) << name << " at " << area.toString();

                    if (main->pages[page].isParentOf (w))
                    {
                        EXPECT_TRUE (pageArea.contains (area)) << name << " at " << area.toString();
                    }

                    // Whole: as high as a control needs and as wide as its text.
                    if (dynamic_cast<juce::Label*> (w) == nullptr)
                    {
                        EXPECT_GE (area.getHeight(), 26) << name << " at " << area.toString();
                    }

                    EXPECT_TRUE (textFits (*w, area)) << name << " at " << area.toString();

                    for (int j = i + 1; j < widgets.size(); ++j)
                    {
                        const auto other = areaOf (widgets[j]);
                        EXPECT_FALSE (area.intersects (other) && ! isLayered (w, widgets[j]))
                            << name << " at " << area.toString() << " and " << describe (*widgets[j]) << " at " << other.toString();
                    }
                }
            }
        }
    }
}
