#pragma once

#include "processor/ModRouteTable.h"
#include "processor/ParameterTexts.h"
#include "processor/ParameterValueMirror.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Building the host-visible parameters: 97 fixed ones from fixedParameterTable,
// then one amount parameter per route of the ModRouteTable. Runs once per
// processor, on the message thread, inside its constructor. Every ID added is
// also appended to parameterIdList, in layout order.
namespace ParameterLayout
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// Every parameter carries version hint 1.
static constexpr int parameterVersion = 1;

// Amount ranges: interval 1, skew 0.5 symmetric about the middle, so the
// knob resolves finely around 0 (bipolar) or 500 (unipolar).
static constexpr float amountRangeEnd = 1000.0f;
static constexpr float amountSkew = 0.5f;

juce::NormalisableRange<float> amountRange (int32_t kind);

// A float parameter with range {start, end, interval, skew}, symmetric skew
// off, defaulting to the mirror's current value.
void addFloatParameter (Layout& layout, juce::StringArray& parameterIdList, const juce::String& id,
                        const juce::String& name, const std::atomic<float>& defaultMirror, float start, float end,
                        float interval, float skew, ParameterTexts::TextFunction text,
                        ParameterTexts::ParseFunction parse);

// A switch, on by default when the mirror is not 0. The text function sees
// 1.0 for on and 0.0 for off; any parse result other than 0 is on.
void addBoolParameter (Layout& layout, juce::StringArray& parameterIdList, const juce::String& id,
                       const juce::String& name, const std::atomic<float>& defaultMirror,
                       ParameterTexts::TextFunction text, ParameterTexts::ParseFunction parse);

// The amount parameter of one route: source + "->" + target + " Amt".
void addAmountParameter (Layout& layout, juce::StringArray& parameterIdList, const juce::String& source,
                         const ModRouteTarget& route);

// The whole layout. The mirror must outlive the parameters: the rate texts
// read its BPM switches.
Layout createParameterLayout (const ParameterValueMirror& mirror, const ModRouteTable& routes,
                              juce::StringArray& parameterIdList);
} // namespace ParameterLayout
