#pragma once

#include <cstdint>
#include <juce_audio_basics/juce_audio_basics.h>

// A fingerprint of rendered audio that is the same on every platform: 64-bit
// FNV-1a over the samples frame by frame, channels in order, each sample as
// the four little-endian bytes of its IEEE 754 single-precision bits (so, for
// a 32-bit float WAV, over exactly the bytes of its data chunk). Equal
// fingerprints mean bit-identical renders.
class SampleHash
{
public:
    static uint64_t of (const juce::AudioBuffer<float>& audio) noexcept;
    // Sixteen lower-case hex digits.
    static juce::String toText (uint64_t hash);
};
