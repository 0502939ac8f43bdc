#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <set>

namespace
{
// A folder under the system's temporary folder, removed afterwards.
struct ScratchFolder
{
    juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tavro-artwork-test", "");
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
};
} // namespace

// The build drew the embedded pictures; drawing them again, one at a time on a
// single thread where the build used several, gives the same bytes. So the
// pictures depend on nothing but the generator and the font, and what is
// embedded is what the generator draws now.
TEST (ArtworkGeneratorTest, AFreshRunGivesTheEmbeddedBytes)
{
    ScratchFolder scratch;
    const auto font = scratch.folder.getChildFile ("Unifont.otf");
    ASSERT_TRUE (font.replaceWithData (BinaryData::Unifont_otf, (size_t)BinaryData::Unifont_otfSize));
    const auto out = scratch.folder.getChildFile ("images");

    juce::ChildProcess generator;
    ASSERT_TRUE (generator.start (juce::StringArray{TAVRO_ARTWORK_EXE, "--font", font.getFullPathName(), "--out",
                                                    out.getFullPathName(), "--jobs", "1"}));
    const auto output = generator.readAllProcessOutput();
    ASSERT_TRUE (generator.waitForProcessToFinish (120000));
    ASSERT_EQ (generator.getExitCode(), 0u) << output;

    std::set<juce::String> drawn, embedded;
    for (const auto& file : out.findChildFiles (juce::File::findFiles, false, "*"))
    {
        const auto name = file.getFileName();
        drawn.insert (name);
        SCOPED_TRACE (name);
        int size = 0;
        const char* data = BinaryData::getNamedResource (name.replaceCharacter ('.', '_').toRawUTF8(), size);
        ASSERT_NE (data, nullptr);
        juce::MemoryBlock fresh;
        ASSERT_TRUE (file.loadFileAsData (fresh));
        EXPECT_TRUE (fresh.getSize() == (size_t)size && std::memcmp (fresh.getData(), data, (size_t)size) == 0);
    }
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (juce::String (BinaryData::originalFilenames[i]).endsWith (".png"))
            embedded.insert (BinaryData::originalFilenames[i]);
    EXPECT_EQ (drawn, embedded);
}
