#pragma once

#include <juce_core/juce_core.h>

/** Starting the program when the user logs in.

    An entry has a name and the program's arguments (the program itself first). On Windows
    the entry is a value of that name under the per-user Run key of the registry, holding the
    command line in the Windows form (`"C:\...\Orlenza.exe" --autostart`); on the freedesktop
    systems it is the file "<name>.desktop" in the user's autostart folder, whose Exec line
    carries the arguments in the desktop-entry quoting. The arguments go to and come from the
    entry as a list, so no character of a path is lost to quoting.

    A desktop may switch an entry off without removing it ("Hidden=true",
    "X-GNOME-Autostart-enabled=false"); such an entry exists but is not enabled.
*/
struct PlatformAutostart
{
    static bool exists (const juce::String& name);

    /** Whether the entry exists and is not switched off. */
    static bool isEnabled (const juce::String& name);

    /** The entry's arguments; empty when there is none or it cannot be read. */
    static juce::StringArray read (const juce::String& name);

    /** Whether the entry starts exactly these arguments. */
    static bool pointsAt (const juce::String& name, const juce::StringArray& arguments);

    /** Creates the entry, or changes an existing one, to start arguments, switched on. */
    static bool write (const juce::String& name, const juce::StringArray& arguments);

    /** Changes an existing entry's arguments and nothing else: an entry the desktop switched
        off stays off, and whatever else the desktop keeps in it stays.
    */
    static bool repoint (const juce::String& name, const juce::StringArray& arguments);

    static bool remove (const juce::String& name);

    //==============================================================================
    /** Splits a command line of the Windows form: blanks separate arguments, and a double
        quote opens or closes a run in which blanks belong to the argument.
    */
    static juce::StringArray splitCommandLine (const juce::String& commandLine);

    /** The reverse: the program is always quoted, arguments only when they hold a blank. */
    static juce::String joinCommandLine (const juce::StringArray& arguments);

    /** The value of an Exec key for these arguments: each argument quoted where the
        desktop-entry rules reserve one of its characters, "%" doubled, and the whole escaped
        as a desktop-entry string.
    */
    static juce::String toExecValue (const juce::StringArray& arguments);

    /** Parses an Exec value back into its arguments. */
    static juce::StringArray fromExecValue (const juce::String& execValue);

    /** The desktop-entry file of a name (freedesktop systems). */
    static juce::File entryFile (const juce::String& name);
};
