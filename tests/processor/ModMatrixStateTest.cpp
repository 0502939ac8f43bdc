/*
 * Drives the modulation matrix of a PluginProcessor from both ends. Connections written by key
 * text land in a state tree and in per-route flags, and processBlock turns them into a list of
 * route commands for the voices. Tests on the audio side have to raise routesDirty and run a
 * block, because a changed connection or amount alone leaves the list already sent as it was.
 * Tests that need a processor build their own, so no connection carries over from one to the next.
 */
#include "ProcessorTestSupport.h"
#include "processor/StateCodec.h"

using namespace ProcessorTestSupport;

namespace
{
// Searches the commands of the last rebuild. Null means the pair was not in the list at all, which
// differs from a command with connect set to false. The pointer leads into the processor's own
// list, so read it before the next rebuild.
const PluginProcessor::RouteCommand* findCommand (PluginProcessor& p, ModSourceId s, ModTargetId t)
{
    int count = 0;
    const auto* commands = p.getLastRouteRebuild (count);
    for (int i = 0; i < count; ++i)
        if (commands[i].source == s && commands[i].target == t)
            return commands + i;
    return nullptr;
}

// Raises the flag by hand and runs one block, since the rebuild happens inside processBlock. Call
// prepareToPlay first.
void rebuild (PluginProcessor& p)
{
    p.routesDirty.store (true);
    juce::AudioBuffer<double> buffer (2, 32);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}
} // namespace

using ModMatrixStateTest = ProcessorTest;

TEST_F (ModMatrixStateTest, FreshStateHasNoMatrixUntilWritten)
{
    // The type is picked up by the AudioProcessor constructor, so it must be set before p is built
    // and put back afterwards, or later processors would count as AAX too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX); // no preset load
    PluginProcessor p;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    EXPECT_TRUE (p.getLastModSource().isEmpty());
    EXPECT_FALSE (p.findModMatrixTree().isValid());
    EXPECT_FALSE (p.isModConnected ("LFO1", "VCO1 Tune"));
    // Asked again after the query above, to show that reading a connection does not create the
    // matrix.
    EXPECT_FALSE (p.findModMatrixTree().isValid());

    p.setModConnection ("LFO1", "VCO1 Tune", true);
    // A ValueTree is a reference to shared data, so m also shows the disconnect further down
    // without being fetched again.
    const auto m = p.findModMatrixTree();
    ASSERT_TRUE (m.isValid());
    ASSERT_EQ (m.getNumChildren(), 1);
    EXPECT_EQ (m.getChild (0).getType().toString(), "SRC");
    EXPECT_EQ (m.getChild (0)["src"].toString(), "LFO1");
    EXPECT_TRUE ((bool)m.getChild (0)["con_VCO1_Tune"]);
    EXPECT_EQ (p.getConnectedTargets ("LFO1"), juce::StringArray ("VCO1 Tune"));
    // The flags are addressed by position in the key lists: 11 is LFO1 and 1 is VCO1 Tune.
    EXPECT_TRUE (p.getRouteConnectionFlag (11, 1));

    // Makes connect and disconnect two undo steps. In a single transaction, undo would revert both
    // and the route would stay unconnected.
    p.getUndoManager().beginNewTransaction(); // the panel's gesture boundary
    p.setModConnection ("LFO1", "VCO1 Tune", false);
    // Disconnecting writes false and keeps the property, so a group can hold entries that are off.
    EXPECT_TRUE (m.getChild (0).hasProperty ("con_VCO1_Tune"));
    EXPECT_FALSE ((bool)m.getChild (0)["con_VCO1_Tune"]);
    EXPECT_TRUE (p.getConnectedTargets ("LFO1").isEmpty());
    EXPECT_FALSE (p.getRouteConnectionFlag (11, 1));

    // Undo brings the connection (and the flag the audio thread reads) back.
    p.getUndoManager().undo();
    EXPECT_TRUE (p.isModConnected ("LFO1", "VCO1 Tune"));
    EXPECT_TRUE (p.getRouteConnectionFlag (11, 1));
}

TEST_F (ModMatrixStateTest, LoadKeepsFirstDuplicateGroupAndIgnoresOtherCase)
{
    PluginProcessor p;
    const auto block = []
    {
        // Four groups go in and three remain. The second EG3 group is dropped whole rather than
        // merged, so its VCO1 Tune connection goes with it.
        auto xml = juce::parseXML ("<TAVRO><MODMATRIX lastSource=\"EG3\">"
                                   "<SRC src=\"EG3\" con_VCF1_Freq=\"0\"/>"
                                   "<SRC src=\"EG3\" con_VCF1_Freq=\"1\" con_VCO1_Tune=\"1\"/>"
                                   "<SRC src=\"lfo1\" con_VCO1_Tune=\"1\"/>"
                                   "<SRC src=\"KB\" con_VCF1_Freq=\"yes\"/>"
                                   "</MODMATRIX></TAVRO>");
        juce::MemoryBlock b;
        StateCodec::encode (*xml, b);
        return b;
    }();
    p.setStateInformation (block.getData(), (int)block.getSize());

    const auto m = p.findModMatrixTree();
    ASSERT_EQ (m.getNumChildren(), 3);
    EXPECT_FALSE (p.isModConnected ("EG3", "VCF1 Freq"));
    EXPECT_FALSE (p.isModConnected ("EG3", "VCO1 Tune"));
    // Keys are matched by exact case: the lfo1 group survives as data at index 1 but does not
    // answer for LFO1.
    EXPECT_EQ (m.getChild (1)["src"].toString(), "lfo1") << "kept";
    EXPECT_FALSE (p.isModConnected ("LFO1", "VCO1 Tune"));
    EXPECT_TRUE (p.isModConnected ("KB", "VCF1 Freq")) << "framework's text-to-bool";
    // 7 is KB and 18 is VCF1 Freq in the key lists. As a ModTargetId the same target is 11, so the
    // two numberings must not be mixed.
    EXPECT_TRUE (p.getRouteConnectionFlag (7, 18));
    EXPECT_EQ (p.getLastModSource(), "EG3");
    // Loading a state is not an undoable step.
    EXPECT_FALSE (p.getUndoManager().canUndo());
}

TEST_F (ModMatrixStateTest, RebuildSendsEveryAllowedRouteWithCurvedAmounts)
{
    PluginProcessor p;
    p.prepareToPlay (44100.0, 32);
    p.setModConnection ("LFO2", "M Tune", true);
    p.setModConnection ("LFO1", "VCF1 Freq", true);
    p.setModConnection ("LFO1", "EG3 Dec", true); // not an allowed route: stored, never sent
    // Amounts are set in parameter units of up to 1000 and sent as a fraction, so 500 becomes 0.5
    // before the curve.
    setParameter (p, "tvr_amt_LFO2__M_Tune", 500.0f);
    setParameter (p, "tvr_amt_LFO1__VCF1_Freq", -500.0f);
    setParameter (p, "tvr_amt_LFO1__VCO1_Tune", -500.0f);
    rebuild (p);

    int count = 0;
    const auto* commands = p.getLastRouteRebuild (count);
    // Unconnected routes are sent as well, with connect false, so the count matches the whole
    // table and not just the connections.
    EXPECT_EQ (count, p.getModRouteTable().getNumRoutes());
    EXPECT_FALSE (p.routesDirty.load());

    const auto* lfo2Tune = findCommand (p, ModSourceId::lfo2, ModTargetId::masterTune);
    ASSERT_NE (lfo2Tune, nullptr);
    EXPECT_TRUE (lfo2Tune->connect);
    EXPECT_NEAR (lfo2Tune->amount, std::pow (0.5, 1.5), 1e-6);

    const auto* lfo1Freq = findCommand (p, ModSourceId::lfo1, ModTargetId::vcf1Freq);
    ASSERT_NE (lfo1Freq, nullptr);
    EXPECT_TRUE (lfo1Freq->connect);
    EXPECT_FLOAT_EQ (lfo1Freq->amount, -0.5f) << "no curve off pitch";

    const auto* lfo1Tune = findCommand (p, ModSourceId::lfo1, ModTargetId::vco1Tune);
    ASSERT_NE (lfo1Tune, nullptr);
    EXPECT_FALSE (lfo1Tune->connect);
    // The curve works on the size and keeps the sign: -500 gives -0.5, and 0.5 to the power 1.5 is
    // 0.3536, sent as -0.3536. A plain pow of -0.5 would be NaN.
    EXPECT_NEAR (lfo1Tune->amount, -std::pow (0.5, 1.5), 1e-6);
    EXPECT_NEAR (lfo1Tune->amount, -0.3536, 1e-4);

    EXPECT_EQ (findCommand (p, ModSourceId::lfo1, ModTargetId::eg3Decay), nullptr);

    // Sources in key order, each source's connected routes first.
    int lastSource = -1;
    bool seenUnconnected = false;
    for (int i = 0; i < count; ++i)
    {
        const int s = sourceIndexOf (commands[i].source);
        // Indices must rise at each change of source, so the commands of one source form a single
        // unbroken run.
        if (s != lastSource)
        {
            ASSERT_GT (s, lastSource);
            lastSource = s;
            seenUnconnected = false;
        }
        // For LFO1 this puts VCF1 Freq ahead of its 25 unconnected routes, although VCO1 Tune
        // comes earlier in the route table.
        if (!commands[i].connect)
            seenUnconnected = true;
        else
            ASSERT_FALSE (seenUnconnected) << "connected after unconnected";
    }

    // Clean: a block without routesDirty sends nothing new.
    setParameter (p, "tvr_amt_LFO2__M_Tune", -1000.0f);
    juce::AudioBuffer<double> buffer (2, 32);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    // A rebuild would have sent -1 here; the old 0.3536 shows that none took place.
    EXPECT_NEAR (findCommand (p, ModSourceId::lfo2, ModTargetId::masterTune)->amount, std::pow (0.5, 1.5), 1e-6);
}

TEST_F (ModMatrixStateTest, CurveTable)
{
    const int lfo1 = sourceIndexOf (ModSourceId::lfo1);
    const int lfo2 = sourceIndexOf (ModSourceId::lfo2);
    const int eg1 = sourceIndexOf (ModSourceId::eg1);
    const int vco3Tune = targetIndexOf (ModTargetId::vco3Tune);
    const int vcf2Freq = targetIndexOf (ModTargetId::vcf2Freq);
    // Only an LFO driving a pitch target is curved: 0.25 to the power 1.5 is 0.125. Full scale
    // stays at 1, and a filter target, an envelope source or a target index of -1 leaves the
    // amount unchanged.
    EXPECT_NEAR (PluginProcessor::curveModAmount (lfo1, vco3Tune, 0.25f), 0.125f, 1e-7);
    EXPECT_FLOAT_EQ (PluginProcessor::curveModAmount (lfo2, vco3Tune, -1.0f), -1.0f);
    EXPECT_FLOAT_EQ (PluginProcessor::curveModAmount (lfo2, vcf2Freq, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ (PluginProcessor::curveModAmount (eg1, vco3Tune, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ (PluginProcessor::curveModAmount (lfo1, -1, 0.25f), 0.25f);
}

TEST_F (ModMatrixStateTest, RouteListsFollowTheFlags)
{
    PluginProcessor p;
    p.setModConnection ("VELO", "VCA OUT", true);
    setParameter (p, "tvr_amt_VELO__VCA_OUT", 700.0f);
    const auto connected = p.getConnectedRoutes ("VELO");
    ASSERT_EQ (connected.size(), 1u);
    EXPECT_EQ (connected[0].target, "VCA OUT");
    EXPECT_FLOAT_EQ (connected[0].amount, 700.0f);
    // Connected and unconnected routes together make up the allowed list: VELO offers 18, so 17
    // are left.
    EXPECT_EQ ((int)p.getUnconnectedRoutes ("VELO").size(),
               p.getModRouteTable().getTargetsForSource ("VELO").size() - 1);
    // VELO may not drive EG3 Dec, so the pair has no amount parameter and reads as 0.
    EXPECT_EQ (p.getModAmount ("VELO", "EG3 Dec"), 0.0f);
    EXPECT_TRUE (p.getConnectedTargets ("NOPE").isEmpty());
}

// Reads never create anything. What the tree holds at construction depends on
// the format: the Default preset's load (not in AAX) leaves an empty MODMATRIX.
TEST_F (ModMatrixStateTest, ReadsLeaveTheTreeAsTheyFoundIt)
{
    const struct
    {
        const char* what;
        juce::AudioProcessor::WrapperType type;
        bool matrixAtConstruction;
    } cases[] = {
        {"AAX: no preset load", juce::AudioProcessor::wrapperType_AAX, false},
        {"VST3: the Default preset loaded", juce::AudioProcessor::wrapperType_VST3, true},
    };

    // A copy of the key list with an empty and an unknown key added, since a query with a bad key
    // must not create a group either.
    auto sources = Consts::modSourceNames;
    sources.addArray ({"", "Nope"});
    for (const auto& c : cases)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.type);
        PluginProcessor p;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        const auto matrix = p.findModMatrixTree();
        ASSERT_EQ (matrix.isValid(), c.matrixAtConstruction) << c.what;
        // An invalid ValueTree reports no children and no properties, so these checks hold for
        // both cases.
        EXPECT_EQ (matrix.getNumChildren(), 0) << c.what;
        EXPECT_EQ (matrix.getNumProperties(), 0) << c.what;
        // The whole state is compared as text, which also catches a write outside the matrix.
        const auto before = p.getValueTreeState().state.toXmlString();

        EXPECT_EQ (p.getLastModSource(), juce::String()) << c.what;
        for (const auto& source : sources)
        {
            EXPECT_TRUE (p.getConnectedTargets (source).isEmpty()) << c.what << " " << source;
            EXPECT_EQ (p.getUnconnectedTargets (source), p.getModRouteTable().getTargetsForSource (source));
            EXPECT_TRUE (p.getConnectedRoutes (source).empty()) << c.what << " " << source;
            for (const auto& target : Consts::modTargetNames)
                EXPECT_FALSE (p.isModConnected (source, target)) << c.what << " " << source << " " << target;
        }

        EXPECT_EQ (p.getValueTreeState().state.toXmlString(), before) << c.what;
        EXPECT_FALSE (p.getUndoManager().canUndo()) << c.what;
    }
}

// The matrix panel raises routesDirty itself after a change: until then the
// voice layer keeps its routes.
TEST_F (ModMatrixStateTest, AConnectionReachesTheVoicesOnlyOnceRoutesAreDirty)
{
    PluginProcessor p;
    p.prepareToPlay (44100.0, 32);
    juce::AudioBuffer<double> buffer (2, 32);
    juce::MidiBuffer midi;
    // Uses up a rebuild still pending from construction or preparation, so that the flag starts
    // out clear.
    p.processBlock (buffer, midi);
    ASSERT_FALSE (p.routesDirty.load());

    // Takes the enum values, not the key-list positions that getRouteConnectionFlag expects.
    const auto applied = [&p]
    { return p.getSynth().isMatrixRouteApplied ((int)ModSourceId::lfo1, (int)ModTargetId::vco1Tune); };
    p.setModConnection ("LFO1", "VCO1 Tune", true);
    EXPECT_FALSE (p.routesDirty.load());
    p.processBlock (buffer, midi);
    EXPECT_FALSE (applied());

    p.routesDirty.store (true);
    p.processBlock (buffer, midi);
    EXPECT_TRUE (applied());
}
