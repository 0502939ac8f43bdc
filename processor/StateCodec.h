#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

// The saved-state block: the framework's binary XML (magic, length, one line
// of UTF-8 XML, a zero byte). Host projects, preset files, the A/B slots and
// the Default preset all hold exactly this. Message thread.
//
// Blocks come from hosts and from files a user may have edited, so decoding
// trusts nothing: oversized blocks, invalid UTF-8, document type declarations
// (entity expansion) and deep nesting (the parser recurses) are refused before
// the text reaches the XML parser.
class StateCodec
{
public:
    // Nothing we write comes near this; a preset of all parameters and routes is
    // about 25 kB.
    static constexpr size_t maximumBlockSize = 4u << 20;

    // A full state has 271 PARAM children, one MODMATRIX and a handful of
    // EXTRA entries; a block with far more is not ours (and the framework's
    // tree handles tens of thousands of children slowly).
    static constexpr int maximumRootChildren = 4096;

    // Our tree is three levels deep (TAVRO > MODMATRIX > SRC).
    static constexpr int maximumNesting = 16;

    // Below the root our elements have few children (MODMATRIX one per
    // source) and attributes (SRC one per target, 45). The framework's tree
    // looks properties up one by one and the matrix state searches its groups
    // for each source, so a block of 4 MB with hundreds of thousands of
    // either would take minutes to load.
    static constexpr int maximumChildrenBelowRoot = 1024;
    static constexpr int maximumAttributes = 256;

    // The framework's own writer (AudioProcessor::copyXmlToBinary); the block
    // replaces destination's content.
    static void encode (const juce::XmlElement& xml, juce::MemoryBlock& destination);
    static void encode (const juce::ValueTree& tree, juce::MemoryBlock& destination);

    // The document, or null when the block is not a readable state block.
    static std::unique_ptr<juce::XmlElement> decode (const void* data, size_t sizeInBytes);

    // XML may repeat an attribute. The framework's tree then holds the name
    // twice, reads the first and writes the last, so a load and a save would
    // swap values: keep only the first, in this element and all below it.
    static void removeRepeatedProperties (juce::ValueTree tree);

    // Reads a whole file, refusing files larger than maximumBlockSize.
    static bool readFile (const juce::File& file, juce::MemoryBlock& destination);

private:
    static bool isShapeAcceptable (const char* text, size_t length);
};
