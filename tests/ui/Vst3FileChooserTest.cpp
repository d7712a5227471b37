// Choosing a ".vst3" by hand: a bundle folder can be chosen as well as a file.

#include "ScanTestSupport.h"
#include "UiTestSupport.h"

#include "ui/Vst3FileChooser.h"

using namespace ui_testing;

namespace
{
// The fixture's body is empty: the test needs only what its two bases give it.
struct Vst3Chooser : public AllowWindows, public WithLookAndFeel {};
}

TEST_F (Vst3Chooser, ABundleFolderOrAFileCanBeChosen)
{
    PluginFolder plugins ("plugins");
    const auto bundle = plugins.copy (testing_support::zamFolder().getChildFile ("ZamComp.vst3"));
    const auto file = plugins.textFile ("Single");

    EXPECT_FALSE (Vst3FileChooser::usesNativeDialog()) << "the native choosers here take files or folders, not both";

    // Each pass makes a fresh chooser on the same folder, first for the copied bundle folder, then
    // for the plain file, so both kinds must come back as the result.
    for (const auto& wanted : { bundle, file })
    {
        auto chooser = Vst3FileChooser::create (plugins.folder);
        juce::File chosen;
        bool called = false;
        chooser->launchAsync (Vst3FileChooser::flags, [&] (const juce::FileChooser& c)
        {
            called = true;
            chosen = c.getResult();
        });

        ASSERT_TRUE (pumpUntil (2000, [] { return openFileChooserBox() != nullptr; }));
        EXPECT_EQ (openFileChooserBox()->getName(), juce::String::fromUTF8 ("VST3プラグインを選択"));
        ASSERT_TRUE (chooseInOpenFileChooser (wanted.getFileName()));

        // The launchAsync callback runs from the message loop, so the test pumps until it has set
        // called before it reads chosen.
        ASSERT_TRUE (pumpUntil (2000, [&] { return called; })) << wanted.getFileName();
        EXPECT_EQ (chosen, wanted);
        // A box still open here would satisfy the next pass's first wait with the old box.
        EXPECT_TRUE (pumpUntil (2000, [] { return openFileChooserBox() == nullptr; }));
    }
}
