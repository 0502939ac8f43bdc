/*
 * Fills the ID-to-position map and the table of raw value pointers in one pass over the ID list.
 */
#include "processor/ParameterIndex.h"

ParameterIndex::ParameterIndex (juce::AudioProcessorValueTreeState& tree, const juce::StringArray& parameterIdList)
{
    jassert (parameterIdList.size() == numParameters);

    for (int i = 0; i < parameterIdList.size() && i < numParameters; ++i)
    {
        // Stored plus one, because the map yields 0 for an absent ID.
        indexPlusOne.set (parameterIdList[i], i + 1);
        values[(size_t)i] = tree.getRawParameterValue (parameterIdList[i]);
    }
}

int ParameterIndex::amountIndexOf (const juce::String& parameterId) const noexcept
{
    const int index = indexOf (parameterId);
    return index >= numFixedParameters ? index - numFixedParameters : -1;
}
