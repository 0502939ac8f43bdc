#include "ProcessorTestSupport.h"
#include "processor/StateCodec.h"

using namespace ProcessorTestSupport;

namespace
{
using LoadStateBlock = ProcessorTest;

juce::MemoryBlock encoded (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    if (auto xml = juce::parseXML (xmlText))
        StateCodec::encode (*xml, block);
    return block;
}

// The preset browser must know whether a block was taken; a host sees the
// same load through setStateInformation, which reports nothing.
TEST_F (LoadStateBlock, SaysWhetherTheBlockReplacedTheState)
{
    PluginProcessor source;
    makeEverythingNonDefault (source);
    juce::MemoryBlock ours;
    source.getStateInformation (ours);

    const struct
    {
        const char* name;
        juce::MemoryBlock block;
        bool taken;
    } cases[] = {
        {"our own state", ours, true},
        {"an empty block", {}, false},
        {"text that is no state", juce::MemoryBlock ("not a state", 11), false},
        {"another plug-in's root", encoded ("<OTHER><PARAM id=\"ol_tvr_output_s\" value=\"3\"/></OTHER>"), false},
    };
    for (const auto& c : cases)
    {
        PluginProcessor p;
        const auto before = allValues (p);
        p.stateRestored.store (false);
        const bool taken = p.loadStateBlock (c.block.getData(), (int)c.block.getSize());
        EXPECT_EQ (taken, c.taken) << c.name;
        EXPECT_EQ (allValues (p) == before, !c.taken) << c.name;
        // Taken or not, the editor hears of the load as before.
        EXPECT_TRUE (p.stateRestored.load()) << c.name;
    }
}
} // namespace
