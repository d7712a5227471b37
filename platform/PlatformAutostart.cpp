/*
 * Keeps one login entry per name, with the implementation chosen at compile time. On Windows each
 * call reads or writes one value under the Run key, turning the argument list into a single
 * command line with joinCommandLine and back with splitCommandLine. Elsewhere the entry is a
 * desktop file: the queries read its lines and look up keys in the main group, and write and
 * repoint both go through update, which rewrites only the lines it must. The quoting helpers after
 * the divider are shared and work in pairs: toExecValue with fromExecValue, joinCommandLine with
 * splitCommandLine.
 */
#include "platform/PlatformAutostart.h"
#include "platform/PlatformFolders.h"

#if JUCE_WINDOWS
namespace
{
// The full path that the WindowsRegistry calls take, with the root key written as the path's first
// part.
juce::String runKeyPath (const juce::String& name)
{
    return "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\" + name;
}
}

bool PlatformAutostart::exists (const juce::String& name)
{
    return juce::WindowsRegistry::valueExists (runKeyPath (name));
}

bool PlatformAutostart::isEnabled (const juce::String& name)
{
    // The Run value carries no switched-off state, so an existing value counts as enabled.
    return exists (name);
}

juce::StringArray PlatformAutostart::read (const juce::String& name)
{
    // A missing value reads as empty text, which splits into no arguments.
    return splitCommandLine (juce::WindowsRegistry::getValue (runKeyPath (name)));
}

// So a value that holds the same arguments with different quoting does not count as pointing at
// them.
bool PlatformAutostart::pointsAt (const juce::String& name, const juce::StringArray& arguments)
{
    // The value's text itself, letter for letter.
    return juce::WindowsRegistry::getValue (runKeyPath (name)) == joinCommandLine (arguments);
}

bool PlatformAutostart::write (const juce::String& name, const juce::StringArray& arguments)
{
    return juce::WindowsRegistry::setValue (runKeyPath (name), joinCommandLine (arguments));
}

bool PlatformAutostart::repoint (const juce::String& name, const juce::StringArray& arguments)
{
    // The Run value holds only the command line, so repointing is the same as writing. Unlike the
    // freedesktop repoint, it also creates a value that is missing.
    return write (name, arguments);
}

bool PlatformAutostart::remove (const juce::String& name)
{
    return juce::WindowsRegistry::deleteValue (runKeyPath (name));
}
#else
namespace
{
constexpr auto mainGroup = "[Desktop Entry]";

/** The key of a "key=value" line (blanks around the "=" allowed); empty for other lines. */
juce::String keyOf (const juce::String& line)
{
    // For example, "Exec = foo" gives "Exec", and the comment "#Exec=x" gives an empty key.
    return line.containsChar ('=') && ! line.startsWithChar ('#')
         ? line.upToFirstOccurrenceOf ("=", false, false).trim() : juce::String();
}

juce::String valueOf (const juce::String& line)
{
    // Only leading blanks are removed, so "Exec = a b " gives "a b " with its trailing blank kept.
    return line.fromFirstOccurrenceOf ("=", false, false).trimStart();
}

/** The value of a key in the main group; empty when it is not there. */
juce::String mainGroupValue (const juce::StringArray& lines, const juce::String& key)
{
    // Lines before any group header belong to no group, so keys there are never found.
    bool inMainGroup = false;

    for (const auto& line : lines)
    {
        // Every header line decides the state again, so a key counts only while the nearest header
        // above it is the main group. The first match is returned.
        if (line.startsWithChar ('['))
            inMainGroup = (line.trim() == mainGroup);
        else if (inMainGroup && keyOf (line) == key)
            return valueOf (line);
    }

    return {};
}

juce::StringArray linesOf (const juce::File& entry)
{
    juce::StringArray lines;
    // A file that cannot be read gives no lines, which every caller treats as an entry without
    // keys.
    entry.readLines (lines);
    return lines;
}

bool isTrue (const juce::String& value)
{
    // Only "true" or "1" counts as true, so "True" or "yes" reads as false.
    return value.trim() == "true" || value.trim() == "1";
}

/** Writes the entry: an existing file keeps every line but the Exec line (and, when
    switchOn, the keys by which the desktop switched it off).
*/
bool update (const juce::String& name, const juce::File& entry, const juce::StringArray& arguments, bool switchOn)
{
    const auto exec = "Exec=" + PlatformAutostart::toExecValue (arguments);
    auto lines = entry.existsAsFile() ? linesOf (entry) : juce::StringArray();

    // Trailing blank lines are dropped so that a rewritten file ends with exactly one newline and
    // does not grow on each write.
    while (! lines.isEmpty() && lines[lines.size() - 1].trim().isEmpty())
        lines.remove (lines.size() - 1);

    // indexOf needs the header line to match exactly, with no trimming.
    int groupStart = lines.indexOf (mainGroup);

    if (groupStart < 0)
    {
        // With no main group, a complete new group goes first and the old lines follow it
        // unchanged.
        juce::StringArray fresh { mainGroup, "Type=Application", "Name=" + name, exec, "Terminal=false",
                                  "X-GNOME-Autostart-enabled=true" };
        fresh.addArray (lines);
        lines = fresh;
    }
    else
    {
        bool execWritten = false;

        // Visits only the main group's lines, up to the next header. i advances only when no line
        // was removed at it.
        for (int i = groupStart + 1; i < lines.size() && ! lines[i].startsWithChar ('[');)
        {
            const auto key = keyOf (lines[i]);

            if (key == "Exec")
            {
                // Any Exec line after the first is removed, so the group keeps exactly one.
                if (execWritten)
                {
                    lines.remove (i);
                    continue;
                }

                lines.set (i, exec);
                execWritten = true;
            }
            else if (switchOn && key == "Hidden")
            {
                lines.remove (i);
                continue;
            }
            else if (switchOn && key == "X-GNOME-Autostart-enabled")
            {
                lines.set (i, "X-GNOME-Autostart-enabled=true");
            }

            ++i;
        }

        // A group without an Exec line gets one right after its header.
        if (! execWritten)
            lines.insert (groupStart + 1, exec);
    }

    // Creates the autostart folder when it is missing, and the write fails when the folder cannot
    // be made.
    if (! entry.getParentDirectory().createDirectory())
        return false;

    // Written through a temporary file that is then renamed over the entry, so a session
    // that starts while the entry is half written never sees a broken one.
    return entry.replaceWithText (lines.joinIntoString ("\n") + "\n", false, false, "\n");
}
}

bool PlatformAutostart::exists (const juce::String& name)
{
    return entryFile (name).existsAsFile();
}

bool PlatformAutostart::isEnabled (const juce::String& name)
{
    const auto entry = entryFile (name);

    if (! entry.existsAsFile())
        return false;

    const auto lines = linesOf (entry);
    const auto enabled = mainGroupValue (lines, "X-GNOME-Autostart-enabled");
    // Hidden=true overrides everything. A missing X-GNOME key counts as on, so an entry with only
    // "Hidden=false" is enabled, while "X-GNOME-Autostart-enabled=false" switches it off.
    return ! isTrue (mainGroupValue (lines, "Hidden")) && (enabled.isEmpty() || isTrue (enabled));
}

juce::StringArray PlatformAutostart::read (const juce::String& name)
{
    const auto entry = entryFile (name);

    if (! entry.existsAsFile())
        return {};

    // An entry without an Exec line parses to no arguments.
    return fromExecValue (mainGroupValue (linesOf (entry), "Exec"));
}

bool PlatformAutostart::pointsAt (const juce::String& name, const juce::StringArray& arguments)
{
    // Compared after parsing, so an entry edited by hand that quotes the same arguments
    // differently still points at them.
    return exists (name) && read (name) == arguments;
}

bool PlatformAutostart::write (const juce::String& name, const juce::StringArray& arguments)
{
    // switchOn is true, so update also removes Hidden and sets the GNOME key to true.
    return update (name, entryFile (name), arguments, true);
}

bool PlatformAutostart::repoint (const juce::String& name, const juce::StringArray& arguments)
{
    // Fails for a missing entry instead of creating one. switchOn is false, so the desktop's
    // switch-off keys stay as they are.
    return exists (name) && update (name, entryFile (name), arguments, false);
}

bool PlatformAutostart::remove (const juce::String& name)
{
    return entryFile (name).deleteFile();
}
#endif

juce::File PlatformAutostart::entryFile (const juce::String& name)
{
    const auto folder = PlatformFolders::userAutostart();
    // On Windows userAutostart is empty, so the result is an empty File there. Elsewhere the name
    // "App" gives "App.desktop" in the autostart folder.
    return folder == juce::File() ? juce::File() : folder.getChildFile (name + ".desktop");
}

//==============================================================================
namespace
{
/** Splits text at unquoted blanks; a double quote opens or closes a quoted run, inside
    which a backslash takes the next character as it is when backslashEscapes is set.
*/
juce::StringArray splitArguments (const juce::String& text, bool backslashEscapes, const juce::String& blanks)
{
    juce::StringArray arguments;
    juce::String current;
    // inArgument lets a quoted empty run "" count as an argument, while runs of blanks add none.
    bool quoted = false, inArgument = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        // Escapes apply only inside quotes, and never to a final backslash, which is kept as text.
        if (backslashEscapes && quoted && c == '\\' && ! (p + 1).isEmpty())
        {
            ++p;
            current += juce::String::charToString (*p);
        }
        else if (c == '"')
        {
            // The quote marks themselves are not kept: the input a"b c" gives the single argument
            // "ab c".
            quoted = ! quoted;
            inArgument = true;
        }
        else if (! quoted && blanks.containsChar (c))
        {
            if (inArgument)
                arguments.add (current);

            current.clear();
            inArgument = false;
        }
        else
        {
            current += juce::String::charToString (c);
            inArgument = true;
        }
    }

    // Adds the last argument, which no blank has ended.
    if (inArgument)
        arguments.add (current);

    return arguments;
}
}

juce::StringArray PlatformAutostart::splitCommandLine (const juce::String& commandLine)
{
    // The Windows form has no backslash escapes, so the backslashes in a path are kept as they
    // are.
    return splitArguments (commandLine, false, " \t");
}

juce::String PlatformAutostart::joinCommandLine (const juce::StringArray& arguments)
{
    juce::StringArray parts;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // The program is always quoted, and so is an empty argument so that it survives: {"/a
        // b/app", "--x", ""} gives "/a b/app" --x "".
        const bool needsQuotes = i == 0 || argument.isEmpty() || argument.containsAnyOf (" \t");
        parts.add (needsQuotes ? "\"" + argument + "\"" : argument);
    }

    return parts.joinIntoString (" ");
}

juce::String PlatformAutostart::toExecValue (const juce::StringArray& arguments)
{
    // The characters the desktop-entry format reserves in an Exec argument.
    const juce::String reserved (" \t\n\"'\\><~|&;$*?#()`");

    juce::StringArray quotedArguments;

    for (const auto& argument : arguments)
    {
        // "%" is doubled so that no argument can form a field code that the desktop would expand.
        auto text = argument.replace ("%", "%%");

        // An empty argument is quoted too, so it still counts as an argument when read back.
        if (text.isEmpty() || text.containsAnyOf (reserved))
        {
            juce::String escaped;

            for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const auto c = *p;

                // Inside double quotes these four characters take a backslash. For example, "a b$"
                // becomes "a b\$" here, and then "a b\\$" after the whole value is escaped.
                if (c == '"' || c == '`' || c == '$' || c == '\\')
                    escaped += "\\";

                escaped += juce::String::charToString (c);
            }

            text = "\"" + escaped + "\"";
        }

        quotedArguments.add (text);
    }

    // Then the whole value is escaped once more, as every desktop-entry string is.
    return quotedArguments.joinIntoString (" ")
               .replace ("\\", "\\\\")
               .replace ("\n", "\\n")
               .replace ("\t", "\\t")
               .replace ("\r", "\\r");
}

juce::StringArray PlatformAutostart::fromExecValue (const juce::String& execValue)
{
    juce::String unescaped;

    for (auto p = execValue.getCharPointer(); ! p.isEmpty(); ++p)
    {
        auto c = *p;

        if (c == '\\')
        {
            // At the end of the text this reads the terminator, which matches no case, so a final
            // backslash is kept.
            const auto next = *(p + 1);

            switch (next)
            {
                // \s is read as a space, although toExecValue never writes it.
                case 's':  c = ' ';  ++p; break;
                case 'n':  c = '\n'; ++p; break;
                case 't':  c = '\t'; ++p; break;
                case 'r':  c = '\r'; ++p; break;
                case '\\': c = '\\'; ++p; break;
                // Any other escape keeps its backslash for splitArguments to handle inside quotes.
                default: break;
            }
        }

        unescaped += juce::String::charToString (c);
    }

    // Reverses toExecValue's quoting: "a b\$" splits into the single argument "a b$".
    auto arguments = splitArguments (unescaped, true, " \t\n");

    // Undoing "%%" after the split keeps it apart from the quote and backslash handling.
    for (auto& argument : arguments)
        argument = argument.replace ("%%", "%");

    return arguments;
}
