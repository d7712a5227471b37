// The main window with the keyboard alone: where the focus goes when the window gets it or
// its page changes, and what Tab reaches.

#include "MainComponentRig.h"
#include "ScanTestSupport.h"

#include "app/OwnDisplay.h"

#include "look/Palette.h"
#include "ui/LaunchDialog.h"
#include "ui/PluginPickerComponent.h"
#include "ui/ScanSettingsComponent.h"

using namespace ui_testing;

namespace
{
struct KeyboardFocus : public OnOwnDisplay, public MainComponentRig
{
    KeyboardFocus()
    {
        showOnDesktop (*main);
    }

    juce::Component* focused() const { return juce::Component::getCurrentlyFocusedComponent(); }

    /** The controls Tab visits from the one with the focus until it is back there. */
    std::vector<juce::Component*> tabRound (bool backwards = false)
    {
        std::vector<juce::Component*> visited;
        auto* start = focused();

        for (int i = 0; i < 200 && start != nullptr; ++i)
        {
            pressKey (*main, juce::KeyPress (juce::KeyPress::tabKey, backwards ? juce::ModifierKeys::shiftModifier : 0, 0));

            if (focused() == start || focused() == nullptr)
                break;

            // A gain's value opens an editor of its own, made anew each time, as Tab reaches it.
            if (dynamic_cast<juce::Label*> (focused()->getParentComponent()) == nullptr)
                visited.push_back (focused());
        }

        return visited;
    }
};

bool contains (const std::vector<juce::Component*>& controls, const juce::Component* c)
{
    return std::find (controls.begin(), controls.end(), c) != controls.end();
}

/** A dialog of the program as the main window opens it, and the list in it. */
struct DialogKind
{
    const char* what;
    std::function<void (MainComponent&)> open;
    std::function<juce::ListBox* (juce::Component& content)> list;
};

std::vector<DialogKind> dialogKinds()
{
    return {
        { "the plug-in picker", [] (MainComponent& main)
          {
              // As the main window opens it once effects are known: the search box is to have the keys.
              auto* picker = new PluginPickerComponent (main.engine, [] (juce::PluginDescription) {}, [] {}, [] {});
              launchDialog (picker, "Picker", true, &picker->searchBox);
          },
          [] (juce::Component& c) -> juce::ListBox* { return &dynamic_cast<PluginPickerComponent&> (c).list; } },
        { "the scan folders", [] (MainComponent& main) { main.showScanSettings(); },
          [] (juce::Component& c) { return dynamic_cast<ScanSettingsComponent&> (c).folderList(); } },
    };
}

/** Opens a dialog of a kind over the main window: the one dialog open then, or null. */
juce::DialogWindow* openDialog (const DialogKind& kind, MainComponent& main)
{
    kind.open (main);
    const auto dialogs = openDialogs();
    return dialogs.size() == 1 ? dialogs[0] : nullptr;
}

/** The pixels of the focus ring's colour that a component shows over an area of its own, with
    what it draws over its children.
*/
int ringPixels (juce::Component& c, juce::Rectangle<int> area)
{
    const auto image = c.createComponentSnapshot (area);
    return image.getWidth() * image.getHeight() - countPixelsOtherThan (image, Palette::accentLight, {}, 24);
}
}

TEST_F (KeyboardFocus, TheWindowGivesTheFocusToTheFirstControlOfThePageShowingAndAPageChangeKeepsItThere)
{
    ASSERT_TRUE (giveWindowTheFocus (*main)) << "the window system gives the window the focus";
    EXPECT_EQ (focused(), &main->inputDeviceBox) << "the dashboard's first control";

    for (int page = 0; page < MainComponent::numPages; ++page)
    {
        SCOPED_TRACE (page);

        // The control that had the focus leaves with its page: the new page's first one takes it.
        main->showPage (page);
        auto* first = main->firstControl();
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (focused(), first);

        if (page == 2)
        {
            EXPECT_EQ (first, &main->presetList) << "the list before its buttons";
        }

        if (page == 7)
        {
            EXPECT_EQ (first, main->navButtons[MainComponent::aboutPage]) << "a page without controls: its navigation button";
        }
        else
        {
            EXPECT_TRUE (main->pages[page].isParentOf (first));
        }

        // Hidden and shown anew, the window starts from the first control again, not from the
        // one that had the focus before.
        auto* other = main->navButtons[(page + 1) % MainComponent::numPages];
        other->grabKeyboardFocus();
        ASSERT_TRUE (pumpUntil (5000, [this, other] { return main->focusMemory.lastControl() == other; }));
        main->setVisible (false);
        main->setVisible (true);
        ASSERT_TRUE (giveWindowTheFocus (*main));
        EXPECT_EQ (focused(), first);
    }
}

TEST_F (KeyboardFocus, TheControlThatHadTheFocusGetsItBackWhenTheWindowDoes)
{
    ASSERT_TRUE (giveWindowTheFocus (*main));
    main->bufferSizeBox.grabKeyboardFocus();
    ASSERT_EQ (focused(), &main->bufferSizeBox);
    // The framework tells of a focus change from the message loop, as a user's next key finds it.
    ASSERT_TRUE (pumpUntil (5000, [this] { return main->focusMemory.lastControl() == &main->bufferSizeBox; }));

    // A message box takes the focus as it opens, and gives the window back when it goes.
    juce::AlertWindow box ("Orlenza", "text", juce::MessageBoxIconType::InfoIcon);
    box.addButton ("OK", 1);
    box.enterModalState (true);
    ASSERT_TRUE (giveWindowTheFocus (box));
    box.exitModalState (1);
    box.setVisible (false);

    ASSERT_TRUE (giveWindowTheFocus (*main));
    EXPECT_EQ (focused(), &main->bufferSizeBox);
}

TEST_F (KeyboardFocus, TheContentGoesWithAControlFocusedAndLeavesTheFocusNowhere)
{
    ASSERT_TRUE (giveWindowTheFocus (*main));
    main->showPage (MainComponent::presetsPage);
    ASSERT_TRUE (pumpUntil (5000, [this] { return main->focusMemory.lastControl() == &main->presetList; }));

    // The next control has the focus, and the window closes before the change is told: the
    // control remembered goes before the one with the focus.
    main->navButtons[1]->grabKeyboardFocus();
    ASSERT_EQ (focused(), main->navButtons[1]);
    main = nullptr;
    EXPECT_EQ (focused(), nullptr);
}

TEST_F (KeyboardFocus, AControlOfTheHeaderThatHidesWithItHandsTheFocusToThePage)
{
    ASSERT_TRUE (giveWindowTheFocus (*main));
    main->presetMoreButton.grabKeyboardFocus();
    ASSERT_EQ (focused(), &main->presetMoreButton);

    // As the header's menu does for "manage presets".
    main->showPage (MainComponent::presetsPage);
    EXPECT_EQ (focused(), &main->presetList);
}

TEST_F (KeyboardFocus, TabGoesThroughEveryControlOfTheWindowAndBack)
{
    ASSERT_TRUE (giveWindowTheFocus (*main));
    ASSERT_EQ (focused(), &main->inputDeviceBox);

    const auto forwards = tabRound();
    EXPECT_EQ (focused(), &main->inputDeviceBox) << "round to where it started";

    std::vector<juce::Component*> expected { &main->outputDeviceBox, &main->fftSizeBox, &main->spectrumInputButton,
                                             &main->spectrumOutputButton, &main->recordButton, &main->addEffectButton,
                                             &main->inputGainSlider, &main->outputGainSlider, &main->bufferSizeBox,
                                             &main->monitorSwitch, &main->muteSwitch, &main->bypassAllSwitch,
                                             &main->quitButton, &main->presetBox, &main->saveNewPresetButton,
                                             &main->presetMoreButton, &main->healthChip };

    for (auto* nav : main->navButtons)
        expected.push_back (nav);

    for (auto* c : expected)
        EXPECT_TRUE (contains (forwards, c)) << c->getName() << " " << c->getTitle();

    // A stop would show nothing: the cards' controls take the keys, not their viewport.
    EXPECT_FALSE (contains (forwards, &main->cardViewport));

    // Shift+Tab goes the same way back.
    auto backwards = tabRound (true);
    std::reverse (backwards.begin(), backwards.end());
    EXPECT_EQ (backwards, forwards);
}

TEST_F (KeyboardFocus, ADialogHandsTheKeysToItsControlsWheneverItGetsThem)
{
    for (const auto& kind : dialogKinds())
    {
        SCOPED_TRACE (kind.what);
        auto* dialog = openDialog (kind, *main);
        ASSERT_NE (dialog, nullptr);
        const auto aControlHasThem = [&]
        {
            return pumpUntil (5000, [&] { return focused() != nullptr && focused() != dialog && dialog->isParentOf (focused()); });
        };

        ASSERT_TRUE (giveWindowTheFocus (*dialog));
        EXPECT_TRUE (aControlHasThem()) << "as it opens: " << describeFocus();

        // Tab moves them on within the dialog.
        auto* first = focused();
        pressKey (*dialog, juce::KeyPress (juce::KeyPress::tabKey));
        EXPECT_NE (focused(), first);
        EXPECT_TRUE (aControlHasThem()) << "after Tab: " << describeFocus();

        // As the framework brings a dialog forward over the window it blocks, when that window
        // is clicked or another dialog closes over it.
        dialog->toFront (true);
        EXPECT_TRUE (aControlHasThem()) << "brought forward: " << describeFocus();

        delete dialog;
    }
}

TEST_F (KeyboardFocus, TheListsOfTheDialogsShowTheFocus)
{
    for (const auto& kind : dialogKinds())
    {
        SCOPED_TRACE (kind.what);
        auto* dialog = openDialog (kind, *main);
        ASSERT_NE (dialog, nullptr);
        auto& content = *dialog->getContentComponent();
        auto* list = kind.list (content);
        ASSERT_NE (list, nullptr);

        // The list as the dialog shows it, with what the dialog draws over it.
        const auto listArea = content.getLocalArea (list, list->getLocalBounds());

        ASSERT_TRUE (giveWindowTheFocus (*dialog));
        list->grabKeyboardFocus();
        ASSERT_EQ (focused(), list);
        const auto focusedList = ringPixels (content, listArea);

        pressKey (*dialog, juce::KeyPress (juce::KeyPress::tabKey));
        ASSERT_NE (focused(), list);
        const auto otherControl = ringPixels (content, listArea);

        // A ring two pixels wide along the list's edge, while the list has the keys.
        const auto area = list->getLocalBounds();
        EXPECT_GE (focusedList - otherControl, 2 * (area.getWidth() + area.getHeight()));

        delete dialog;
    }
}

TEST_F (KeyboardFocus, TheKeysGoBackToTheControlThatOpenedADialogAsItCloses)
{
    struct Case
    {
        const char* what;
        std::function<void (MainComponent&)> open;
    };

    const std::vector<Case> cases {
        { "a name prompt", [] (MainComponent& m) { m.askName ("Name", "Talk", [] (const juce::String&) {}); } },
        { "a message", [] (MainComponent& m) { m.showPresetMessage (juce::MessageBoxIconType::InfoIcon, "Text"); } },
        { "the scan folders", [] (MainComponent& m) { m.showScanSettings(); } },
        { "the plug-in picker", [] (MainComponent& m) { dialogKinds()[0].open (m); } },
    };

    // Answered, the dialog goes with the keys; closed by its close button or Escape, it hides
    // first, which gives them away to nobody.
    const std::pair<const char*, std::function<void (juce::Component&)>> ways[] {
        { "answered", [] (juce::Component& dialog) { dialog.exitModalState (0); } },
        { "closed", [] (juce::Component& dialog) { dialog.setVisible (false); } },
    };

    // On a display without a window manager, which gives the keys to no window when one goes.
    for (const auto& c : cases)
    {
        for (const auto& [way, close] : ways)
        {
            SCOPED_TRACE (c.what + juce::String (", ") + way);
            ASSERT_TRUE (giveWindowTheFocus (*main));
            main->bufferSizeBox.grabKeyboardFocus();
            ASSERT_EQ (focused(), &main->bufferSizeBox);

            c.open (*main);
            auto* dialog = juce::ModalComponentManager::getInstance()->getModalComponent (0);
            ASSERT_NE (dialog, nullptr);
            ASSERT_TRUE (giveWindowTheFocus (*dialog));

            close (*dialog);
            EXPECT_TRUE (pumpUntil (5000, [this] { return focused() == &main->bufferSizeBox && main->getPeer()->isFocused(); }))
                << "the focus is on " << describeFocus();

            // Tab goes on from there.
            pressKey (*main, juce::KeyPress (juce::KeyPress::tabKey));
            EXPECT_NE (focused(), &main->bufferSizeBox);
            EXPECT_TRUE (focused() != nullptr && main->isParentOf (focused())) << describeFocus();
            ASSERT_TRUE (testing_support::pumpPostedMessages());
        }
    }
}

TEST_F (KeyboardFocus, TheHealthChipShowsTheFocusAndReturnOrSpaceOpensTheDetails)
{
    ASSERT_TRUE (giveWindowTheFocus (*main));
    auto& chip = main->healthChip;
    const auto before = ringPixels (chip, chip.getLocalBounds());
    chip.grabKeyboardFocus();
    ASSERT_EQ (focused(), &chip);
    EXPECT_GE (ringPixels (chip, chip.getLocalBounds()) - before, 2 * (chip.getWidth() + chip.getHeight()) - 4 * chip.getHeight())
        << "a ring along the pill, less its round ends";

    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
    {
        SCOPED_TRACE (key);
        chip.grabKeyboardFocus();
        ASSERT_TRUE (pressKey (*main, juce::KeyPress (key)));
        const auto panelOpen = [this]
        {
            for (auto* child : main->getChildren())
                if (dynamic_cast<juce::CallOutBox*> (child) != nullptr)
                    return true;

            return false;
        };

        EXPECT_TRUE (pumpUntil (5000, panelOpen)) << "the details open";
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        EXPECT_TRUE (pumpUntil (5000, [&] { return ! panelOpen(); }));
    }
}

TEST_F (KeyboardFocus, TheFileChoosersTakeTheKeysShowTheRingAndGiveThemBackAsTheyClose)
{
    struct Case
    {
        const char* what;
        std::function<void (MainComponent&)> open;
        bool saves;   // the name box has the keys first, else the list of files
    };

    main->loadFromSettings (nullptr);   // a first start's preset, to export
    ASSERT_FALSE (main->presets.isEmpty());

    const std::vector<Case> cases {
        { "an effect's file", [] (MainComponent& m) { m.choosePlugin(); }, false },
        { "a preset's export", [] (MainComponent& m) { m.exportPreset (0); }, true },
        { "a preset's import", [] (MainComponent& m) { m.importPreset(); }, false },
    };

    // On a display without a window manager, which gives the keys to no window by itself.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (giveWindowTheFocus (*main));
        main->bufferSizeBox.grabKeyboardFocus();
        ASSERT_EQ (focused(), &main->bufferSizeBox);

        c.open (*main);
        auto* box = openFileChooserBox();
        ASSERT_NE (box, nullptr);
        auto* browser = findChild<juce::FileBrowserComponent> (*box);
        ASSERT_NE (browser, nullptr);
        auto* list = dynamic_cast<juce::Component*> (browser->getDisplayComponent());
        auto* nameBox = findChild<juce::TextEditor> (*browser);
        ASSERT_TRUE (list != nullptr && nameBox != nullptr);
        auto* first = c.saves ? static_cast<juce::Component*> (nameBox) : list;

        // It takes them as it is shown, without a click.
        EXPECT_TRUE (pumpUntil (5000, [&] { return focused() == first && box->getPeer()->isFocused(); }))
            << "as it opens: " << describeFocus();

        // The list shows the ring while it has them.
        const auto listArea = browser->getLocalArea (list, list->getLocalBounds());
        list->grabKeyboardFocus();
        ASSERT_EQ (focused(), list);
        const auto focusedList = ringPixels (*browser, listArea);

        // Tab moves them on within the chooser.
        pressKey (*box, juce::KeyPress (juce::KeyPress::tabKey));
        EXPECT_NE (focused(), list);
        EXPECT_TRUE (focused() != nullptr && box->isParentOf (focused())) << "after Tab: " << describeFocus();
        EXPECT_GE (focusedList - ringPixels (*browser, listArea), 2 * (list->getWidth() + list->getHeight()));

        // Brought forward, as over the window it blocks when that is clicked, a control has them.
        box->toFront (true);
        EXPECT_TRUE (pumpUntil (5000, [&] { return focused() != nullptr && box->isParentOf (focused()); }))
            << "brought forward: " << describeFocus();

        // A control that goes while it has them (the folder box's editor) leaves them with
        // nobody; the chooser hands them on.
        juce::Component::unfocusAllComponents();
        EXPECT_TRUE (pumpUntil (5000, [&] { return focused() != nullptr && box->isParentOf (focused()); }))
            << "after a control went: " << describeFocus();

        // Escape from the control it gave them to first cancels, and they go back to the opener.
        first->grabKeyboardFocus();
        ASSERT_EQ (focused(), first);
        pressKey (*box, juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (pumpUntil (5000, [] { return openFileChooserBox() == nullptr; })) << "Escape cancels";
        EXPECT_TRUE (pumpUntil (5000, [this] { return focused() == &main->bufferSizeBox && main->getPeer()->isFocused(); }))
            << "the focus is on " << describeFocus();
        ASSERT_TRUE (testing_support::pumpPostedMessages());
    }
}
