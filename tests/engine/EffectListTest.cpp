// The sorted list of known VST3 effects and the default scan folders.

#include "support/TestSupport.h"

#include <cstdlib>

namespace
{
// Builds a listable VST3 effect by default; the identifier path is made from manufacturer and name
// alone, so descriptions that differ only in case also get identifier paths that differ only in
// case.
juce::PluginDescription describe (const juce::String& manufacturer, const juce::String& name,
                                  const juce::String& format = "VST3", bool instrument = false)
{
    // This counter is shared by every call in the test process, so each description made here gets
    // its own uniqueId, even when two have equal manufacturer and name.
    static int nextId = 1;
    juce::PluginDescription d;
    d.manufacturerName = manufacturer;
    d.name = name;
    d.pluginFormatName = format;
    d.isInstrument = instrument;
    d.fileOrIdentifier = "/plugins/" + manufacturer + "-" + name + ".vst3";
    d.uniqueId = nextId++;
    return d;
}

// Flattens the effects to "manufacturer/name" in list order, so comparing two arrays checks the
// order as well; an empty manufacturer shows as "/z".
juce::StringArray listOf (const juce::Array<juce::PluginDescription>& effects)
{
    juce::StringArray names;

    for (const auto& e : effects)
        names.add (e.manufacturerName + "/" + e.name);

    return names;
}
}

TEST (EffectList, OrderAndFilterTable)
{
    // Each case lists the descriptions added to a fresh engine and the listing expected from them,
    // in order; what is printed when the case fails.
    struct Case
    {
        const char* what;
        std::vector<juce::PluginDescription> known;
        std::vector<juce::String> expected;
    };

    // Builds strings from UTF-8 bytes, so the multi-byte literals in the cases below are read as
    // UTF-8.
    const auto u8 = [] (const char* s) { return juce::String::fromUTF8 (s); };

    // In the third case "B" is lower-cased to "b", so it sorts between "a" and "z", while the
    // non-ASCII name sorts after "z" by code point.
    const Case cases[] = {
        { "manufacturer, then name, ignoring case; instruments left out",
          { describe ("Zeta", "Reverb"), describe ("acme", "delay"), describe ("Acme", "Chorus"),
            describe ("Acme", "Synth", "VST3", true) },
          { "Acme/Chorus", "acme/delay", "Zeta/Reverb" } },
        { "an empty manufacturer comes first",
          { describe ("B", "x"), describe ("", "z"), describe ("a", "y") },
          { "/z", "a/y", "B/x" } },
        { "lower-casing comes before the code-point comparison",
          { describe ("m", "B"), describe ("m", "a"), describe ("m", u8 ("\xc3\xa9")), describe ("m", "z") },
          { "m/a", "m/B", "m/z", u8 ("m/\xc3\xa9") } },
        { "upper-case non-ASCII letters are lower-cased too",
          { describe ("m", u8 ("\xc3\x89t\xc3\xa9")), describe ("m", u8 ("\xc3\xa9")) },
          { u8 ("m/\xc3\xa9"), u8 ("m/\xc3\x89t\xc3\xa9") } },
        { "a proper prefix sorts first",
          { describe ("m", "abc"), describe ("m", "ab") },
          { "m/ab", "m/abc" } },
        { "the format name must be exactly VST3",
          { describe ("m", "a", "vst3"), describe ("m", "b", "VST"), describe ("m", "c", "AudioUnit"),
            describe ("m", "d") },
          { "m/d" } },
        { "nothing known",
          {},
          {} },
    };

    for (const auto& c : cases)
    {
        // A new engine for each case keeps plug-ins added by earlier cases out of the listing.
        AudioEngine engine;

        for (const auto& d : c.known)
            engine.knownPlugins.addType (d);

        juce::StringArray expected;

        for (const auto& e : c.expected)
            expected.add (e);

        // The case's description is streamed into the failure message so it names the rule that
        // broke.
        EXPECT_EQ (listOf (engine.getVst3Effects()), expected) << c.what;
    }
}

// "Acme/Echo" and "ACME/echo" are equal once lower-cased, so both must be listed but their order
// between themselves is left open; only "Alpha" has a fixed first place.
TEST (EffectList, EqualKeysAreAllKept)
{
    AudioEngine engine;
    engine.knownPlugins.addType (describe ("Acme", "Echo"));
    engine.knownPlugins.addType (describe ("ACME", "echo"));
    engine.knownPlugins.addType (describe ("Acme", "Alpha"));

    const auto names = listOf (engine.getVst3Effects());
    ASSERT_EQ (names.size(), 3);
    EXPECT_EQ (names[0], "Acme/Alpha");
    EXPECT_TRUE (names.contains ("Acme/Echo"));
    EXPECT_TRUE (names.contains ("ACME/echo"));
}

TEST (EffectList, ScannedEffectsIncludeZamButNotTheInstrument)
{
    AudioEngine engine;
    // The synth fixture is scanned as well so the expected listing shows that an instrument from a
    // real scan is dropped.
    testing_support::scanFixture (engine, "Orlenza Test Synth");
    testing_support::scanFixture (engine, "Orlenza Test Gain");
    testing_support::scanZam (engine, "ZamGate");

    EXPECT_EQ (listOf (engine.getVst3Effects()),
               juce::StringArray ("Damien Zammit/ZamGate", "Orlenza Test/Orlenza Test Gain"));
}

TEST (EffectList, DefaultScanFoldersAreThePlatformsVst3Folders)
{
    AudioEngine engine;
    const auto path = engine.getDefaultVst3Paths();
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // Only the folders a VST3 plug-in can be installed in here, each once, in this order.
    EXPECT_EQ (path.toString(), juce::StringArray (home.getChildFile (".vst3").getFullPathName(),
                                                   "/usr/lib/vst3", "/usr/local/lib/vst3").joinIntoString (";"));
    // The engine's scan path starts out as the default folders.
    EXPECT_EQ (engine.scanPath.toString(), path.toString());
}

TEST (EffectList, FormatFoldersUnderAnX86PathAreLeftOut)
{
    // The format lists a folder below the home folder, so a home whose path holds "(x86)"
    // stands in for the 32-bit program-files folder that the format lists on Windows.
    const auto ownHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const auto x86Home = juce::File ("/tmp/Program Files (x86)/home");
    // HOME is changed before the engine is built and restored right after the paths are read,
    // before any expectation runs, so a failing check cannot leave HOME pointing at the fake
    // folder.
    setenv ("HOME", x86Home.getFullPathName().toRawUTF8(), 1);

    AudioEngine engine;
    const auto path = engine.getDefaultVst3Paths();
    setenv ("HOME", ownHome.toRawUTF8(), 1);

    juce::StringArray folders;

    // The path is read back folder by folder, so the order of the folders is compared as well.
    for (int i = 0; i < path.getNumPaths(); ++i)
        folders.add (path[i].getFullPathName());

    // Left out at the format's place; the platform's own folders follow as they are,
    // wherever they lie.
    EXPECT_EQ (folders, juce::StringArray ("/usr/lib/vst3", "/usr/local/lib/vst3",
                                           x86Home.getChildFile (".vst3").getFullPathName()));
}
