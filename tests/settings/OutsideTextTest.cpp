// Text from outside through its one checked path: what is refused before any parsing, and the
// inputs that once found a fault in a reader (fuzz/regressions), read through the real readers.

#include "engine/AudioEngine.h"
#include "settings/AppSettings.h"
#include "settings/OutsideText.h"
#include "settings/SettingsFile.h"
#include "support/ReaderRegressions.h"

#include <gtest/gtest.h>

namespace
{
constexpr std::chrono::seconds readLimit { 5 };

OutsideText::Read parse (const std::string& bytes)
{
    return OutsideText::parse (bytes.data(), bytes.size(), OutsideText::maxPresetBytes);
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}
}

TEST (OutsideText, OnlyStrictUtf8IsText)
{
    struct Case { const char* what; std::string bytes; bool text; };
    const std::vector<Case> cases {
        { "ASCII", "abc", true },
        { "two, three and four bytes", "\xc3\xa9\xe3\x81\x82\xf0\x9f\x8e\xa4", true },
        { "the last character", "\xf4\x8f\xbf\xbf", true },
        { "a NUL", std::string ("a\0b", 3), false },
        { "a lead byte at the end", "ab\xe3", false },
        { "a lead byte before ASCII", "\xe3" "ab", false },
        { "a continuation byte alone", "\x80", false },
        { "over-long '/' in two bytes", "\xc0\xaf", false },
        { "over-long in three bytes", "\xe0\x80\xaf", false },
        { "over-long in four bytes", "\xf0\x80\x80\xaf", false },
        { "a surrogate", "\xed\xa0\x80", false },
        { "beyond U+10FFFF", "\xf4\x90\x80\x80", false },
        { "a five-byte lead", "\xf8\x88\x80\x80\x80", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (OutsideText::isStrictUtf8 (c.bytes.data(), c.bytes.size()), c.text) << c.what;
}

TEST (OutsideText, OnlyOneWholePlainElementIsParsed)
{
    struct Case { const char* what; std::string text; bool parsed; };
    const std::vector<Case> cases {
        { "the program's own form", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PRESET name=\"&#12354;&amp;\" inputGain=\"1.0\">\r\n"
                                    "  <SLOT bypass=\"0\" state=\"0.\"/>\r\n</PRESET>\r\n", true },
        { "a byte-order mark, comments, instructions around it", "\xef\xbb\xbf<!-- a --><?x y?><R a='1'><!-- b --><![CDATA[<c>]]></R><?z?>\n", true },
        { "the largest reference", "<R a=\"&#x10ffff;&#1114111;\"/>", true },
        { "an instruction inside an element", "<R><??>b</R>", false },
        { "a document type", "<!DOCTYPE R [<!ENTITY e \"x\">]><R a=\"&e;\"/>", false },
        { "an unknown entity", "<R a=\"&e;\"/>", false },
        { "a reference cut off", "<R>&#x", false },
        { "a reference to NUL", "<R>&#0;</R>", false },
        { "a reference to a surrogate", "<R>&#xd800;</R>", false },
        { "a reference beyond U+10FFFF", "<R>&#x110000;</R>", false },
        { "a reference without digits", "<R>&#;</R>", false },
        { "a reference with too many digits", "<R>&#00000065;</R>", false },
        { "an end tag of another name", "<R><S></R></S>", false },
        { "an element left open", "<R><S/>", false },
        { "a comment left open", "<R/><!-- a", false },
        { "a second root", "<R/><S/>", false },
        { "text after the root", "<R/>x", false },
        { "no element", "<!-- only -->", false },
        { "'<' in an attribute", "<R a=\"<\"/>", false },
        { "an attribute without quotes", "<R a=1/>", false },
        { "attributes without a blank between", "<R a=\"1\"b=\"2\"/>", false },
        { "a name in other letters", "<R \xc3\xa9=\"1\"/>", false },
        { "nesting deeper than allowed", [] { std::string s; for (int i = 0; i <= OutsideText::maxDepth; ++i) s += "<a>"; for (int i = 0; i <= OutsideText::maxDepth; ++i) s += "</a>"; return s; }(), false },
        { "nesting as deep as allowed", [] { std::string s; for (int i = 0; i < OutsideText::maxDepth; ++i) s += "<a>"; for (int i = 0; i < OutsideText::maxDepth; ++i) s += "</a>"; return s; }(), true },
    };

    for (const auto& c : cases)
    {
        const auto read = parse (c.text);
        EXPECT_EQ (read.document != nullptr, c.parsed) << c.what;
        EXPECT_EQ (read.refusal == OutsideText::Refusal::none, c.parsed) << c.what;
    }

    EXPECT_EQ (parse ("<R a=\"&#x3042;&lt;\"/>").document->getStringAttribute ("a"), juce::String::fromUTF8 ("あ<"));
}

TEST (OutsideText, AFileLargerThanItsBoundIsNotRead)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("large.xml");
    ASSERT_TRUE (file.replaceWithText ("<R a=\"" + juce::String::repeatedString ("x", 100) + "\"/>"));

    EXPECT_EQ (OutsideText::readFile (file, 50).refusal, OutsideText::Refusal::tooLarge);
    EXPECT_EQ (OutsideText::readFile (file, 200).refusal, OutsideText::Refusal::none);
    EXPECT_EQ (OutsideText::readFile (file.getSiblingFile ("none.xml"), 200).refusal, OutsideText::Refusal::missing);
}

TEST (ReaderRegressions, SettingsFilesAreReadWithoutHarmOrSetAsideWhole)
{
    const auto cases = testing_support::regressions ("settings");
    ASSERT_GE (cases.size(), 6u);
    const auto file = settingsFile();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        file.getParentDirectory().deleteRecursively();
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (c.file.copyFileTo (file));

        const testing_support::Watchdog watchdog (c.file.getFullPathName().toStdString(), readLimit);
        const auto loaded = SettingsFile::load (file);
        EXPECT_EQ (loaded.document != nullptr, c.accepted);

        if (! c.accepted)
        {
            EXPECT_FALSE (file.exists());
            EXPECT_EQ (bytesOf (loaded.keptAside), bytesOf (c.file)) << "set aside as it was";
            continue;
        }

        // What is kept is written and read again, also as the one-line snapshot.
        const auto settings = AppSettings::fromXml (loaded.document.get());
        for (const auto& preset : settings.presets)
            EXPECT_TRUE (preset->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).isNotEmpty());

        ASSERT_TRUE (SettingsFile::save (*settings.toXml(), file).wasOk());
        EXPECT_NE (SettingsFile::load (file, false).document, nullptr);
    }
}

TEST (ReaderRegressions, ChainsAndStatesAreReadWithoutHarm)
{
    juce::ScopedJuceInitialiser_GUI framework;
    AudioEngine engine;

    for (const auto& c : testing_support::regressions ("chain"))
    {
        SCOPED_TRACE (c.file.getFileName());
        const testing_support::Watchdog watchdog (c.file.getFullPathName().toStdString(), readLimit);
        const auto bytes = bytesOf (c.file);
        const auto read = OutsideText::parse (bytes.getData(), bytes.getSize(), OutsideText::maxSettingsBytes);
        EXPECT_EQ (read.document != nullptr, c.accepted);

        if (read.document != nullptr)
        {
            engine.loadChainFromXml (*read.document);
            juce::XmlElement saved ("PLUGINS");
            engine.saveChainToXml (saved);
            EXPECT_TRUE (saved.toString (juce::XmlElement::TextFormat().singleLine()).isNotEmpty());
        }
    }

    for (const auto& c : testing_support::regressions ("state"))
    {
        SCOPED_TRACE (c.file.getFileName());
        const auto bytes = bytesOf (c.file);
        juce::String text;
        juce::MemoryBlock state;
        EXPECT_EQ (OutsideText::readText (bytes.getData(), bytes.getSize(), OutsideText::maxPresetBytes, text)
                       && AudioEngine::readStateText (text, state),
                   c.accepted);
    }
}
