#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The presets root (<documents>/Orvane Labs/TAVRO/Presets) and the "Default"
// preset that a new instance starts with. Lists the folder afresh on every
// call; keeps no list. Message thread only.
class PresetFolder
{
public:
    PresetFolder();

    // Set by the processor's constructor; not owned.
    void setState (juce::AudioProcessorValueTreeState* stateToUse, juce::UndoManager* undoManagerToUse) noexcept;

    const juce::File& getRoot() const noexcept { return root; }
    juce::File getDefaultPresetFile() const;

    // Makes sure the Default preset exists, then loads every file directly in
    // the root named Default.TVRPreset (any letter case) into the processor.
    void loadDefaultPreset (juce::AudioProcessor& processor);

    // The list unchanged when it holds a Default preset, else a new Default
    // preset written from the current state (with presetname and the design
    // size) and the list with its file appended.
    juce::Array<juce::File> ensureDefaultPreset (juce::Array<juce::File> presets);

    // Every preset file under the root, after deleting the dot-named leftovers.
    // Symbolic links are never followed; only regular files whose real path
    // lies inside the root are deleted.
    juce::Array<juce::File> findPresetFiles();

    static bool isDefaultPresetName (const juce::File& file);
    static bool isPresetFile (const juce::File& file);

    // Design size of the editor, stored in a fresh Default preset.
    static constexpr int designWidth = 1033;
    static constexpr int designHeight = 654;

private:
    juce::Array<juce::File> listPresetsDirectlyInRoot() const;
    void collectPresets (const juce::File& folder, juce::Array<juce::File>& into, int depth) const;

    juce::File root;
    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::UndoManager* undoManager = nullptr;
};
