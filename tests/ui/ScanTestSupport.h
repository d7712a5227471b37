#pragma once

#include "support/TestSupport.h"
#include "ui/ScanComponent.h"

#include <gtest/gtest.h>

namespace ui_testing
{
/** Lets a test open windows: without it the framework installs no X error handlers. It
    must come before anything that reaches the display, so a fixture puts it first among its bases.
*/
struct AllowWindows
{
    AllowWindows()
    {
        // An application factory, even one that makes nothing, is what the framework looks for.
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    }
};

/** The top-level windows of a kind on the desktop, oldest first. */
template <typename Kind>
juce::Array<Kind*> onDesktop()
{
    juce::Array<Kind*> found;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<Kind*> (desktop.getComponent (i)))
            found.add (window);

    return found;
}

inline juce::Array<juce::DialogWindow*> openDialogs() { return onDesktop<juce::DialogWindow>(); }

/** The framework's own file chooser box, where one is open. */
inline juce::FileChooserDialogBox* openFileChooserBox() { return onDesktop<juce::FileChooserDialogBox>().getFirst(); }

/** The first component of a kind within a parent, depth first, that the test wants. */
template <typename Kind>
Kind* findChild (juce::Component& parent, const std::function<bool (Kind&)>& wanted = [] (Kind&) { return true; })
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Kind*> (child); found != nullptr && wanted (*found))
            return found;

        if (auto* deeper = findChild<Kind> (*child, wanted))
            return deeper;
    }

    return nullptr;
}

/** Chooses a file or bundle by its name in an open file chooser box, as a user types it and
    presses the box's button. False when no box is open.
*/
inline bool chooseInOpenFileChooser (const juce::String& fileName)
{
    auto* box = openFileChooserBox();
    auto* browser = box != nullptr ? findChild<juce::FileBrowserComponent> (*box) : nullptr;

    if (browser == nullptr)
        return false;

    browser->setFileName (fileName);
    const auto verb = browser->getActionVerb();
    auto* open = findChild<juce::TextButton> (*box, [&] (juce::TextButton& b) { return b.getButtonText() == verb; });

    if (open == nullptr)
        return false;

    open->triggerClick();
    return true;
}
inline juce::Array<juce::AlertWindow*> openAlerts() { return onDesktop<juce::AlertWindow>(); }

/** A message box's text (the framework keeps it as the box's description, after its title). */
inline juce::String alertMessage (const juce::AlertWindow& alert)
{
    return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
}

/** The content of the one open dialog of a kind, or null. */
template <typename Content>
Content* openContent()
{
    for (auto* dialog : openDialogs())
        if (auto* content = dynamic_cast<Content*> (dialog->getContentComponent()))
            return content;

    return nullptr;
}

using testing_support::pumpUntil;

/** A folder of plug-ins made for one test, in the test's home. */
struct PluginFolder
{
    explicit PluginFolder (const juce::String& name)
        : folder (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name))
    {
        folder.deleteRecursively();
        folder.createDirectory();
    }

    /** Copies a bundle in; returns the copy. */
    juce::File copy (const juce::File& bundle) const
    {
        const auto target = folder.getChildFile (bundle.getFileName());
        EXPECT_TRUE (bundle.copyDirectoryTo (target)) << bundle.getFullPathName();
        return target;
    }

    juce::File emptyBundle (const juce::String& name) const
    {
        const auto target = folder.getChildFile (name + ".vst3");
        target.createDirectory();
        return target;
    }

    juce::File textFile (const juce::String& name) const
    {
        const auto target = folder.getChildFile (name + ".vst3");
        target.replaceWithText ("not a plug-in");
        return target;
    }

    juce::File folder;
};

/** The result of one scan. */
struct ScanResult
{
    bool done = false;
    int found = -1;
    juce::StringArray failed;
};

/** Makes a scan component whose onDone fills result. */
inline std::unique_ptr<ScanComponent> makeScan (AudioEngine& engine, ScanResult& result)
{
    return std::make_unique<ScanComponent> (engine, [&result] (int found, juce::StringArray failed)
    {
        result = { true, found, failed };
    });
}

/** Steps a scan component to its end, tick by tick, and delivers its report. */
inline void runScan (ScanComponent& scan, ScanResult& result)
{
    for (int i = 0; i < 10000 && ! result.done; ++i)
    {
        const auto wasRunning = scan.scanner != nullptr;
        scan.timerCallback();

        if (! wasRunning || scan.scanner == nullptr)
            pumpUntil (2000, [&result] { return result.done; });
    }

    ASSERT_TRUE (result.done) << "the scan never reported";
}

/** Scans folder with a component of its own and returns the report. */
inline ScanResult scanFolder (AudioEngine& engine, const juce::File& folder)
{
    engine.scanPath = juce::FileSearchPath (folder.getFullPathName());
    ScanResult result;
    auto scan = makeScan (engine, result);
    runScan (*scan, result);
    return result;
}

inline juce::StringArray lines (const juce::File& file)
{
    juce::StringArray result;
    file.readLines (result);
    result.removeEmptyStrings();
    return result;
}
}
