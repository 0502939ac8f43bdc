/*
 * Exercises how PluginProcessor saves its state to a binary block and restores it, with good,
 * damaged and hostile-shaped input. The helpers form a small pipeline: stateOf produces a block,
 * blockOf and rawBlockOf build one from text, and load hands it to the processor. The tests then
 * compare parameter values, extra properties, mod routes, flags and undo history before and after.
 * Because a refused block must look different from an accepted one, many tests first put the
 * processor in a known state that the block would disturb.
 */
#include "ProcessorTestSupport.h"
#include "processor/StateCodec.h"

#include <random>

using namespace ProcessorTestSupport;

namespace
{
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

// Text goes through the XML parser and then StateCodec, so the block has the form our own writer
// gives it. Text that does not parse yields an empty block, which a test would then load without
// any warning; use rawBlockOf for malformed or unusual text.
juce::MemoryBlock blockOf (const juce::String& xmlText)
{
    auto xml = juce::parseXML (xmlText);
    juce::MemoryBlock block;
    if (xml != nullptr)
        StateCodec::encode (*xml, block);
    return block;
}

// A block around any text, bypassing our own XML writer.
juce::MemoryBlock rawBlockOf (const juce::String& text)
{
    juce::MemoryBlock block;
    // The false makes the stream overwrite the block from its start instead of appending to it.
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    // The length counts only the UTF-8 text, not the eight header bytes or the closing zero. For
    // "<a/>" it is 4 and the whole block is 4 + 4 + 4 + 1 = 13 bytes.
    out.writeInt ((int)text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    // The stream grows the block in larger steps than it needs and trims it on flush. The return
    // value is formed before the stream's destructor runs, so without this call the block could
    // come back with surplus bytes at its end.
    out.flush();
    return block;
}

} // namespace

using ProcessorStateTest = ProcessorTest;

TEST_F (ProcessorStateTest, RoundTripIntoAFreshProcessorIsExact)
{
    PluginProcessor source;
    makeEverythingNonDefault (source);
    const auto saved = stateOf (source);

    PluginProcessor fresh;
    // Each value must differ between the two processors before the load. A parameter that happened
    // to match already would pass the comparison below even if it were never restored.
    for (size_t i = 0; i < allValues (fresh).size(); ++i)
        ASSERT_NE (allValues (fresh)[i], allValues (source)[i]) << source.getParameterIdList()[(int)i];

    load (fresh, saved);
    EXPECT_EQ (allValues (fresh), allValues (source));
    // Saving the restored processor must give the same bytes, which also covers tree content that
    // the value comparison does not look at.
    EXPECT_EQ (stateOf (fresh), saved);

    for (const auto& s : source.getModRouteTable())
        EXPECT_EQ (fresh.getConnectedTargets (s.source), s.targets) << s.source;
    EXPECT_EQ (fresh.getLastModSource(), "LFO2");
    EXPECT_EQ (fresh.getExtraProperty (Consts::presetNameKey, Consts::extraTreeType).toString(), "Bass/Deep");
    // Extra properties travel as XML attributes and come back as text, so the width is converted
    // to a number before it is compared.
    EXPECT_EQ ((double)fresh.getExtraProperty (Consts::widthKey, Consts::extraTreeType), 1200.0);
    EXPECT_TRUE (fresh.stateRestored.load());
    EXPECT_TRUE (fresh.routesDirty.load());
}

TEST_F (ProcessorStateTest, BlockIsTheFrameworksBinaryXml)
{
    PluginProcessor p;
    const auto block = stateOf (p);
    // Nine bytes is the size of a block with no text: four of magic number, four of length and one
    // closing zero. The checks below index into the block, so this has to stop the test when it
    // fails.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32)block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The framework reads what we write, and we read what it writes.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "TAVRO");
    EXPECT_EQ (xml->getNumChildElements() >= PluginProcessor::numParameters, true);
    juce::MemoryBlock theirs;
    juce::AudioProcessor::copyXmlToBinary (*xml, theirs);
    // Comparing whole blocks, not just the parsed content, means that attribute order and text
    // formatting must match the framework's writer too.
    EXPECT_EQ (theirs, block);
}

// Three groups of input share one processor. The first must leave the values exactly as they were,
// the second is a good block cut short, where values may change but must stay in range, and the
// third is a set of stored files that must also save and reload stably.
TEST_F (ProcessorStateTest, CorpusOfBadBlocksNeverChangesParametersOrCrashes)
{
    PluginProcessor donor;
    makeEverythingNonDefault (donor);
    const auto good = stateOf (donor);

    std::vector<juce::MemoryBlock> unchanged;
    unchanged.emplace_back();                   // empty
    unchanged.emplace_back (good.getData(), 8); // header only
    unchanged.push_back (blockOf ("<OTHERSYNTH><PARAM id=\"ol_tvr_vcf1freq_s\" value=\"5\"/></OTHERSYNTH>"));
    {
        juce::MemoryBlock wrongMagic (good);
        // The magic number is stored low byte first, so this turns 0x56 into 0x03 and leaves a
        // perfectly good state behind a wrong header.
        static_cast<char*> (wrongMagic.getData())[0] ^= 0x55;
        unchanged.push_back (wrongMagic);
    }
    // The fixed seed gives the same garbage on every run, so a failure can be repeated.
    std::mt19937 random (1234);
    for (int i = 0; i < 20; ++i)
    {
        // Sizes run from 1 to 4096, so the empty block stays a case of its own.
        juce::MemoryBlock garbage ((size_t)(random() % 4096 + 1));
        for (size_t b = 0; b < garbage.getSize(); ++b)
            static_cast<juce::uint8*> (garbage.getData())[b] = (juce::uint8)random();
        unchanged.push_back (garbage);
        // Garbage after a valid header and length.
        juce::MemoryBlock framed (good.getData(), 8);
        // The eight copied bytes still state the length of the donor's text, which need not agree
        // with the amount of garbage that follows.
        framed.append (garbage.getData(), garbage.getSize());
        unchanged.push_back (framed);
    }
    {
        // Nested far deeper than the parser's recursion should be trusted with.
        juce::MemoryOutputStream deep;
        // The elements are opened and never closed, so a recursive parser would go down 100001
        // levels before it could notice the missing end tags.
        deep << "<TAVRO>";
        for (int i = 0; i < 100000; ++i)
            deep << "<a>";
        unchanged.push_back (rawBlockOf (deep.toString()));
    }
    {
        // Larger than the cap.
        juce::MemoryBlock huge (good);
        // The added bytes are zeroed and the original header and text stay intact at the front, so
        // the size is what sets this block apart from a loadable one.
        huge.setSize (StateCodec::maximumBlockSize + 16, true);
        unchanged.push_back (huge);
    }

    // The framework's parser never returns from a processing instruction
    // followed by text inside an element.
    unchanged.push_back (rawBlockOf ("<TAVRO><PARAM id=\"ol_tvr_plate_s\" value=\"40\"/><?x?>a</TAVRO>"));
    // Here the instruction comes after the root has closed. The plate PARAM in these blocks is
    // well formed, giving a partial load something to apply that the value comparison could catch.
    unchanged.push_back (
        rawBlockOf ("<?xml version=\"1.0\"?><TAVRO><PARAM id=\"ol_tvr_plate_s\" value=\"40\"/></TAVRO><?x?>"));
    {
        // Shapes that would load for minutes: wider than any element of ours.
        juce::MemoryOutputStream attributes, groups;
        attributes << "<TAVRO><PARAM id=\"ol_tvr_plate_s\" value=\"40\"/><EXTRA id=\"k\"";
        // The loop adds one attribute more than the cap, on top of the id already written.
        // WidestElementsWithinTheCapsStillLoad covers the other side of both limits.
        for (int i = 0; i <= StateCodec::maximumAttributes; ++i)
            attributes << " a" << i << "=\"\"";
        attributes << "/></TAVRO>";
        unchanged.push_back (rawBlockOf (attributes.toString()));
        groups << "<TAVRO><PARAM id=\"ol_tvr_plate_s\" value=\"40\"/><MODMATRIX>";
        // Counting up to and including the cap writes one SRC too many.
        for (int i = 0; i <= StateCodec::maximumChildrenBelowRoot; ++i)
            groups << "<SRC src=\"EG3\" con_VCF1_Freq=\"1\"/>";
        groups << "</MODMATRIX></TAVRO>";
        unchanged.push_back (rawBlockOf (groups.toString()));
    }

    PluginProcessor p;
    const auto before = allValues (p);
    for (const auto& block : unchanged)
    {
        // Both flags are cleared before each load, so finding them set afterwards proves that this
        // load set them. Even a refused block has to raise them and leave a valid mod matrix tree.
        p.routesDirty.store (false);
        p.stateRestored.store (false);
        load (p, block);
        ASSERT_EQ (allValues (p), before);
        EXPECT_TRUE (p.routesDirty.load());
        EXPECT_TRUE (p.stateRestored.load());
        EXPECT_TRUE (p.findModMatrixTree().isValid());
    }

    // A failed ASSERT inside the lambda returns from the lambda only, so the loops that call it go
    // on to the next input. The label passed in tells which input was at fault.
    const auto expectSaneValues = [&p] (const juce::String& what)
    {
        for (const auto& id : p.getParameterIdList())
        {
            const auto* parameter = p.getValueTreeState().getParameter (id);
            const float v = valueOf (p, id);
            ASSERT_TRUE (std::isfinite (v)) << what << ": " << id;
            ASSERT_GE (v, parameter->getNormalisableRange().start) << what << ": " << id;
            ASSERT_LE (v, parameter->getNormalisableRange().end) << what << ": " << id;
        }
    };

    // Truncated at every 64th byte: whatever survives, every value is sane.
    for (size_t size = 0; size < good.getSize(); size += 64)
    {
        juce::MemoryBlock truncated (good.getData(), size);
        // The values left by one truncated load are the starting point of the next, which is why
        // only ranges are checked here and not exact values.
        load (p, truncated);
        expectSaneValues (juce::String ((int)size) + " bytes");
    }

    // Inputs the state fuzzer found. Each is loaded twice, since some faults
    // show only when a parameter already holds the value a block clamps to.
    // Then the saved block holds exactly the parameters' values and survives
    // a load unchanged.
    const auto findings = juce::File (TAVRO_TEST_DATA_DIR)
                              .getChildFile ("state-fuzz-findings")
                              .findChildFiles (juce::File::findFiles, false, "*.tvrstate");
    // A missing or empty folder would make the loop below pass without testing anything.
    ASSERT_FALSE (findings.isEmpty());
    for (const auto& file : findings)
    {
        const auto name = file.getFileName();
        juce::MemoryBlock input;
        ASSERT_TRUE (file.loadFileAsData (input)) << name;
        load (p, input);
        load (p, input);
        expectSaneValues (name);

        const auto saved = stateOf (p);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
        ASSERT_NE (xml, nullptr) << name;
        for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        {
            const auto id = child->getStringAttribute ("id");
            // A saved tree can hold PARAM entries whose id matches no parameter. They have no
            // value to compare with, so they are passed over.
            if (p.getValueTreeState().getParameter (id) != nullptr)
            {
                // The attribute is read as a double but the parameter holds a float, so it is
                // narrowed first to make an exact comparison possible.
                ASSERT_EQ ((float)child->getDoubleAttribute ("value"), valueOf (p, id)) << name << ": " << id;
            }
        }
        load (p, saved);
        EXPECT_EQ (stateOf (p), saved) << name;
    }
}

TEST_F (ProcessorStateTest, OutOfRangeValueIsSavedAsTheParameterHoldsIt)
{
    // The parameter already holds the clamped value, so the framework's flush
    // sees no change and would leave the stored text in the tree.
    PluginProcessor p;
    const auto plate = idOf (FixedParameter::plate);
    // Plate starts at 100, the very value that 9010 clamps to, so even the first load brings no
    // change of value for it.
    setParameter (p, plate, 100.0f);
    const auto block = blockOf ("<TAVRO><PARAM id=\"ol_tvr_plate_s\" value=\"9010\"/>"
                                "<PARAM id=\"ol_tvr_vcf1freq_s\" value=\"-7\"/></TAVRO>");
    load (p, block);
    // VCF1 moves to its minimum in the first load. Only in this second one are both parameters
    // already at their clamped values, so the repeat is needed to cover VCF1 as well.
    load (p, block);
    ASSERT_FLOAT_EQ (valueOf (p, plate), 100.0f);
    const auto minimumFreq =
        p.getValueTreeState().getParameter (idOf (FixedParameter::vcf1Freq))->getNormalisableRange().start;
    ASSERT_FLOAT_EQ (valueOf (p, idOf (FixedParameter::vcf1Freq)), minimumFreq);

    const auto saved = stateOf (p);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int)saved.getSize());
    ASSERT_NE (xml, nullptr);
    // Reading the saved XML directly shows what was stored. Loading it again would clamp 9010 to
    // 100 and hide the difference.
    EXPECT_EQ (xml->getChildByAttribute ("id", plate)->getDoubleAttribute ("value"), 100.0);
    EXPECT_FLOAT_EQ (
        (float)xml->getChildByAttribute ("id", idOf (FixedParameter::vcf1Freq))->getDoubleAttribute ("value"),
        minimumFreq);
    EXPECT_FALSE (p.getUndoManager().canUndo());
}

TEST_F (ProcessorStateTest, RepeatedAttributeReadsTheFirstAndSavesIt)
{
    PluginProcessor p;
    // The raw block keeps both copies of each attribute as written. In the matrix, the attribute
    // name is the target's name with a con_ prefix and an underscore for the space, so
    // con_VCO1_Tune means "VCO1 Tune".
    load (p, rawBlockOf ("<TAVRO><PARAM id=\"ol_tvr_plate_s\" value=\"25\" value=\"90\"/>"
                         "<MODMATRIX><SRC src=\"LFO1\" con_VCO1_Tune=\"1\" con_VCO1_Tune=\"0\"/></MODMATRIX>"
                         "</TAVRO>"));
    ASSERT_FLOAT_EQ (valueOf (p, idOf (FixedParameter::plate)), 25.0f);
    ASSERT_TRUE (p.isModConnected ("LFO1", "VCO1 Tune"));

    // Saved and loaded again, nothing swaps.
    PluginProcessor fresh;
    load (fresh, stateOf (p));
    EXPECT_FLOAT_EQ (valueOf (fresh, idOf (FixedParameter::plate)), 25.0f);
    EXPECT_TRUE (fresh.isModConnected ("LFO1", "VCO1 Tune"));
    // The route is also kept as a flag addressed by source and target index, and it must agree
    // with the connection read by name.
    EXPECT_TRUE (fresh.getRouteConnectionFlag (Consts::modSourceNames.indexOf ("LFO1"),
                                               Consts::modTargetNames.indexOf ("VCO1 Tune")));
}

TEST_F (ProcessorStateTest, WrongRootCreatesEmptyModMatrixAndKeepsParameters)
{
    PluginProcessor p;
    // Passing nullptr as the undo manager keeps this removal out of the history.
    p.getValueTreeState().state.removeChild (p.findModMatrixTree(), nullptr);
    ASSERT_FALSE (p.findModMatrixTree().isValid());
    // The block below asks for 50, so a value still at 500 shows that nothing under the foreign
    // root was applied.
    setParameter (p, idOf (FixedParameter::vcf1Freq), 500.0f);

    load (p, blockOf ("<NOTTAVRO><PARAM id=\"ol_tvr_vcf1freq_s\" value=\"50\"/></NOTTAVRO>"));
    EXPECT_FLOAT_EQ (valueOf (p, idOf (FixedParameter::vcf1Freq)), 500.0f);
    EXPECT_TRUE (p.findModMatrixTree().isValid());
    EXPECT_EQ (p.findModMatrixTree().getNumChildren(), 0);
    EXPECT_FALSE (p.getUndoManager().canUndo());
}

TEST_F (ProcessorStateTest, RootNameIsComparedIgnoringCaseAndStoredAsOurs)
{
    PluginProcessor p;
    load (p, blockOf ("<tavro><PARAM id=\"ol_tvr_vcf1freq_s\" value=\"50\"/></tavro>"));
    EXPECT_FLOAT_EQ (valueOf (p, idOf (FixedParameter::vcf1Freq)), 50.0f);
    EXPECT_EQ (p.getValueTreeState().state.getType().toString(), "TAVRO");
}

TEST_F (ProcessorStateTest, NonFiniteValuesAndForeignChildrenDoNotDriveParameters)
{
    PluginProcessor p;
    // Moving the resonance first gives the fallback something to overwrite: a value that cannot be
    // used must reset the parameter to its default, not leave the current setting in place.
    setParameter (p, idOf (FixedParameter::vcf1Res), 0.5f);
    // 1e999 is too large for a double and becomes infinity when parsed. The last two children
    // carry parameter ids under tags other than PARAM, and only PARAM may set a parameter.
    load (p, blockOf ("<TAVRO>"
                      "<PARAM id=\"ol_tvr_vcf1freq_s\" value=\"nan\"/>"
                      "<PARAM id=\"ol_tvr_vcf2freq_s\" value=\"inf\"/>"
                      "<PARAM id=\"ol_tvr_vcf1res_s\" value=\"1e999\"/>"
                      "<PARAM id=\"ol_tvr_plate_s\" value=\"40\"/>"
                      "<EXTRA id=\"ol_tvr_bypass_b\" value=\"1\"/>"
                      "<MODMATRIX id=\"ol_tvr_output_s\" value=\"12\"/>"
                      "</TAVRO>"));

    const auto defaultOf = [&p] (FixedParameter f)
    {
        auto* parameter = p.getValueTreeState().getParameter (idOf (f));
        // getDefaultValue is normalised to 0..1, so it is converted to the parameter's own units
        // before it is compared with valueOf.
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    };
    for (const auto f : {FixedParameter::vcf1Freq, FixedParameter::vcf2Freq, FixedParameter::vcf1Res})
    {
        EXPECT_TRUE (std::isfinite (valueOf (p, idOf (f))));
        EXPECT_FLOAT_EQ (valueOf (p, idOf (f)), defaultOf (f)) << idOf (f);
    }
    EXPECT_FLOAT_EQ (valueOf (p, idOf (FixedParameter::plate)), 40.0f);
    EXPECT_FLOAT_EQ (valueOf (p, idOf (FixedParameter::bypass)), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (p, idOf (FixedParameter::vcaOut)), 0.0f);
}

TEST_F (ProcessorStateTest, TextThatIsNotWhollyANumberLoadsTheDefault)
{
    // Regression: "abc" and "" loaded as 0 (VCF1 at 1 Hz: closed), "12abc" as 12.
    // The trimmed text is read as a whole, a number (in Hz) or none at all.
    constexpr float none = -1.0f;
    // The marker none is -1, which no accepted text can produce, because the lowest frequency
    // expected here is 1 Hz.
    struct Case
    {
        const char* text;
        float hz;
    };
    // Spaces around a number are trimmed but a space within it is not allowed, so " 12 " gives 12
    // while "12 34" gives the default. Exponents count as part of the number: "2.5e2" is 250, and
    // "3.0e-1" is 0.3, which is then raised to 1.
    const Case cases[] = {{"abc", none},    {"", none},       {"   ", none},     {"1e999", none}, {"nan", none},
                          {"-inf", none},   {"12abc", none},  {"12 34", none},   {"0x20", none},  {"1,5", none},
                          {"e5", none},     {"5e", none},     {"-", none},       {".", none},     {" 12 ", 12.0f},
                          {"12", 12.0f},    {"+300", 300.0f}, {"2.5e2", 250.0f}, {".5e1", 5.0f},  {"7.", 7.0f},
                          {"3.0e-1", 1.0f}, {"-7", 1.0f}}; // the last two below the range: its start, 1 Hz

    const auto id = idOf (FixedParameter::vcf1Freq);
    for (const auto& c : cases)
    {
        PluginProcessor p;
        // None of the cases expects 500, so a load that left the parameter alone cannot be
        // mistaken for the right result.
        setParameter (p, id, 500.0f);
        auto* freq = p.getValueTreeState().getParameter (id);
        const float defaultHz = freq->convertFrom0to1 (freq->getDefaultValue());
        load (p, blockOf (juce::String ("<TAVRO><PARAM id=\"ol_tvr_vcf1freq_s\" value=\"") + c.text + "\"/></TAVRO>"));
        EXPECT_FLOAT_EQ (valueOf (p, id), c.hz == none ? defaultHz : c.hz) << '"' << c.text << '"';
    }
}

TEST_F (ProcessorStateTest, HugeExtraListIsRefusedAndALongOneAccepted)
{
    const auto withExtras = [] (int count, int plate)
    {
        juce::MemoryOutputStream text;
        text << "<TAVRO><PARAM id=\"ol_tvr_plate_s\" value=\"" << plate << "\"/>";
        for (int i = 0; i < count; ++i)
            text << "<EXTRA id=\"k" << i << "\" value=\"" << i << "\"/>";
        text << "</TAVRO>";
        return rawBlockOf (text.toString());
    };

    PluginProcessor p;
    const auto huge = withExtras (60000, 30);
    // The block has to be under the byte limit, otherwise it would be refused for its size and the
    // number of entries would go untested.
    ASSERT_LT (huge.getSize(), StateCodec::maximumBlockSize);
    const auto before = allValues (p);
    load (p, huge);
    EXPECT_EQ (allValues (p), before);

    load (p, withExtras (2000, 30));
    EXPECT_FLOAT_EQ (valueOf (p, idOf (FixedParameter::plate)), 30.0f);
    // k1999 is the last of the 2000 entries, numbered from 0, so finding it shows that the list
    // was not cut short.
    EXPECT_EQ ((int)p.getExtraProperty ("k1999", Consts::extraTreeType), 1999);
}

TEST_F (ProcessorStateTest, WidestElementsWithinTheCapsStillLoad)
{
    juce::MemoryOutputStream text;
    text << "<TAVRO><PARAM id=\"ol_tvr_plate_s\" value=\"30\"/><EXTRA id=\"k\"";
    for (int i = 1; i < StateCodec::maximumAttributes; ++i) // id is the first
        text << " a" << i << "=\"" << i << "\"";
    text << "/><MODMATRIX><SRC src=\"EG3\" con_VCF1_Freq=\"1\"/>";
    // One SRC is already written, so starting at 1 brings the total to exactly the cap.
    for (int i = 1; i < StateCodec::maximumChildrenBelowRoot; ++i)
        text << "<SRC src=\"EG3\" con_VCF1_Freq=\"0\"/>";
    text << "</MODMATRIX></TAVRO>";

    PluginProcessor p;
    load (p, rawBlockOf (text.toString()));
    EXPECT_FLOAT_EQ (valueOf (p, idOf (FixedParameter::plate)), 30.0f);
    EXPECT_TRUE (p.isModConnected ("EG3", "VCF1 Freq")); // the first group wins
    // The groups all name the same source and must collapse into one child. The later ones say "0"
    // for the target the first one connects, so merging by the last value would drop the route.
    EXPECT_EQ (p.findModMatrixTree().getNumChildren(), 1);
}

TEST_F (ProcessorStateTest, LoadClearsUndoHistoryAndLeavesNoStep)
{
    PluginProcessor donor;
    // Without a matrix in the saved state, the load has to create one itself, and that must not
    // become an undo step either.
    donor.getValueTreeState().state.removeChild (donor.findModMatrixTree(), nullptr);
    setParameter (donor, idOf (FixedParameter::vcf1Freq), 123.45f); // off the 0.01 grid after skew
    const auto withoutMatrix = stateOf (donor);

    PluginProcessor p;
    p.setModConnection ("LFO1", "VCO1 Tune", true);
    p.setExtraProperty (900, Consts::widthKey, Consts::extraTreeType);
    // There must be some history to clear, or the check after the load would prove nothing.
    ASSERT_TRUE (p.getUndoManager().canUndo());

    load (p, withoutMatrix);
    EXPECT_FALSE (p.getUndoManager().canUndo());
    EXPECT_TRUE (p.findModMatrixTree().isValid());

    // The tree's own later flush of parameter values records nothing either.
    juce::MemoryBlock ignored;
    // Saving makes the tree write pending parameter values into itself, a point where a late undo
    // step could appear.
    p.getStateInformation (ignored);
    EXPECT_FALSE (p.getUndoManager().canUndo());
}

TEST_F (ProcessorStateTest, ExtraEntries)
{
    PluginProcessor p;
    EXPECT_EQ (p.getExtraProperty (Consts::vcfSwitchOptionKey, Consts::extraTreeType).toString(), "INVALID");

    p.setExtraProperty (900, Consts::vcfSwitchOptionKey, Consts::extraTreeType);
    EXPECT_EQ ((int)p.getExtraProperty (Consts::vcfSwitchOptionKey, Consts::extraTreeType), 900);
    // The second write must replace the entry's value; the count below confirms that it did not
    // add another child with the same id.
    p.setExtraProperty (2, Consts::vcfSwitchOptionKey, Consts::extraTreeType);
    EXPECT_EQ ((int)p.getExtraProperty (Consts::vcfSwitchOptionKey, Consts::extraTreeType), 2);

    int count = 0;
    for (const auto& child : p.getValueTreeState().state)
        count += child.hasType (Consts::extraTreeType) && child["id"].toString() == Consts::vcfSwitchOptionKey;
    EXPECT_EQ (count, 1);

    // An entry named like a parameter would drive it at the next load.
    p.setExtraProperty (1, idOf (FixedParameter::bypass), Consts::extraTreeType);
    // The write is refused outright, so reading the key back gives the same "INVALID" as a key
    // that was never set.
    EXPECT_EQ (p.getExtraProperty (idOf (FixedParameter::bypass), Consts::extraTreeType).toString(), "INVALID");
}

TEST_F (ProcessorStateTest, ModifiedMarkerOnlyForRealChangesWhileTimerRuns)
{
    PluginProcessor p;
    const auto freq = idOf (FixedParameter::vcf1Freq);

    setParameter (p, freq, 300.0f);
    EXPECT_FALSE (p.parameterTouched.load()) << "timer 0 not running";

    // Touches are recorded only while this timer runs, so it has to start before the re-sends
    // below for their checks to mean anything.
    p.startPresetModifiedTimer();
    p.prepareToPlay (44100.0, 256); // re-sends every value
    EXPECT_FALSE (p.parameterTouched.load()) << "re-sends are not changes";

    TestPlayHead head;
    // A host tempo reaches the processor through the play head during processBlock, and the new
    // value makes it send parameters again.
    head.bpm = 97.0;
    p.setPlayHead (&head);
    juce::AudioBuffer<double> buffer (2, 256);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_DOUBLE_EQ (p.getHostBpm(), 97.0);
    EXPECT_FALSE (p.parameterTouched.load()) << "tempo re-sends are not changes";

    setParameter (p, freq, 400.0f);
    EXPECT_TRUE (p.parameterTouched.load());
    // Calling the callback directly avoids waiting for a message loop. It uses up the touch:
    // parameterTouched goes back to false, presetModified becomes true and the marker is written.
    p.timerCallback (PluginProcessor::presetModifiedTimerId);
    EXPECT_TRUE (p.presetModified.load());
    EXPECT_FALSE (p.parameterTouched.load());
    const auto marker = p.getExtraProperty (Consts::redDotStateKey, Consts::extraTreeType);
    // The type is compared as well as the value, so the text "1" or a boolean true would fail.
    EXPECT_TRUE (marker.equalsWithSameType (1)) << marker.toString();

    p.stopPresetModifiedTimer();
    setParameter (p, freq, 500.0f);
    EXPECT_FALSE (p.parameterTouched.load());
    // The play head is a local declared after the processor and so is destroyed first. Detaching
    // it keeps the processor from holding a dangling pointer.
    p.setPlayHead (nullptr);
}

namespace
{
// A processor whose tree starts without the Default preset's entries.
std::unique_ptr<PluginProcessor> makeWithoutPresetLoad()
{
    // The framework hands this type to the next processor constructed, so it must be set before
    // make_unique and put back right after, or later processors would be built as AAX too.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    auto p = std::make_unique<PluginProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

int extraChildrenWithKey (PluginProcessor& p, const juce::String& key)
{
    int count = 0;
    for (const auto& child : p.getValueTreeState().state)
        count += child.hasType (Consts::extraTreeType) && child["id"].toString() == key ? 1 : 0;
    return count;
}
} // namespace

// The entries the editor keeps: missing, one reads "INVALID" (0 as a
// number); set, it reads back with its type; set again, it is still one
// child; and it travels with the saved state.
TEST_F (ProcessorStateTest, EditorExtraEntriesKeepOneChildAndTravelWithTheState)
{
    const struct
    {
        const juce::String& key;
        // The two values differ in each case, and for the version they differ in type as well, so
        // a second write has to replace text with an integer.
        juce::var first, second;
    } cases[] = {
        {Consts::versionKey, "1.0.8", 0},   {Consts::widthKey, 1033, 1200},
        {Consts::heightKey, 654, 700},      {Consts::vcoSwitchOptionKey, 1, 3},
        {Consts::vcfSwitchOptionKey, 2, 1}, {Consts::egSwitchOptionKey, 3, 2},
        {Consts::lfoSwitchOptionKey, 1, 2}, {Consts::presetNameKey, "Bass/Deep", "Lead"},
        {Consts::redDotStateKey, 0, 1},
    };

    auto p = makeWithoutPresetLoad();
    for (const auto& c : cases)
    {
        const auto missing = p->getExtraProperty (c.key, Consts::extraTreeType);
        EXPECT_EQ (missing.toString(), "INVALID") << c.key;
        EXPECT_EQ ((int)missing, 0) << c.key;
        EXPECT_EQ (extraChildrenWithKey (*p, c.key), 0) << c.key << ": a read creates nothing";

        p->setExtraProperty (c.first, c.key, Consts::extraTreeType);
        EXPECT_TRUE (p->getExtraProperty (c.key, Consts::extraTreeType).equalsWithSameType (c.first)) << c.key;
        p->setExtraProperty (c.second, c.key, Consts::extraTreeType);
        EXPECT_TRUE (p->getExtraProperty (c.key, Consts::extraTreeType).equalsWithSameType (c.second)) << c.key;
        EXPECT_EQ (extraChildrenWithKey (*p, c.key), 1) << c.key;
    }

    // Starting without the preset's entries means that each child counted below came from the
    // loaded state.
    auto fresh = makeWithoutPresetLoad();
    load (*fresh, stateOf (*p));
    for (const auto& c : cases)
    {
        // Stored as XML attributes: the text comes back.
        EXPECT_EQ (fresh->getExtraProperty (c.key, Consts::extraTreeType).toString(), c.second.toString()) << c.key;
        EXPECT_EQ (extraChildrenWithKey (*fresh, c.key), 1) << c.key;
    }
}

// Timer 0 (the preset browser's) turns a touch into the modified marker, the
// integer 1, and does nothing without one.
TEST_F (ProcessorStateTest, TimerZeroTurnsATouchIntoTheMarker)
{
    const struct
    {
        const char* what;
        bool touched;
        juce::var markerBefore; // void: no entry yet
        juce::var markerAfter;
    } cases[] = {
        {"untouched, no marker", false, {}, "INVALID"},
        {"untouched, marker 0", false, 0, 0},
        {"touched, no marker", true, {}, 1},
        {"touched, marker 0", true, 0, 1},
    };

    for (const auto& c : cases)
    {
        auto p = makeWithoutPresetLoad();
        if (!c.markerBefore.isVoid())
            p->setExtraProperty (c.markerBefore, Consts::redDotStateKey, Consts::extraTreeType);
        p->parameterTouched.store (c.touched);
        // The whole tree is captured as text, so an untouched callback that altered any entry, not
        // only the marker, would be noticed.
        const auto before = p->getValueTreeState().state.toXmlString();

        p->timerCallback (0);

        const auto marker = p->getExtraProperty (Consts::redDotStateKey, Consts::extraTreeType);
        EXPECT_TRUE (marker.equalsWithSameType (c.markerAfter)) << c.what << ": " << marker.toString();
        // A new processor starts with presetModified false, so it should end up equal to the
        // touched flag.
        EXPECT_EQ (p->presetModified.load(), c.touched) << c.what;
        EXPECT_FALSE (p->parameterTouched.load()) << c.what;
        // At most one, since the case with no touch and no earlier marker must end with none.
        EXPECT_LE (extraChildrenWithKey (*p, Consts::redDotStateKey), 1) << c.what;
        if (!c.touched)
        {
            EXPECT_EQ (p->getValueTreeState().state.toXmlString(), before) << c.what;
        }
    }
}

// What the editor keeps in the processor across windows starts empty and is
// never part of the saved state.
TEST_F (ProcessorStateTest, EditorStateIsNeverSaved)
{
    PluginProcessor p;
    EXPECT_FALSE (p.matrixExpanded.load());
    EXPECT_EQ (p.abSlot, 0);
    EXPECT_TRUE (p.abStateBlocks[0].isEmpty() && p.abStateBlocks[1].isEmpty());
    EXPECT_TRUE (p.currentModSource.isEmpty());
    EXPECT_EQ (p.selectedPanelGroup, -1);
    EXPECT_EQ (p.selectedPanelInstance, 0);

    // The reference block is taken before any of the editor's fields change, so the final
    // comparison covers them all at once, including the active state of the switchable knobs.
    const auto saved = stateOf (p);
    p.matrixExpanded.exchange (true);
    p.abSlot = 1;
    p.abStateBlocks[0] = saved;
    p.currentModSource = "LFO1";
    p.selectedPanelGroup = 2;
    p.selectedPanelInstance = 1;
    for (const auto& knob : switchableKnobs)
        p.setParameterActive (knob.parameter, false);
    EXPECT_EQ (stateOf (p), saved);
}
