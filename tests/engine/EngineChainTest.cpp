// Slots, chain publication and the chain's XML form.

#include "support/TestSupport.h"

using namespace testing_support;

namespace
{
// Each test gets a fresh engine; SetUp scans the gain fixture into it, so `gain` is a description
// that engine already knows and the chains built from it can be resolved again when read back.
class EngineChain : public ::testing::Test
{
protected:
    // Slots of the same plug-in are told apart by their "offset" setting, which also gives each
    // one a different state to carry through XML.
    std::shared_ptr<PluginSlot> gainSlot (float offset)
    {
        auto slot = makeSlot (engine, gain);
        setParameter (*slot->instance, "offset", offset);
        return slot;
    }

    void SetUp() override
    {
        gain = scanFixture (engine, "Orlenza Test Gain");
    }

    AudioEngine engine;
    juce::PluginDescription gain;
};
}

// Moving a slot must reorder both the message thread's list and the audio thread's copy, and must
// publish only when the order really changes.
TEST_F (EngineChain, MoveSlotTable)
{
    struct Case { int from, to; const char* expected; };
    // Worked cases: {0,2} moves A to the end, giving BCA; {2,0} moves C to the front, giving CAB.
    // from == to and indices of 3 or -1 leave ABC as it was.
    const Case cases[] = {
        { 2, 2, "ABC" }, { 0, 2, "BCA" }, { 2, 0, "CAB" }, { 1, 0, "BAC" },
        { 0, 3, "ABC" }, { -1, 0, "ABC" }, { 0, -1, "ABC" }, { 3, 1, "ABC" },
    };

    // The three distinct offsets make A, B and C distinct slots; letterOf tells them apart by
    // pointer identity.
    const std::shared_ptr<PluginSlot> abc[] = { gainSlot (-0.5f), gainSlot (0.0f), gainSlot (0.5f) };
    const auto letterOf = [&] (const std::shared_ptr<PluginSlot>& s) { return s == abc[0] ? 'A' : s == abc[1] ? 'B' : 'C'; };

    for (const auto& c : cases)
    {
        // The chain is rebuilt for every case because setChain takes the caller's vector and hands
        // back the previous chain in it, as the next test shows.
        std::vector<std::shared_ptr<PluginSlot>> chain (std::begin (abc), std::end (abc));
        engine.setChain (chain);

        // A publication swaps in another vector's storage; a move that changes nothing
        // must leave the audio thread's chain as it was.
        const auto* storageBefore = engine.activeSlots.data();
        engine.moveSlot (c.from, c.to);

        std::string order, active;
        for (auto& s : engine.slots)       order += letterOf (s);
        for (auto& s : engine.activeSlots) active += letterOf (s);

        // `slots` is read on the message thread and `activeSlots` is the published copy; each must
        // show the expected order.
        EXPECT_EQ (order, c.expected) << c.from << " -> " << c.to;
        EXPECT_EQ (active, c.expected) << "audio thread's copy";
        // The storage pointer changes exactly when a new vector was swapped in. For {0,3} the
        // order stays ABC, so the pointer must not change.
        EXPECT_EQ (engine.activeSlots.data() != storageBefore, order != "ABC")
            << c.from << " -> " << c.to << ": published only when the order changes";
    }
}

// setChain swaps the given vector with the published one, so the caller ends up holding the chain
// that was published before.
TEST_F (EngineChain, SetChainHandsBackTheAudioThreadsPreviousChain)
{
    auto first = std::vector<std::shared_ptr<PluginSlot>> { gainSlot (0.1f) };
    const auto firstSlot = first[0];
    engine.setChain (first);
    // No chain had been published yet, so the vector comes back empty.
    EXPECT_TRUE (first.empty());

    auto second = std::vector<std::shared_ptr<PluginSlot>> { gainSlot (0.2f) };
    engine.setChain (second);
    ASSERT_EQ (second.size(), 1u);
    // The second call returns the first chain, whose one slot is the same object as before.
    EXPECT_EQ (second[0], firstSlot);
    EXPECT_EQ (engine.slots, engine.activeSlots);
}

// numChannels is the width a slot works at. The mono fixture is still expected at 2 and the
// side-chain fixture at 4.
TEST_F (EngineChain, WorkingChannelCounts)
{
    struct Case { const char* fixture; int channels; };
    const Case cases[] = { { "Orlenza Test Gain", 2 }, { "Orlenza Test Mono", 2 }, { "Orlenza Test SideChain", 4 } };

    for (const auto& c : cases)
    {
        auto slot = makeSlot (engine, scanFixture (engine, c.fixture));
        ASSERT_NE (slot, nullptr);
        EXPECT_EQ (slot->numChannels, c.channels) << c.fixture;
    }
}

TEST_F (EngineChain, PlugInWiderThanTheWorkBufferIsRefused)
{
    juce::String error;
    // On failure createSlot returns null and fills `error`.
    auto slot = engine.createSlot (scanFixture (engine, "Orlenza Test Wide"), nullptr, false, error);
    EXPECT_EQ (slot, nullptr);
    EXPECT_TRUE (error.contains (juce::String::fromUTF8 ("チャンネル"))) << error;
    // The message must name the channels and carry the number 10, so the user sees why the plug-in
    // was refused.
    EXPECT_TRUE (error.contains ("10")) << error;
}

TEST_F (EngineChain, UnknownDescriptionReportsTheFrameworksTextOrOurs)
{
    // The framework's own text reaches the user as it is.
    const juce::String frameworkText ("No compatible plug-in format exists for this plug-in");

    // This is a known description with its file pointed at a path that does not exist.
    juce::PluginDescription missing = gain;
    missing.fileOrIdentifier = "/nonexistent/Nothing.vst3";
    juce::String error;
    EXPECT_EQ (engine.createSlot (missing, nullptr, false, error), nullptr);
    EXPECT_EQ (error, frameworkText);

    // A default-constructed description names no format at all, and it must yield the same
    // framework text.
    juce::PluginDescription noFormat;
    // The text is cleared so that the leftover from the first call cannot satisfy the second
    // check.
    error.clear();
    EXPECT_EQ (engine.createSlot (noFormat, nullptr, false, error), nullptr);
    EXPECT_EQ (error, frameworkText);
}

//==============================================================================
TEST_F (EngineChain, XmlFormIsExactAndRoundTripsOrderBypassAndState)
{
    // Two gains with different offsets and an effect from another maker make the state attributes
    // differ per slot.
    std::vector<std::shared_ptr<PluginSlot>> chain { gainSlot (-0.25f), gainSlot (0.75f),
                                                     makeSlot (engine, scanZam (engine, "ZamComp")) };
    // Only the middle slot is bypassed, so only index 1 must write bypass="1".
    chain[1]->bypassed = true;
    engine.setChain (chain);

    juce::XmlElement parent ("PLUGINS");
    engine.saveChainToXml (parent);
    // saveChainToXml appends one SLOT child to the given parent for each slot, in chain order.
    ASSERT_EQ (parent.getNumChildElements(), 3);

    for (int i = 0; i < 3; ++i)
    {
        const auto* slotXml = parent.getChildElement (i);
        EXPECT_EQ (slotXml->getTagName(), "SLOT");
        // The exact form is exactly two attributes, in the order bypass then state.
        ASSERT_EQ (slotXml->getNumAttributes(), 2);
        EXPECT_EQ (slotXml->getAttributeName (0), "bypass");
        EXPECT_EQ (slotXml->getAttributeName (1), "state");
        EXPECT_EQ (slotXml->getStringAttribute ("bypass"), i == 1 ? "1" : "0");

        juce::MemoryBlock expectedState;
        // The state attribute is the plug-in's state in MemoryBlock's base64 form, "<byte
        // count>.<data>". The reading tests below damage that count.
        engine.slots[(size_t) i]->instance->getStateInformation (expectedState);
        EXPECT_EQ (slotXml->getStringAttribute ("state"), expectedState.toBase64Encoding());

        // Each SLOT holds exactly one PLUGIN child, which is the description the entry names.
        ASSERT_EQ (slotXml->getNumChildElements(), 1);
        EXPECT_EQ (slotXml->getChildElement (0)->getTagName(), "PLUGIN");
    }

    // Read back into a second engine that knows the same plug-ins.
    AudioEngine other;
    // The reading engine must know the plug-ins, because entries are resolved against its scanned
    // list.
    scanFixture (other, "Orlenza Test Gain");
    scanZam (other, "ZamComp");
    const auto text = parent.toString();
    // Going through the text form proves the string round-trips, not only the element tree.
    const auto reparsed = juce::parseXML (text);
    ASSERT_NE (reparsed, nullptr);
    // loadChainFromXml returns the entries that failed to load; an empty list means every slot
    // loaded.
    EXPECT_TRUE (other.loadChainFromXml (*reparsed).isEmpty());

    ASSERT_EQ (other.slots.size(), 3u);
    EXPECT_EQ (other.slots, other.activeSlots);
    EXPECT_EQ (other.slots[2]->description.name, "ZamComp");
    EXPECT_FALSE (other.slots[0]->bypassed.load());
    EXPECT_TRUE (other.slots[1]->bypassed.load());
    // Values are compared normalised, with a small tolerance, after passing through the saved
    // state.
    EXPECT_NEAR (findParameter (*other.slots[0]->instance, "offset")->getValue(),
                 findParameter (*engine.slots[0]->instance, "offset")->getValue(), 1.0e-6);
    EXPECT_NEAR (findParameter (*other.slots[1]->instance, "offset")->getValue(),
                 findParameter (*engine.slots[1]->instance, "offset")->getValue(), 1.0e-6);

    // Saved again, the chain reads the same; the descriptions are the second engine's own.
    juce::XmlElement again ("PLUGINS");
    // A second save from the reading engine must reproduce the first in every attribute compared
    // below.
    other.saveChainToXml (again);
    ASSERT_EQ (again.getNumChildElements(), 3);

    for (int i = 0; i < 3; ++i)
    {
        const auto* a = again.getChildElement (i);
        const auto* b = parent.getChildElement (i);
        EXPECT_EQ (a->getStringAttribute ("bypass"), b->getStringAttribute ("bypass"));
        EXPECT_EQ (a->getStringAttribute ("state"), b->getStringAttribute ("state"));

        // These five identifying attributes must agree between the two engines' own descriptions
        // of the same plug-ins.
        for (auto attribute : { "name", "format", "file", "uniqueId", "manufacturer" })
            EXPECT_EQ (a->getChildByName ("PLUGIN")->getStringAttribute (attribute),
                       b->getChildByName ("PLUGIN")->getStringAttribute (attribute));
    }
}

TEST_F (EngineChain, ZamEffectsKeepTheirParametersThroughXml)
{
    std::vector<std::shared_ptr<PluginSlot>> chain;

    for (auto name : { "ZamComp", "ZamEQ2", "ZamGate" })
        chain.push_back (makeSlot (engine, scanZam (engine, name)));

    // This is a parameter of the first ZAM effect, ZamComp.
    auto* attack = findParameter (*chain[0]->instance, "Attack");
    ASSERT_NE (attack, nullptr);
    attack->setValueNotifyingHost (0.123f);
    // The expected value is read back after setting, so the check holds whatever value the
    // parameter settles at.
    const auto expected = attack->getValue();
    engine.setChain (chain);

    // The effect's processor learns of the change with its next block.
    std::vector<float> in (256, 0.1f), left (256), right (256);
    runBlock (engine, in.data(), left.data(), right.data(), 256);

    juce::XmlElement parent ("PLUGINS");
    engine.saveChainToXml (parent);
    // The engine reloads from its own save, which replaces its chain.
    ASSERT_TRUE (engine.loadChainFromXml (parent).isEmpty());
    ASSERT_EQ (engine.slots.size(), 3u);
    EXPECT_NEAR (findParameter (*engine.slots[0]->instance, "Attack")->getValue(), expected, 1.0e-3);
}

TEST_F (EngineChain, ReadingTolerancesAndFailures)
{
    // loads: the slot has an instance and no failure is reported. kept: one failure is reported,
    // and the entry stays in its place without an instance and is written back unchanged. refused:
    // one failure is reported and an empty chain is published.
    enum Outcome { loads, kept, refused };

    struct Case
    {
        const char* name;
        std::function<void (juce::XmlElement&)> edit;   // applied to the one saved SLOT
        // This is the outcome the engine is expected to give for this case.
        Outcome outcome;
        // Whether the resulting slot is expected to be bypassed, for loads and kept.
        bool bypassed = false;
        // The failure is reported as an empty string because the entry has no PLUGIN to take a
        // name from.
        bool reportedWithoutName = false;
        const juce::PluginDescription* names = nullptr;   // the entry's plug-in, when not the gain
    };

    // A module that ends the process as soon as it is loaded: an entry that names it must
    // never load it, as it is not a known plug-in.
    const auto crashModule = fixtureFile ("Orlenza Test Crash").getFullPathName();

    // An instrument that the scanner knows, named by an entry as a preset or the settings
    // file would name it.
    const auto synth = scanFixture (engine, "Orlenza Test Synth");
    // Replaces the entry's PLUGIN with the synth's description.
    const auto namesSynth = [&synth] (juce::XmlElement& s)
    {
        s.deleteAllChildElementsWithTagName ("PLUGIN");
        s.addChildElement (synth.createXml().release());
    };

    const auto nameless = [] (juce::XmlElement& s) { s.deleteAllChildElementsWithTagName ("PLUGIN"); };
    // Worked cases: "true" and "yes" read as bypassed, and a missing bypass reads as not bypassed.
    // "0." is a zero count with no data and loads. "-5.abc", "2000000000.ab", "x1.abcd" and
    // "12345" are refused. An unknown uniqueId is kept. A known id with a moved file loads. A
    // lowercase "vst3" format is kept. An instrument is kept.
    const Case cases[] = {
        { "as saved",               [] (juce::XmlElement&) {},                                             loads },
        { "bypass true",            [] (juce::XmlElement& s) { s.setAttribute ("bypass", "true"); },       loads, true },
        { "bypass yes",             [] (juce::XmlElement& s) { s.setAttribute ("bypass", "yes"); },        loads, true },
        { "bypass missing",         [] (juce::XmlElement& s) { s.removeAttribute ("bypass"); },            loads },
        { "state missing",          [] (juce::XmlElement& s) { s.removeAttribute ("state"); },             loads },
        { "empty state",            [] (juce::XmlElement& s) { s.setAttribute ("state", "0."); },          loads },
        { "no PLUGIN",              nameless,                                                              refused, false, true },
        { "negative count",         [] (juce::XmlElement& s) { s.setAttribute ("state", "-5.abc"); },      refused },
        { "count beyond the text",  [] (juce::XmlElement& s) { s.setAttribute ("state", "2000000000.ab"); }, refused },
        { "count not a number",     [] (juce::XmlElement& s) { s.setAttribute ("state", "x1.abcd"); },     refused },
        { "no dot",                 [] (juce::XmlElement& s) { s.setAttribute ("state", "12345"); },       refused },
        { "unknown unique id",      [] (juce::XmlElement& s) { s.getChildByName ("PLUGIN")->setAttribute ("uniqueId", "1234abcd"); }, kept },
        { "unknown, bypassed",      [] (juce::XmlElement& s) { s.getChildByName ("PLUGIN")->setAttribute ("uniqueId", "1234abcd");
                                                               s.setAttribute ("bypass", 1); },            kept, true },
        { "arbitrary module",       [&] (juce::XmlElement& s) { auto* p = s.getChildByName ("PLUGIN");
                                                                p->setAttribute ("uniqueId", "deadbeef");
                                                                // Even when the file points at a real module, an
                                                                // unknown id leaves the entry kept and never loaded.
                                                                p->setAttribute ("file", crashModule); }, kept },
        { "known id, moved file",   [] (juce::XmlElement& s) { s.getChildByName ("PLUGIN")->setAttribute ("file", "/elsewhere/Gain.vst3"); }, loads },
        { "format spelled vst3",    [] (juce::XmlElement& s) { s.getChildByName ("PLUGIN")->setAttribute ("format", "vst3"); }, kept },
        { "a known instrument",     namesSynth,                                                            kept, false, false, &synth },
        { "an instrument, bypassed", [&] (juce::XmlElement& s) { namesSynth (s); s.setAttribute ("bypass", 1); }, kept, true, false, &synth },
    };

    // The one-slot chain is saved once; every case edits its own copy of that XML.
    std::vector<std::shared_ptr<PluginSlot>> chain { gainSlot (0.5f) };
    engine.setChain (chain);
    juce::XmlElement saved ("PLUGINS");
    engine.saveChainToXml (saved);

    for (const auto& c : cases)
    {
        // This copies the saved element and its children, so edits stay within this case.
        juce::XmlElement parent (saved);
        parent.createNewChildElement ("OTHER")->setAttribute ("x", 1); // other tags are ignored
        auto& slotXml = *parent.getChildByName ("SLOT");
        c.edit (slotXml);

        // `failed` lists the name of each entry that did not load.
        const auto failed = engine.loadChainFromXml (parent);

        if (c.outcome == loads)
        {
            EXPECT_TRUE (failed.isEmpty()) << c.name;
            ASSERT_EQ (engine.slots.size(), 1u) << c.name;
            ASSERT_TRUE (engine.slots[0]->isLoaded()) << c.name;
            EXPECT_EQ (engine.slots[0]->bypassed.load(), c.bypassed) << c.name;
            // A slot loads from the known list's description, never from the stored path.
            EXPECT_EQ (engine.slots[0]->description.fileOrIdentifier, gain.fileOrIdentifier) << c.name;
            continue;
        }

        // The expected reported name is the synth's for the synth cases and the gain's otherwise.
        const auto entryName = (c.names != nullptr ? *c.names : gain).name;
        EXPECT_EQ (failed.size(), 1) << c.name;
        EXPECT_EQ (failed[0], c.reportedWithoutName ? juce::String() : entryName) << c.name;

        if (c.outcome == refused)
        {
            // With its only entry refused, both the message thread's list and the published copy
            // must be empty.
            EXPECT_TRUE (engine.slots.empty()) << c.name;
            EXPECT_TRUE (engine.activeSlots.empty()) << c.name;
            continue;
        }

        // Kept in its place without an instance, and written back exactly as it was read.
        ASSERT_EQ (engine.slots.size(), 1u) << c.name;
        EXPECT_EQ (engine.slots, engine.activeSlots) << c.name;
        EXPECT_FALSE (engine.slots[0]->isLoaded()) << c.name;
        // The kept slot still carries the entry's description, so it can be shown and saved by
        // name.
        EXPECT_EQ (engine.slots[0]->description.name, entryName) << c.name;
        EXPECT_EQ (engine.slots[0]->bypassed.load(), c.bypassed) << c.name;

        juce::XmlElement again ("PLUGINS");
        engine.saveChainToXml (again);
        ASSERT_EQ (again.getNumChildElements(), 1) << c.name;
        // The comparison is made on text, so attribute order and spelling must survive unchanged.
        EXPECT_EQ (again.getChildElement (0)->toString(), slotXml.toString()) << c.name;
    }
}

// renderStoredChain must write the same text that loading the stored chain and saving it again
// would produce.
TEST_F (EngineChain, AStoredChainRendersAsLoadingAndSavingItWouldWrite)
{
    const auto synth = scanFixture (engine, "Orlenza Test Synth");

    // The edit receives the first and second SLOT entries of the stored chain.
    struct Case { const char* what; std::function<void (juce::XmlElement& first, juce::XmlElement& second)> edit; };
    // Reordered attributes and spelled-out bypass values are normalised on a real save, so
    // rendering must normalise them too. A kept entry is written back as read, reversed order
    // included. In the last case both edited entries are refused, leaving the third.
    const Case cases[] = {
        { "as saved",                 [] (juce::XmlElement&, juce::XmlElement&) {} },
        { "attributes reordered",     [] (juce::XmlElement& a, juce::XmlElement& b)
                                      { for (auto* e : { &a, &b, a.getChildByName ("PLUGIN"), b.getChildByName ("PLUGIN") }) reverseAttributeOrder (*e); } },
        { "bypass spelled out",       [] (juce::XmlElement& a, juce::XmlElement& b)
                                      { a.setAttribute ("bypass", "false"); b.setAttribute ("bypass", "yes"); } },
        { "an effect not known here", [&] (juce::XmlElement& a, juce::XmlElement&)
                                      { a.getChildByName ("PLUGIN")->setAttribute ("uniqueId", "1234abcd"); reverseAttributeOrder (*a.getChildByName ("PLUGIN")); } },
        { "an instrument",            [&] (juce::XmlElement& a, juce::XmlElement&)
                                      { a.deleteAllChildElementsWithTagName ("PLUGIN"); a.addChildElement (synth.createXml().release()); } },
        { "entries that are none",    [] (juce::XmlElement& a, juce::XmlElement& b)
                                      { a.deleteAllChildElementsWithTagName ("PLUGIN"); b.setAttribute ("state", "-5.abc"); } },
    };

    // The three offsets and the bypassed middle slot give each entry distinct attributes.
    std::vector<std::shared_ptr<PluginSlot>> chain { gainSlot (0.5f), gainSlot (-0.25f), gainSlot (0.0f) };
    chain[1]->bypassed = true;
    engine.setChain (chain);
    juce::XmlElement saved ("PLUGINS");
    engine.saveChainToXml (saved);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::XmlElement stored (saved);
        c.edit (*stored.getChildElement (0), *stored.getChildElement (1));

        juce::XmlElement rendered ("PLUGINS");
        // Rendering happens before the load, from the stored XML and the engine's current
        // knowledge.
        engine.renderStoredChain (stored, rendered);

        // The failure list is ignored here; only the resaved text matters.
        engine.loadChainFromXml (stored);
        juce::XmlElement resaved ("PLUGINS");
        engine.saveChainToXml (resaved);

        EXPECT_EQ (rendered.toString(), resaved.toString());
        // At least one entry survives every case, which shows that a refused entry drops only
        // itself.
        EXPECT_GE (rendered.getNumChildElements(), 1);
    }
}

TEST_F (EngineChain, EmptyStateLoadsWithThePlugInsOwnDefaults)
{
    std::vector<std::shared_ptr<PluginSlot>> chain { gainSlot (0.5f) };
    engine.setChain (chain);
    juce::XmlElement parent ("PLUGINS");
    engine.saveChainToXml (parent);
    // "0." is a zero-byte state, so no state is applied to the plug-in.
    parent.getChildByName ("SLOT")->setAttribute ("state", "0.");

    ASSERT_TRUE (engine.loadChainFromXml (parent).isEmpty());
    // getValue is normalised, and setting offset 0.5 reads back 0.75 in the last test. So 0.5 here
    // means the saved setting was not applied.
    EXPECT_FLOAT_EQ (findParameter (*engine.slots[0]->instance, "offset")->getValue(), 0.5f);
}

TEST_F (EngineChain, LoadingWithoutSlotsPublishesAnEmptyChain)
{
    std::vector<std::shared_ptr<PluginSlot>> chain { gainSlot (0.0f) };
    engine.setChain (chain);

    const juce::XmlElement empty ("PLUGINS");
    // A PLUGINS element with no SLOT children gives no failures and still publishes a new, empty
    // chain.
    EXPECT_TRUE (engine.loadChainFromXml (empty).isEmpty());
    EXPECT_TRUE (engine.slots.empty());
    EXPECT_TRUE (engine.activeSlots.empty());
}

TEST_F (EngineChain, EntriesThatDoNotLoadKeepTheirPlaceUntilThePlugInIsBack)
{
    // A chain whose middle effect is one this engine does not know (as after its folder went
    // missing): the entry keeps its place and comes back when the plug-in is known again.
    AudioEngine writer;
    // The writer knows both gain and mono; the fixture's engine knows only the gain.
    const auto writerGain = scanFixture (writer, "Orlenza Test Gain");
    auto mono = makeSlot (writer, scanFixture (writer, "Orlenza Test Mono"));
    setParameter (*mono->instance, "offset", 0.25f);
    mono->bypassed = true;
    std::vector<std::shared_ptr<PluginSlot>> written { makeSlot (writer, writerGain), mono, makeSlot (writer, writerGain) };
    setParameter (*written[0]->instance, "offset", -0.5f);
    setParameter (*written[2]->instance, "offset", 0.5f);
    writer.setChain (written);
    juce::XmlElement stored ("PLUGINS");
    writer.saveChainToXml (stored);

    // The fixture's engine reads a chain whose middle entry names a plug-in it has not scanned.
    const auto failed = engine.loadChainFromXml (stored);
    EXPECT_EQ (failed, juce::StringArray ("Orlenza Test Mono"));
    ASSERT_EQ (engine.slots.size(), 3u);
    EXPECT_TRUE (engine.slots[0]->isLoaded());
    EXPECT_FALSE (engine.slots[1]->isLoaded());
    EXPECT_EQ (engine.slots[1]->description.name, "Orlenza Test Mono");
    EXPECT_TRUE (AudioEngine::describeNotLoaded (*engine.slots[1]).contains ("Orlenza Test Mono"));
    EXPECT_TRUE (engine.slots[2]->isLoaded());
    // Offsets of -0.5 and 0.5 read back normalised as 0.25 and 0.75.
    EXPECT_FLOAT_EQ (findParameter (*engine.slots[0]->instance, "offset")->getValue(), 0.25f);
    EXPECT_FLOAT_EQ (findParameter (*engine.slots[2]->instance, "offset")->getValue(), 0.75f);

    // The chain plays without it, and its clone is simply missing.
    std::vector<float> in (256, 0.25f), left (256), right (256);
    runBlock (engine, in.data(), left.data(), right.data(), 256);
    // With the loaded gains' offsets of -0.5 and 0.5, the first output sample is expected to equal
    // the 0.25 input.
    EXPECT_FLOAT_EQ (left[0], 0.25f);
    EXPECT_TRUE (engine.rebuildShadowChain (true).isEmpty());
    // A forced rebuild clones only the two loaded slots.
    EXPECT_EQ (engine.shadowPairs.size(), 2u);

    // A cloned chain without it is up to date: a rebuild that is not forced makes no clone.
    const auto created = fixtureCounters().created.load();
    EXPECT_TRUE (engine.rebuildShadowChain (false).isEmpty());
    // The fixture's creation counter shows that no instance was made.
    EXPECT_EQ (fixtureCounters().created.load(), created);

    // Saved (as the next automatic save does) and read where the plug-in is known again.
    juce::XmlElement resaved ("PLUGINS");
    engine.saveChainToXml (resaved);
    // The unloaded entry is written back text-for-text as it was stored, bypass and state
    // included.
    EXPECT_EQ (resaved.getChildElement (1)->toString(), stored.getChildElement (1)->toString());

    AudioEngine later;
    scanFixture (later, "Orlenza Test Gain");
    scanFixture (later, "Orlenza Test Mono");
    // An engine that knows both plug-ins loads all three entries from the resaved chain.
    EXPECT_TRUE (later.loadChainFromXml (resaved).isEmpty());
    ASSERT_EQ (later.slots.size(), 3u);
    ASSERT_TRUE (later.slots[1]->isLoaded());
    EXPECT_TRUE (later.slots[1]->bypassed.load());
    EXPECT_NEAR (findParameter (*later.slots[1]->instance, "offset")->getValue(),
                 findParameter (*mono->instance, "offset")->getValue(), 1.0e-6);
}
