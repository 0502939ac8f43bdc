#include "processor/StateCodec.h"

#include <array>
#include <cstring>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// The framework's mark of a binary XML block (AudioProcessor::copyXmlToBinary).
constexpr juce::uint32 magicXmlNumber = 0x21324356;

// Position after the first occurrence of token at or after i, or length.
size_t skipPast (const char* text, size_t length, size_t i, const char* token)
{
    const auto tokenLength = std::strlen (token);
    for (; i + tokenLength <= length; ++i)
        if (std::memcmp (text + i, token, tokenLength) == 0)
            return i + tokenLength;
    return length;
}
} // namespace

void StateCodec::encode (const juce::XmlElement& xml, juce::MemoryBlock& destination)
{
    juce::AudioProcessor::copyXmlToBinary (xml, destination);
}

void StateCodec::encode (const juce::ValueTree& tree, juce::MemoryBlock& destination)
{
    if (auto xml = tree.createXml())
        encode (*xml, destination);
    else
        destination.reset();
}

bool StateCodec::isShapeAcceptable (const char* text, size_t length)
{
    int depth = 0;
    // Children seen so far of the element open at each depth (1: the root).
    std::array<int, maximumNesting + 1> children{};
    bool elementSeen = false;
    size_t i = 0;
    while (i < length)
    {
        if (text[i] != '<')
        {
            ++i;
            continue;
        }

        const char next = i + 1 < length ? text[i + 1] : '\0';
        if (next == '?')
        {
            // Only the declaration before the root. The framework's parser
            // loops forever on a processing instruction followed by text
            // inside an element ("<TAVRO><?x?>a</TAVRO>").
            if (elementSeen)
                return false;
            i = skipPast (text, length, i + 2, "?>");
        }
        else if (next == '!')
        {
            if (i + 4 <= length && std::memcmp (text + i, "<!--", 4) == 0)
                i = skipPast (text, length, i + 4, "-->");
            else if (i + 9 <= length && std::memcmp (text + i, "<![CDATA[", 9) == 0)
                i = skipPast (text, length, i + 9, "]]>");
            else
                return false; // DOCTYPE / ENTITY: never in our states
        }
        else
        {
            const bool closing = next == '/';
            elementSeen = true;
            // Scan to the end of the tag, honouring quoted attribute values.
            char quote = 0;
            int attributes = 0;
            size_t j = i + 1;
            for (; j < length; ++j)
            {
                const char c = text[j];
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '=' && ++attributes > maximumAttributes)
                    return false;
                else if (c == '>')
                    break;
            }
            const bool selfClosing = j < length && j > i + 1 && text[j - 1] == '/';

            if (closing)
            {
                --depth;
            }
            else
            {
                // depth is the number of open elements: 1 means a child of the root.
                if (depth >= 2 && depth <= maximumNesting && ++children[(size_t)depth] > maximumChildrenBelowRoot)
                    return false;
                if (!selfClosing)
                {
                    if (++depth > maximumNesting)
                        return false;
                    if (depth >= 0)
                        children[(size_t)depth] = 0;
                }
            }
            i = j + 1;
        }
    }
    return true;
}

std::unique_ptr<juce::XmlElement> StateCodec::decode (const void* data, size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > maximumBlockSize)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto readLE = [bytes] (size_t at)
    {
        return (juce::uint32)bytes[at] | ((juce::uint32)bytes[at + 1] << 8) | ((juce::uint32)bytes[at + 2] << 16) |
               ((juce::uint32)bytes[at + 3] << 24);
    };

    if (readLE (0) != magicXmlNumber)
        return {};

    auto length = (size_t)readLE (4);
    length = std::min (length, sizeInBytes - 8);
    const auto* text = reinterpret_cast<const char*> (bytes + 8);

    // The text ends at the first zero byte, as the framework reads it.
    if (const void* zero = std::memchr (text, 0, length))
        length = (size_t)(static_cast<const char*> (zero) - text);

    if (length == 0 || !juce::CharPointer_UTF8::isValidString (text, (int)length))
        return {};

    if (!isShapeAcceptable (text, length))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, (int)length));
}

void StateCodec::removeRepeatedProperties (juce::ValueTree tree)
{
    // Identifiers compare by pointer; elements have at most maximumAttributes.
    const int count = tree.getNumProperties();
    bool repeated = false;
    for (int i = 1; i < count && !repeated; ++i)
        for (int k = 0; k < i && !repeated; ++k)
            repeated = tree.getPropertyName (i) == tree.getPropertyName (k);

    if (repeated)
    {
        juce::NamedValueSet first;
        for (int i = 0; i < count; ++i)
        {
            const auto name = tree.getPropertyName (i);
            if (!first.contains (name))
                first.set (name, tree.getProperty (name)); // getProperty finds the first
        }
        tree.removeAllProperties (nullptr);
        for (const auto& property : first)
            tree.setProperty (property.name, property.value, nullptr);
    }

    for (auto child : tree)
        removeRepeatedProperties (child);
}

bool StateCodec::readFile (const juce::File& file, juce::MemoryBlock& destination)
{
    destination.reset();
    if (!file.existsAsFile() || file.getSize() > (juce::int64)maximumBlockSize)
        return false;

    juce::FileInputStream in (file);
    if (!in.openedOk())
        return false;

    // Read at most one byte beyond the cap, in case the file grew meanwhile.
    in.readIntoMemoryBlock (destination, (ssize_t)maximumBlockSize + 1);
    if (destination.getSize() > maximumBlockSize)
    {
        destination.reset();
        return false;
    }
    return true;
}
