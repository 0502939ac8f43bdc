#pragma once

#include "processor/ModMatrixState.h"
#include "processor/ParameterIndex.h"
#include "processor/PresetFolder.h"

#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

// The saved state: the parameter tree with its PARAM, MODMATRIX and EXTRA
// children, written and read as the block hosts and preset files hold, and
// the editor size kept in the Default preset. Message thread.
class SavedState
{
public:
    SavedState (juce::AudioProcessorValueTreeState& tree, juce::UndoManager& undoManager,
                const ParameterIndex& parameters, ModMatrixState& modMatrix, PresetFolder& presetFolder,
                std::atomic<bool>& routesDirty, std::atomic<bool>& stateRestored);

    // getStateInformation: the block replaces destination's content.
    void save (juce::MemoryBlock& destination);
    // setStateInformation: a block that is not ours changes no parameter, but
    // the matrix is normalised and both flags are raised in every case.
    // True when the block was ours and replaced the state.
    bool restore (const void* data, int sizeInBytes);

    // Extra entries: children {id, value} of the root; "INVALID" when missing.
    juce::var getExtraProperty (const juce::String& key, const juce::String& childType) const;
    void setExtraProperty (const juce::var& value, const juce::String& key, const juce::String& childType);

    // Writes the size into the root's Default preset; nothing without one.
    void saveDefaultEditorSize (float width, float height);

private:
    void sanitiseLoadedState (juce::ValueTree& loaded) const;

    juce::AudioProcessorValueTreeState& tree;
    juce::UndoManager& undoManager;
    const ParameterIndex& parameters;
    ModMatrixState& modMatrix;
    PresetFolder& presetFolder;
    std::atomic<bool>& routesDirty;   // raised here -> audio thread (exchange)
    std::atomic<bool>& stateRestored; // raised here -> editor (compare-exchange)
};
