/*
 * Folds the bits of each sample into one 64-bit number and prints that as text of fixed width.
 */
#include "tools/SampleHash.h"

#include <cstring>

namespace
{
// The 64-bit FNV offset basis and prime.
constexpr uint64_t offsetBasis = 14695981039346656037ull;
constexpr uint64_t prime = 1099511628211ull;
} // namespace

uint64_t SampleHash::of (const juce::AudioBuffer<float>& audio) noexcept
{
    static_assert (sizeof (float) == sizeof (uint32_t));
    uint64_t hash = offsetBasis;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            const float sample = audio.getSample (ch, i);
            uint32_t bits = 0;
            // Copies the bits unconverted, so 0.0 and -0.0 hash differently.
            std::memcpy (&bits, &sample, sizeof (bits));
            for (int byte = 0; byte < 4; ++byte) // lowest byte first, whatever the machine's order
            {
                // The XOR has to come before the multiplication; the other order is FNV-1, with
                // other results.
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= prime;
            }
        }
    return hash;
}

juce::String SampleHash::toText (uint64_t hash)
{
    // toHexString drops leading zeros, so abc needs thirteen of them put back.
    return juce::String::toHexString ((juce::int64)hash).paddedLeft ('0', 16);
}
