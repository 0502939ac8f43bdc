#pragma once

#include "processor/FixedParameterTable.h"
#include "processor/PendingParameters.h"

#include <array>
#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

// Our parameters by position: the 97 fixed ones in layout order, then the 174
// route amounts in route-table order. Maps an ID to its position and a
// position to the tree's raw value. Built by the processor's constructor,
// read-only afterwards (any thread).
class ParameterIndex
{
public:
    static constexpr int numParameters = 271;
    static constexpr int numAmountParameters = PendingParameters::numAmounts;

    ParameterIndex (juce::AudioProcessorValueTreeState& tree, const juce::StringArray& parameterIdList);

    // Position of a parameter, -1 when the ID is not ours. Hashing and
    // comparing a String allocates nothing: safe on the audio thread.
    int indexOf (const juce::String& parameterId) const noexcept { return indexPlusOne[parameterId] - 1; }
    // Position among the amounts, -1 when the ID is not one.
    int amountIndexOf (const juce::String& parameterId) const noexcept;

    // The tree's raw value of a parameter (plain units).
    std::atomic<float>& valueAt (int index) const noexcept { return *values[(size_t)index]; }
    std::atomic<float>& valueOf (FixedParameter p) const noexcept { return valueAt ((int)p); }
    float amountValue (int amountIndex) const noexcept { return valueAt (numFixedParameters + amountIndex).load(); }

private:
    juce::HashMap<juce::String, int> indexPlusOne; // 0 = not ours
    std::array<std::atomic<float>*, numParameters> values{};
};
