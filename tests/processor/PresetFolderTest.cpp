/*
 * Checks how the processor creates, loads and updates the Default preset on disk, and which files
 * in the preset folder it leaves alone. Constructing a PluginProcessor is itself the step under
 * test: it writes a Default preset if the root has none and then loads it. Tests therefore prepare
 * the folder first and construct the processor they examine afterwards. Presets with known content
 * come from a second processor, whose state block is written straight to a file, and results are
 * read back from the file as XML or compared byte for byte.
 */
#include "ProcessorTestSupport.h"
#include "processor/StateCodec.h"

#include <unistd.h>

using namespace ProcessorTestSupport;

namespace
{
// Gives null if the file can't be read, so callers assert on the result before they use it.
std::unique_ptr<juce::XmlElement> readPreset (const juce::File& file)
{
    juce::MemoryBlock block;
    if (!StateCodec::readFile (file, block))
        return {};
    return StateCodec::decode (block.getData(), block.getSize());
}

// Looks at direct children only and returns the first match. A missing entry and an empty value
// both give an empty string, and a duplicate goes unnoticed, which is why countExtras exists.
juce::String extraOf (const juce::XmlElement& xml, const juce::String& key)
{
    for (auto* child : xml.getChildWithTagNameIterator ("EXTRA"))
        if (child->getStringAttribute ("id") == key)
            return child->getStringAttribute ("value");
    return {};
}

int countExtras (const juce::XmlElement& xml, const juce::String& key)
{
    int n = 0;
    for (auto* child : xml.getChildWithTagNameIterator ("EXTRA"))
        n += child->getStringAttribute ("id") == key;
    return n;
}
} // namespace

using PresetFolderTest = ProcessorTest;

TEST_F (PresetFolderTest, RootIsUnderTheDocumentsFolder)
{
    const auto root = presetsRoot();
    EXPECT_EQ (root.getFileName(), "Presets");
    EXPECT_EQ (root.getParentDirectory().getFileName(), "TAVRO");
    EXPECT_EQ (root.getParentDirectory().getParentDirectory().getFileName(), "Orvane Labs");
    EXPECT_TRUE (root.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
}

TEST_F (PresetFolderTest, DefaultPresetIsCreatedOnceAndLoaded)
{
    const auto file = PresetFolder().getDefaultPresetFile();
    // The test proves creation only if nothing is there yet. Asking for the path must not create
    // the file either.
    ASSERT_FALSE (file.exists());

    {
        PluginProcessor p;
        ASSERT_TRUE (file.existsAsFile());
        auto xml = readPreset (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "TAVRO");
        EXPECT_EQ (extraOf (*xml, "ol_tvr_presetname"), "Default");
        EXPECT_EQ (extraOf (*xml, "ol_tvr_width"), "1033.0");
        EXPECT_EQ (extraOf (*xml, "ol_tvr_height"), "654.0");
        EXPECT_EQ (p.getExtraProperty (Consts::presetNameKey, Consts::extraTreeType).toString(), "Default");
        EXPECT_TRUE (p.stateRestored.load()) << "loaded back through setStateInformation";
    }

    // Present: loaded, never rewritten. Make it distinct so the load shows.
    {
        // This processor loads the existing Default, and its changed state then replaces the file.
        // The cutoff of 777 can reach the second processor only through that file.
        PluginProcessor author;
        setParameter (author, idOf (FixedParameter::vcf1Freq), 777.0f);
        juce::MemoryBlock block;
        author.getStateInformation (block);
        ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
    }
    // The bytes are taken before the second processor is constructed, so a rewrite during its
    // construction that changed them would show in the comparison below.
    juce::MemoryBlock written;
    file.loadFileAsData (written);

    PluginProcessor second;
    EXPECT_NEAR (valueOf (second, idOf (FixedParameter::vcf1Freq)), 777.0f, 0.01f);
    juce::MemoryBlock after;
    file.loadFileAsData (after);
    EXPECT_EQ (after, written);
    // The search is recursive and takes any name, so a leftover temporary file or a second preset
    // would raise the count.
    EXPECT_EQ (presetsRoot().findChildFiles (juce::File::findFiles, true, "*").size(), 1);
}

TEST_F (PresetFolderTest, OtherLetterCaseCountsAsDefault)
{
    PluginProcessor author;
    setParameter (author, idOf (FixedParameter::plate), 55.0f);
    juce::MemoryBlock block;
    author.getStateInformation (block);
    // Constructing the author has already created a Default preset. It has to go, or the
    // lower-case file would not be the only candidate.
    presetsRoot().deleteRecursively();
    ASSERT_TRUE (presetsRoot().createDirectory());
    ASSERT_TRUE (presetsRoot().getChildFile ("default.tvrpreset").replaceWithData (block.getData(), block.getSize()));

    PluginProcessor p;
    EXPECT_FLOAT_EQ (valueOf (p, idOf (FixedParameter::plate)), 55.0f);
    EXPECT_FALSE (presetsRoot().getChildFile ("Default.TVRPreset").exists());
}

TEST_F (PresetFolderTest, DefaultInASubFolderIsNeitherLoadedNorTouched)
{
    PluginProcessor author;
    setParameter (author, idOf (FixedParameter::plate), 66.0f);
    juce::MemoryBlock block;
    author.getStateInformation (block);
    presetsRoot().deleteRecursively();
    const auto sub = presetsRoot().getChildFile ("Pads").getChildFile ("Default.TVRPreset");
    ASSERT_TRUE (sub.getParentDirectory().createDirectory());
    ASSERT_TRUE (sub.replaceWithData (block.getData(), block.getSize()));

    PluginProcessor p;
    // 0 is the value without a loaded preset. 66 here would mean that the search for Default went
    // into sub folders.
    EXPECT_FLOAT_EQ (valueOf (p, idOf (FixedParameter::plate)), 0.0f);
    EXPECT_TRUE (presetsRoot().getChildFile ("Default.TVRPreset").existsAsFile());

    // Saving the size must change the Default in the root only, although the one in Pads has the
    // same file name.
    p.saveDefaultEditorSize (1200.0f, 756.0f);
    juce::MemoryBlock after;
    sub.loadFileAsData (after);
    EXPECT_EQ (after, block);
}

TEST_F (PresetFolderTest, SetDefaultSizeStoresTheChosenSize)
{
    PluginProcessor p;
    const auto file = p.getPresetFolder().getDefaultPresetFile();

    p.saveDefaultEditorSize (1200.0f, 756.0f);
    auto xml = readPreset (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (extraOf (*xml, "ol_tvr_width"), "1200.0");
    EXPECT_EQ (extraOf (*xml, "ol_tvr_height"), "756.0");
    // The existing entry has to be updated in place. extraOf alone would not notice a second one
    // appended after it.
    EXPECT_EQ (countExtras (*xml, "ol_tvr_width"), 1);

    // A Default preset without the entries gets the chosen size too.
    for (auto* child : xml->getChildWithTagNameIterator ("EXTRA"))
        child->setAttribute ("id", "something_else");
    // Renaming the ids removes both size entries but leaves a preset that still decodes, so the
    // next save has to add them. It uses a new size, 1300 by 819, so that the values can't stem
    // from the first save.
    juce::MemoryBlock stripped;
    StateCodec::encode (*xml, stripped);
    ASSERT_TRUE (file.replaceWithData (stripped.getData(), stripped.getSize()));

    p.saveDefaultEditorSize (1300.0f, 819.0f);
    xml = readPreset (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (extraOf (*xml, "ol_tvr_width"), "1300.0");
    EXPECT_EQ (extraOf (*xml, "ol_tvr_height"), "819.0");
}

TEST_F (PresetFolderTest, SetDefaultSizeWithoutReadableDefaultWritesNothing)
{
    PluginProcessor p;
    const auto file = p.getPresetFolder().getDefaultPresetFile();
    // Overwritten after construction, so the processor is already running when its Default stops
    // being decodable. The save has to give up and leave the text as it is.
    ASSERT_TRUE (file.replaceWithText ("not a state block"));
    p.saveDefaultEditorSize (1200.0f, 756.0f);
    EXPECT_EQ (file.loadFileAsString(), "not a state block");
}

TEST_F (PresetFolderTest, SetDefaultSizeDeletesOnlyOwnDotLeftovers)
{
    PluginProcessor p;
    const auto root = presetsRoot();
    const auto outside = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory());
    // The name has the same leading dot and extension as the leftovers, so a clean-up that
    // followed either link below would delete this file.
    const auto victim = outside.getChildFile (".victim.TVRPreset");
    ASSERT_TRUE (victim.replaceWithText ("keep me"));

    const auto leftoverTop = root.getChildFile (".tmp1.TVRPreset");
    const auto leftoverSub = root.getChildFile ("Bass").getChildFile (".tmp2.TVRPreset");
    const auto normal = root.getChildFile ("Bass").getChildFile ("Deep.TVRPreset");
    ASSERT_TRUE (leftoverSub.getParentDirectory().createDirectory());
    // The content is no valid preset on purpose: both the deletion and the listing further down go
    // by name and place.
    for (const auto& f : {leftoverTop, leftoverSub, normal})
        ASSERT_TRUE (f.replaceWithText ("x"));

    // A link to a file outside, and a linked folder leading outside.
    const auto fileLink = root.getChildFile (".link.TVRPreset");
    ASSERT_EQ (symlink (victim.getFullPathName().toRawUTF8(), fileLink.getFullPathName().toRawUTF8()), 0);
    const auto folderLink = root.getChildFile ("Linked");
    ASSERT_EQ (symlink (outside.getFullPathName().toRawUTF8(), folderLink.getFullPathName().toRawUTF8()), 0);

    p.saveDefaultEditorSize (1100.0f, 700.0f);

    EXPECT_FALSE (leftoverTop.exists());
    EXPECT_FALSE (leftoverSub.exists());
    EXPECT_TRUE (normal.existsAsFile());
    EXPECT_TRUE (victim.existsAsFile());
    EXPECT_EQ (victim.loadFileAsString(), "keep me");
    // The link itself has to stay too, not just the file it points to.
    EXPECT_TRUE (fileLink.isSymbolicLink());

    const auto listed = p.getPresetFolder().findPresetFiles();
    EXPECT_TRUE (listed.contains (normal));
    EXPECT_TRUE (listed.contains (p.getPresetFolder().getDefaultPresetFile()));
    // isAChildOf compares paths, so a file reached through the linked folder would appear under
    // Linked and be caught here.
    for (const auto& f : listed)
        EXPECT_FALSE (f.isAChildOf (folderLink)) << f.getFullPathName();

    outside.deleteRecursively();
}
