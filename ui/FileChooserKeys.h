#pragma once

#include "look/FocusReturn.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Launches a file chooser and, where it is the framework's own dialog box rather than the
    system's, makes it work with the keys as the program's other dialogs do.

    Left to itself the box takes the keys before its window is on screen, which the window
    system refuses, and once it has them it keeps them itself, where Tab and typing do nothing.
    So as soon as it is shown it hands them to the file name box (saving) or to the list of
    files (opening), and to one of its controls whenever the window gets them again; Escape
    cancels from any of them; the list shows the focus ring; and as the box goes, the control
    that opened it gets the keys back. The system's own dialog is left as it is.
*/
class FileChooserKeys : private juce::ComponentListener,
                        private juce::FocusChangeListener,
                        private juce::KeyListener
{
public:
    /** Launches the chooser as FileChooser::launchAsync does, and returns at once. */
    static void launch (juce::FileChooser& chooser, int flags, std::function<void (const juce::FileChooser&)> callback);

    ~FileChooserKeys() override;

private:
    FileChooserKeys (juce::FileChooserDialogBox& box, juce::Component* opener);

    /** Draws the focus ring over the box's list of files, which has none of its own. */
    struct ListRing : public juce::Component
    {
        ListRing();
        void paint (juce::Graphics&) override;

        juce::Component::SafePointer<juce::Component> list;
    };

    static juce::FileChooserDialogBox* waitingBox();
    static juce::FileBrowserComponent* browserIn (juce::Component&);
    static juce::Component* fileListIn (juce::FileBrowserComponent&);
    static juce::TextEditor* fileNameBoxIn (juce::FileBrowserComponent&);

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;
    void globalFocusChanged (juce::Component*) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    juce::FileChooserDialogBox& box;
    juce::Component::SafePointer<juce::Component> nameBox;
    FocusReturn focusReturn;
    ListRing ring;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileChooserKeys)
};
