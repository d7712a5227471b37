#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** What the program keeps of an element it has read from outside: only the attributes and
    children it reads, built anew, so that nothing a file brings along (text, foreign
    elements, unknown attributes) is ever written again.
*/
struct KeptXml
{
    /** A preset: "name" when it has one, both gains limited to the range the program applies,
        and its "SLOT" children as chainSlots keeps them. The tag is spelt "PRESET".
    */
    static std::unique_ptr<juce::XmlElement> preset (const juce::XmlElement& read);

    /** An element named tag holding the "SLOT" children of read, each with its "bypass" as 0
        or 1, its "state" text as read and its "PLUGIN" description as plugin() keeps it.
    */
    static std::unique_ptr<juce::XmlElement> chain (const juce::XmlElement& read, const juce::String& tag);

    /** A plug-in description, through the framework's own reading and writing of it. */
    static std::unique_ptr<juce::XmlElement> plugin (const juce::XmlElement& read);

    /** The known-plug-in list: its descriptions and the files it was told to leave out, with
        the stamps of the files that crashed a scan.
    */
    static std::unique_ptr<juce::XmlElement> knownPlugins (const juce::XmlElement& read);

    /** The device manager's state: the attributes and "MIDIINPUT" children it reads. */
    static std::unique_ptr<juce::XmlElement> deviceSetup (const juce::XmlElement& read);

    /** The bytes of text in an element's attributes, its children's included: the measure of
        a kept preset against the size bound of preset files.
    */
    static juce::int64 textBytes (const juce::XmlElement& element);

private:
    static void appendSlots (const juce::XmlElement& read, juce::XmlElement& kept);
};
