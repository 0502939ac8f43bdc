#include "ProcessorTestSupport.h"
#include "processor/StateCodec.h"

using namespace ProcessorTestSupport;

// The saved states under tests/data/state-corpus: fixtures of what hosts and
// preset files hold, and the seeds of the state fuzzer (scripts/fuzz-state).
// They are rewritten only on purpose, by the disabled test at the end:
//   tavro_processor_tests --gtest_also_run_disabled_tests --gtest_filter='*WriteStateCorpus'
namespace
{
juce::File corpusFolder()
{
    return juce::File (TAVRO_TEST_DATA_DIR).getChildFile ("state-corpus");
}

juce::MemoryBlock readCorpusFile (const juce::String& name)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (corpusFolder().getChildFile (name).loadFileAsData (block)) << name;
    return block;
}

juce::MemoryBlock stateOf (PluginProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void load (PluginProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int)block.getSize());
}

// A short state as a user's hand-edited preset might be: few entries, so the
// fuzzer's mutations reach the parser's corners quickly.
const char* const smallStateXml = "<TAVRO>"
                                  "<PARAM id=\"ol_tvr_vcf1freq_s\" value=\"440\"/>"
                                  "<PARAM id=\"ol_tvr_plate_s\" value=\"25\"/>"
                                  "<PARAM id=\"tvr_amt_LFO1__VCO1_Tune\" value=\"-500\"/>"
                                  "<MODMATRIX lastSource=\"LFO1\"><SRC src=\"LFO1\" con_VCO1_Tune=\"1\"/></MODMATRIX>"
                                  "<EXTRA id=\"ol_tvr_width\" value=\"900\"/>"
                                  "</TAVRO>";
} // namespace

using StateCorpusTest = ProcessorTest;

// Blocks this processor wrote load back and save to the very same bytes: a
// change of the stored format shows up here first.
TEST_F (StateCorpusTest, SavedStatesLoadAndSaveUnchanged)
{
    for (const auto* name : {"default.tvrstate", "full.tvrstate", "routes.tvrstate"})
    {
        const auto stored = readCorpusFile (name);
        ASSERT_GT (stored.getSize(), 9u) << name;
        PluginProcessor p;
        load (p, stored);
        EXPECT_EQ (stateOf (p), stored) << name;
    }
}

// full: every value away from its default; routes: the patch with every
// route on that the golden renders play (tests/integration).
TEST_F (StateCorpusTest, StatesWithEveryRouteRestoreEveryRouteAndValue)
{
    struct Case
    {
        const char* file;
        void (*make) (PluginProcessor&);
    };
    for (const auto& c :
         {Case{"full.tvrstate", &makeEverythingNonDefault}, Case{"routes.tvrstate", &makeEveryRouteSound}})
    {
        PluginProcessor reference;
        c.make (reference);

        PluginProcessor p;
        load (p, readCorpusFile (c.file));
        EXPECT_EQ (allValues (p), allValues (reference)) << c.file;
        for (const auto& s : p.getModRouteTable())
            EXPECT_EQ (p.getConnectedTargets (s.source), s.targets) << c.file << " " << s.source;
        EXPECT_EQ (p.getLastModSource(), reference.getLastModSource()) << c.file;
    }
}

TEST_F (StateCorpusTest, SmallHandWrittenStateIsAccepted)
{
    PluginProcessor p;
    load (p, readCorpusFile ("small.tvrstate"));
    EXPECT_FLOAT_EQ (valueOf (p, idOf (FixedParameter::vcf1Freq)), 440.0f);
    EXPECT_FLOAT_EQ (valueOf (p, idOf (FixedParameter::plate)), 25.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "tvr_amt_LFO1__VCO1_Tune"), -500.0f);
    EXPECT_TRUE (p.isModConnected ("LFO1", "VCO1 Tune"));
    EXPECT_EQ ((int)p.getExtraProperty (Consts::widthKey, Consts::extraTreeType), 900);
}

// Not part of the run: rewrites the corpus files from the current processor.
TEST_F (StateCorpusTest, DISABLED_WriteStateCorpus)
{
    ASSERT_TRUE (corpusFolder().createDirectory());
    const auto write = [] (const juce::String& name, const juce::MemoryBlock& block)
    { ASSERT_TRUE (corpusFolder().getChildFile (name).replaceWithData (block.getData(), block.getSize())) << name; };

    PluginProcessor fresh;
    write ("default.tvrstate", stateOf (fresh));

    PluginProcessor full;
    makeEverythingNonDefault (full);
    write ("full.tvrstate", stateOf (full));

    PluginProcessor routes;
    makeEveryRouteSound (routes);
    write ("routes.tvrstate", stateOf (routes));

    auto xml = juce::parseXML (smallStateXml);
    ASSERT_NE (xml, nullptr);
    juce::MemoryBlock small;
    StateCodec::encode (*xml, small);
    write ("small.tvrstate", small);
}
