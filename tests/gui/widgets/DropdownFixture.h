#pragma once

#include "gui/widgets/MultiSelectDropdown.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

// A host for the dropdown tests: a processor whose parameter tree holds one
// amount parameter per modulation target, as the plug-in's does, and the
// two choosers of the modulation panel configured as it configures them.

// Amount parameters: "amt_" + the target's key; -1..1, or 0..1 for the
// one-sided targets. Some targets have none.
class AmountHost : public juce::AudioProcessor
{
public:
    AmountHost();

    juce::AudioProcessorValueTreeState state;

    float amount (const juce::String& key) const;

    const juce::String getName() const override { return "AmountHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Fourteen targets, key and label differing, in the panel's order.
std::vector<MultiSelectDropdown::Item> targetItems();
// The labels of the dropdown's rows, top to bottom.
juce::StringArray rowLabels (MultiSelectDropdown& dropdown);

bool isOneSided (const juce::String& key);
// The amount parameter's ID of a target: empty for "PAN", and an ID the
// tree does not hold for "ENV1_DECAY".
juce::String amountIdFor (const juce::String& key);

// Multiple choice, search and knobs shown, knobs attached to the host.
void configureTargets (MultiSelectDropdown& dropdown, AmountHost& host);
// Single choice, no search, no knobs; ten sources.
void configureSources (MultiSelectDropdown& dropdown);
std::vector<MultiSelectDropdown::Item> sourceItems();

// Opens the list as a click on the header does (the click arrives
// asynchronously); false when it did not open.
bool openByHeader (MultiSelectDropdown& dropdown);
