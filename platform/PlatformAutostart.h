#pragma once

#include <juce_core/juce_core.h>

/** Starting the program when the user logs in.

    An entry has a name and a command line in the Windows form: the quoted program path
    followed by its arguments (`"C:\...\Orlenza.exe" --autostart`). On Windows the entry is a
    value of that name under the per-user Run key of the registry; on the freedesktop systems
    it is the file "<name>.desktop" in the user's autostart folder, whose Exec line carries the
    same command line in the desktop-entry quoting, and reading it gives the Windows form back.
*/
struct PlatformAutostart
{
    static bool exists (const juce::String& name);

    /** The entry's command line; empty when there is none or it cannot be read. */
    static juce::String read (const juce::String& name);

    static bool write (const juce::String& name, const juce::String& commandLine);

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
