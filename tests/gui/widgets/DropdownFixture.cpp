/*
 * Builds the data and settings the dropdown tests run on: a parameter tree with amount parameters,
 * and a target and a source chooser. One item list and one key-to-ID mapping feed both the tree
 * and the target chooser, so each row's knob looks up the ID its parameter was registered under.
 * Two targets deliberately break that link, which gives the tests rows without a parameter.
 */
#include "DropdownFixture.h"

#include "support/gui/MessagePump.h"

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout amountLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& item : targetItems())
    {
        const auto id = amountIdFor (item.key);
        // Drops both kinds of target without a parameter: "PAN" has an empty ID, and "amt_missing"
        // does not start with "amt_ENV1_DECAY". Of the 14 targets, 12 get a parameter.
        if (id.isEmpty() || !id.startsWith ("amt_" + item.key))
            continue;
        const float lowest = isOneSided (item.key) ? 0.0f : -1.0f;
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID (id, 1), item.label, juce::NormalisableRange<float> (lowest, 1.0f, 0.01f), 0.0f));
    }
    return layout;
}
} // namespace

AmountHost::AmountHost() : state (*this, nullptr, "AMOUNTS", amountLayout()) {}

float AmountHost::amount (const juce::String& key) const
{
    // The key must have a parameter: for an unknown ID the tree returns null, which is
    // dereferenced here.
    return state.getRawParameterValue (amountIdFor (key))->load();
}

std::vector<MultiSelectDropdown::Item> targetItems()
{
    // Tests address rows by position (row 4 is VCF1CUT, row 9 is AMP) and expect 14, so adding or
    // reordering items changes their results.
    return {
        {"VCO1_PITCH", "VCO1 Pitch"},
        {"VCO2_PITCH", "VCO2 Pitch"},
        {"VCO3_PITCH", "VCO3 Pitch"},
        {"VCO2_PW", "VCO2 Pulse Width"},
        {"VCF1CUT", "Filter 1 Cutoff"},
        {"VCF1RES", "Filter 1 Resonance"},
        {"VCF2CUT", "Filter 2 Cutoff"},
        {"NOISE", "Noise Level"},
        {"LFO_RATE", "LFO Rate"},
        {"AMP", "Amp Level"},
        {"PAN", "Pan"},
        {"ENV1_ATTACK", "Env 1 Attack"},
        {"ENV1_DECAY", "Env 1 Decay"},
        {"OSC_MIX", "Osc Mix"},
    };
}

juce::StringArray rowLabels (MultiSelectDropdown& dropdown)
{
    juce::StringArray labels;
    for (int i = 0; i < dropdown.getNumRows(); ++i)
        labels.add (dropdown.getRow (i).label);
    return labels;
}

bool isOneSided (const juce::String& key)
{
    return key == "NOISE" || key == "LFO_RATE" || key == "AMP";
}

juce::String amountIdFor (const juce::String& key)
{
    if (key == "PAN")
        return {};
    if (key == "ENV1_DECAY")
        return "amt_missing";
    return "amt_" + key;
}

void configureTargets (MultiSelectDropdown& dropdown, AmountHost& host)
{
    dropdown.mode = MultiSelectDropdown::multipleChoice;
    // Only a pointer is stored, so the host must outlive the dropdown's use of it.
    dropdown.parameterState = &host.state;
    dropdown.parameterIdForKey = amountIdFor;
    dropdown.isUnipolar = isOneSided;
    dropdown.setSlidersHidden (false);
    dropdown.setSearchHidden (false);
    dropdown.setItems (targetItems());
}

std::vector<MultiSelectDropdown::Item> sourceItems()
{
    return {{"LFO", "LFO"},     {"ENV1", "Envelope 1"}, {"ENV2", "Envelope 2"}, {"VELO", "Velocity"},
            {"KEY", "Key"},     {"MOD", "Mod Wheel"},   {"AT", "Aftertouch"},   {"PB", "Pitch Bend"},
            {"NOISE", "Noise"}, {"RAND", "Random"}};
}

void configureSources (MultiSelectDropdown& dropdown)
{
    dropdown.mode = MultiSelectDropdown::singleChoice;
    dropdown.setSlidersHidden (true);
    dropdown.setSearchHidden (true);
    dropdown.setItems (sourceItems());
}

bool openByHeader (MultiSelectDropdown& dropdown)
{
    dropdown.getHeader().triggerClick();
    // triggerClick only posts the click, so the message loop has to run before the list can open;
    // after 2000 ms without it this gives false.
    return MessagePump::runUntil ([&] { return dropdown.isPopupVisible(); }, 2000);
}
