#pragma once

#include <array>
#include <juce_core/juce_core.h>

// Process-wide constant strings and lists. Built while the library loads, before
// any processor exists, and never written afterwards, so any thread (message,
// audio, host) may read them without a lock.
class Consts
{
public:
    static const juce::String productName;
    static const juce::String productNameUpper; // also the type of the parameter-state tree
    static const juce::String presetExtension;
    static const juce::String extraTreeType;
    static const juce::String invalidValue;

    // Keys of the extra entries kept in the state tree.
    static const juce::String versionKey;
    static const juce::String redDotStateKey;
    static const juce::String heightKey;
    static const juce::String widthKey;
    static const juce::String presetNameKey;
    static const juce::String vcoSwitchOptionKey;
    static const juce::String vcfSwitchOptionKey;
    static const juce::String egSwitchOptionKey;
    static const juce::String lfoSwitchOptionKey;

    // Modulation-matrix part of the state tree, and the amount-parameter prefix.
    static const juce::String modMatrixTreeType;
    static const juce::String modSourceTreeType;
    static const juce::String modSourceProperty;
    static const juce::String modConnectionPrefix;
    static const juce::String lastSourceProperty;
    static const juce::String modAmountIdPrefix;

    // The 97 fixed parameter IDs in layout order.
    static const juce::StringArray parameterIds;

    // The editor's panel groups, in selector order.
    static const juce::StringArray sectionNames; // "VCO", "VCF", "EG", "LFO"

    // Modulation keys; the position in the list is the source / target index.
    static const juce::StringArray modSourceNames; // 13
    static const juce::StringArray modTargetNames; // 44

    // Tempo-sync divisions. A positive rate is steps (arpeggiator) or cycles
    // (LFO) per beat, a negative one minus the beats per step or cycle.
    static constexpr int numArpSyncDivisions = 21;
    static constexpr int numLfoSyncDivisions = 30;
    static const juce::StringArray arpSyncDivisions;
    static const juce::StringArray lfoSyncDivisions;
    static constexpr std::array<float, numArpSyncDivisions> arpSyncBeats{
        -6.0f,       -4.0f, -3.0f, -8.0f / 3.0f, -2.0f, -1.5f, -4.0f / 3.0f, 1.0f,  4.0f / 3.0f, 1.5f,  2.0f,
        8.0f / 3.0f, 3.0f,  4.0f,  16.0f / 3.0f, 6.0f,  8.0f,  32.0f / 3.0f, 12.0f, 16.0f,       24.0f,
    };
    static constexpr std::array<float, numLfoSyncDivisions> lfoSyncBeats{
        -32.0f,        -48.0f,       -64.0f / 3.0f, -16.0f,       -24.0f,       -32.0f / 3.0f, -8.0f,        -12.0f,
        -16.0f / 3.0f, -4.0f,        -6.0f,         -8.0f / 3.0f, -2.0f,        -3.0f,         -4.0f / 3.0f, 1.0f,
        2.0f / 3.0f,   1.5f,         2.0f,          4.0f / 3.0f,  3.0f,         4.0f,          8.0f / 3.0f,  6.0f,
        8.0f,          16.0f / 3.0f, 12.0f,         16.0f,        32.0f / 3.0f, 24.0f,
    };
};
