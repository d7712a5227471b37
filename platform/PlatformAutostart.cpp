#include "platform/PlatformAutostart.h"
#include "platform/PlatformFolders.h"

#if JUCE_WINDOWS
namespace
{
juce::String runKeyPath (const juce::String& name)
{
    return "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\" + name;
}
}

bool PlatformAutostart::exists (const juce::String& name)
{
    return juce::WindowsRegistry::valueExists (runKeyPath (name));
}

juce::String PlatformAutostart::read (const juce::String& name)
{
    return juce::WindowsRegistry::getValue (runKeyPath (name));
}

bool PlatformAutostart::write (const juce::String& name, const juce::String& commandLine)
{
    return juce::WindowsRegistry::setValue (runKeyPath (name), commandLine);
}

bool PlatformAutostart::remove (const juce::String& name)
{
    return juce::WindowsRegistry::deleteValue (runKeyPath (name));
}
#else
namespace
{
constexpr auto execKey = "Exec=";

juce::String execLineOf (const juce::File& entry)
{
    juce::StringArray lines;
    entry.readLines (lines);
    bool inMainGroup = false;

    for (const auto& line : lines)
    {
        if (line.startsWithChar ('['))
            inMainGroup = (line.trim() == "[Desktop Entry]");
        else if (inMainGroup && line.startsWith (execKey))
            return line.substring (juce::String (execKey).length());
    }

    return {};
}
}

bool PlatformAutostart::exists (const juce::String& name)
{
    return entryFile (name).existsAsFile();
}

juce::String PlatformAutostart::read (const juce::String& name)
{
    const auto entry = entryFile (name);

    if (! entry.existsAsFile())
        return {};

    return joinCommandLine (fromExecValue (execLineOf (entry)));
}

bool PlatformAutostart::write (const juce::String& name, const juce::String& commandLine)
{
    const auto entry = entryFile (name);

    if (! entry.getParentDirectory().createDirectory())
        return false;

    juce::String text;
    text << "[Desktop Entry]\n"
         << "Type=Application\n"
         << "Name=" << name << "\n"
         << execKey << toExecValue (splitCommandLine (commandLine)) << "\n"
         << "Terminal=false\n"
         << "X-GNOME-Autostart-enabled=true\n";

    // Written through a temporary file that is then renamed over the entry, so a session
    // that starts while the entry is half written never sees a broken one.
    return entry.replaceWithText (text, false, false, "\n");
}

bool PlatformAutostart::remove (const juce::String& name)
{
    return entryFile (name).deleteFile();
}
#endif

juce::File PlatformAutostart::entryFile (const juce::String& name)
{
    const auto folder = PlatformFolders::userAutostart();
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
    bool quoted = false, inArgument = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (backslashEscapes && quoted && c == '\\' && ! (p + 1).isEmpty())
        {
            ++p;
            current += juce::String::charToString (*p);
        }
        else if (c == '"')
        {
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

    if (inArgument)
        arguments.add (current);

    return arguments;
}
}

juce::StringArray PlatformAutostart::splitCommandLine (const juce::String& commandLine)
{
    return splitArguments (commandLine, false, " \t");
}

juce::String PlatformAutostart::joinCommandLine (const juce::StringArray& arguments)
{
    juce::StringArray parts;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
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
        auto text = argument.replace ("%", "%%");

        if (text.isEmpty() || text.containsAnyOf (reserved))
        {
            juce::String escaped;

            for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const auto c = *p;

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
            const auto next = *(p + 1);

            switch (next)
            {
                case 's':  c = ' ';  ++p; break;
                case 'n':  c = '\n'; ++p; break;
                case 't':  c = '\t'; ++p; break;
                case 'r':  c = '\r'; ++p; break;
                case '\\': c = '\\'; ++p; break;
                default: break;
            }
        }

        unescaped += juce::String::charToString (c);
    }

    auto arguments = splitArguments (unescaped, true, " \t\n");

    for (auto& argument : arguments)
        argument = argument.replace ("%%", "%");

    return arguments;
}
