// The presets page: its layout, the buttons' states, moving presets and the rows' drawing.

#include "PresetTestSupport.h"

#include "look/Palette.h"
#include "ui/PageScreenshots.h"

using namespace ui_testing;

namespace
{
// Starts from a settings document with presets A, B and C. B is in use, with a -3 dB input gain
// and two bypassed slots, and the test opens on the presets page.
struct PresetsPage : public PresetRig
{
    PresetsPage()
    {
        // The parsed document lives until the end of this statement, which is after create has
        // returned.
        create (juce::parseXML ("<KELVANE><PRESETS current=\"1\"><PRESET name=\"A\"/><PRESET name=\"B\" inputGain=\"-3\">"
                                "<SLOT bypass=\"1\"/><SLOT bypass=\"1\"/></PRESET><PRESET name=\"C\"/></PRESETS></KELVANE>").get());
        main->showPage (MainComponent::presetsPage);
    }

    /** The enabled states of the ten buttons, in the order of the column. */
    juce::String buttonStates() const
    {
        juce::String states;

        // One character per button, "1" for enabled, in the order the column lays them out.
        for (auto* b : { &main->presetSwitchButton, &main->presetOverwriteButton, &main->presetSaveNewButton,
                         &main->presetRenameButton, &main->presetDuplicateButton, &main->presetUpButton,
                         &main->presetDownButton, &main->presetExportButton, &main->presetImportButton,
                         &main->presetDeleteButton })
            states << (b->isEnabled() ? "1" : "0");

        return states;
    }

    juce::Image paintRow (int row, bool selected)
    {
        juce::Image image (juce::Image::ARGB, 700, 56, true);
        juce::Graphics g (image);
        // The row is painted through the list model alone, so neither the list's scrolling nor its
        // own selection affects the image.
        main->presetListModel.paintListBoxItem (row, g, 700, 56, selected);
        return image;
    }
};

using R = juce::Rectangle<int>;
}

TEST_F (PresetsPage, Layout)
{
    EXPECT_EQ (main->presetsInfoLabel.getBounds(), R (0, 0, 972, 44));
    EXPECT_EQ (main->presetList.getBounds(), R (0, 52, 706, 624));
    EXPECT_EQ (main->presetList.getRowHeight(), 56);

    // A group starts 52 pixels below the previous one (34 + 18), and buttons within a group are 42
    // apart (34 + 8). Up and down share a row: 121 + 8 + 121 = 250, so down starts at 722 + 129 =
    // 851.
    const std::vector<std::pair<juce::Component*, R>> column {
        { &main->presetSwitchButton, R (722, 52, 250, 34) },
        { &main->presetOverwriteButton, R (722, 104, 250, 34) },
        { &main->presetSaveNewButton, R (722, 146, 250, 34) },
        { &main->presetRenameButton, R (722, 198, 250, 34) },
        { &main->presetDuplicateButton, R (722, 240, 250, 34) },
        { &main->presetUpButton, R (722, 282, 121, 34) },
        { &main->presetDownButton, R (851, 282, 121, 34) },
        { &main->presetExportButton, R (722, 334, 250, 34) },
        { &main->presetImportButton, R (722, 376, 250, 34) },
        { &main->presetDeleteButton, R (722, 428, 250, 34) },
    };

    for (const auto& [component, bounds] : column)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();

    EXPECT_FALSE (main->presetBox.isVisible()) << "the header shows on the first two pages only";
}

TEST_F (PresetsPage, ButtonStatesFollowTheSelection)
{
    struct Case
    {
        int select;
        bool dirty;
        const char* states; // switch, overwrite, new, rename, duplicate, up, down, export, import, delete
    };

    // With nothing selected, only save-new and import work, and overwrite joins them while the
    // presets are dirty. Selecting a row adds the buttons that act on that row.
    const std::vector<Case> cases {
        { -1, false, "0010000010" },
        { -1, true,  "0110000010" },
        { 1, false,  "0011111110" }, // the preset in use: no switch, no delete
        { 0, false,  "1011101111" }, // the first: no up
        { 2, true,   "1111110111" }, // the last: no down
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.select);
        // A gain is set and ten ticks are run before the mark is checked, so each case starts from
        // the state it names.
        setInputGain (c.dirty ? 5.0 : 0.0);
        tick (10);
        ASSERT_EQ (marked(), c.dirty);

        if (c.select < 0)
            main->presetList.deselectAllRows();
        else
            main->presetList.selectRow (c.select);

        EXPECT_EQ (buttonStates(), c.states);

        // The switch button is the page's primary one: in the accent only while it can be pressed.
        const auto fill = paintComponent (main->presetSwitchButton, Palette::window).getPixelAt (8, 17);
        EXPECT_LE (colourDistance (fill, c.states[0] == '1' ? Palette::accent : Palette::widget), 2);
    }
}

TEST_F (PresetsPage, ReturnOnARowSwitchesToItAsADoubleClickDoes)
{
    // Keys are sent straight to the list. The return value tells whether the list consumed the
    // key.
    const auto returnKey = [this] { return main->presetList.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); };

    main->presetList.selectRow (2);
    EXPECT_TRUE (returnKey());
    EXPECT_EQ (main->currentPreset, 2);
    EXPECT_EQ (dialog(), nullptr) << "nothing unsaved, nothing asked";

    // With no row chosen the key is not the list's.
    main->presetList.deselectAllRows();
    EXPECT_FALSE (returnKey());
    EXPECT_EQ (main->currentPreset, 2);
}

TEST_F (PresetsPage, MovingAPresetTakesTheBadgeAndTheSelectorAlong)
{
    // B is the preset in use. Moving it up carries the index in use, the list's selection and the
    // selector text along with it.
    main->presetList.selectRow (1);
    main->presetUpButton.onClick();
    EXPECT_EQ (presetNames(), strings ({ "B", "A", "C" }));
    EXPECT_EQ (main->currentPreset, 0);
    EXPECT_EQ (main->presetList.getSelectedRow(), 0);
    EXPECT_EQ (main->presetBox.getSelectedId(), 1);
    EXPECT_EQ (main->presetBox.getText(), "B");

    main->presetUpButton.onClick();
    EXPECT_EQ (presetNames(), strings ({ "B", "A", "C" })) << "nothing above the first";

    // Row 1 is now A, which moves down past C.
    main->presetList.selectRow (1);
    main->presetDownButton.onClick();
    EXPECT_EQ (presetNames(), strings ({ "B", "C", "A" }));
    EXPECT_EQ (main->currentPreset, 0) << "moving another preset past it leaves the one in use";
    main->presetDownButton.onClick();
    EXPECT_EQ (presetNames(), strings ({ "B", "C", "A" })) << "nothing below the last";

    // Moving the preset in use down moves the index in use from 0 to 1.
    main->presetList.selectRow (0);
    main->presetDownButton.onClick();
    EXPECT_EQ (presetNames(), strings ({ "C", "B", "A" }));
    EXPECT_EQ (main->currentPreset, 1);
    EXPECT_EQ (main->presetBox.getText(), "B");
    // A move schedules a settings save.
    EXPECT_GT (main->settingsSaveCountdown, 0);
}

TEST_F (PresetsPage, RowsShowTheBadgeAndTheUnsavedNote)
{
    // On a 700-wide row, the badge is 70 wide and 16 from the right edge, at x = 614. The note
    // sits 140 wide just left of it, at x = 474. Both run 44 high from y = 6.
    const auto badgeArea = R (700 - 16 - 70, 6, 70, 44);
    const auto noteArea = R (700 - 16 - 70 - 140, 6, 140, 44);

    // Counts the pixels within a distance of 40 of the colour: the area minus the pixels that
    // differ from it.
    const auto count = [] (const juce::Image& image, juce::Colour colour, R area)
    {
        return area.getWidth() * area.getHeight() - countPixelsOtherThan (image, colour, area, 40);
    };

    auto inUse = paintRow (1, false);
    // 64 × 16 = 1024 of the badge area's 3080 pixels.
    EXPECT_GT (count (inUse, Palette::accent, badgeArea), 64 * 16) << "the badge";
    EXPECT_EQ (count (inUse, Palette::warning, noteArea), 0) << "no note while clean";
    EXPECT_EQ (inUse.getPixelAt (2, 2), Palette::card) << "odd rows on the card colour";

    auto other = paintRow (0, false);
    EXPECT_EQ (count (other, Palette::accent, badgeArea), 0);
    EXPECT_EQ (other.getPixelAt (2, 2), Palette::widget) << "even rows on the widget colour";
    EXPECT_LE (colourDistance (paintRow (0, true).getPixelAt (2, 2), Palette::accent.withAlpha (0.3f)), 3) << "the selection's tint";

    setInputGain (8.0);
    tick (10);
    ASSERT_TRUE (marked());
    EXPECT_GT (count (paintRow (1, false), Palette::warning, noteArea), 20) << "the note while dirty";
    EXPECT_EQ (count (paintRow (2, false), Palette::warning, noteArea), 0) << "only on the preset in use";

    // Row 7 lies beyond the three presets.
    const auto empty = paintRow (7, false);
    EXPECT_EQ (countPixelsOtherThan (empty, juce::Colours::transparentBlack, {}, 0), 0) << "an invalid row paints nothing";
}

TEST_F (PresetsPage, TheScreenshotScenesAreWrittenAndLeaveNoDialogOpen)
{
    // The component is sized to 1240 × 800, so the saved shot must be 1240 wide.
    main->setSize (1240, 800);
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("shots", {}, false);
    // Afterwards the test checks that the scenes leave three presets, no dialog and the unsaved
    // mark set.
    const auto written = PageScreenshots::writePresetScenes (*main, folder);

    ASSERT_EQ (written.size(), PageScreenshots::numPresetShots);
    EXPECT_EQ (written[0].getFileName(), "2a-presets-three.png");
    EXPECT_EQ (written[1].getFileName(), "2b-switch-question.png");
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (written[1]).getWidth(), 1240);
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (main->presets.size(), 3);
    EXPECT_TRUE (marked());
    folder.deleteRecursively();
}
