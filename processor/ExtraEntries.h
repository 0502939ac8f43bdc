#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Non-parameter entries kept as children {id, value} directly under the root
// of the state tree (children of type "EXTRA"). Message thread.
namespace ExtraEntries
{
// The "value" of the first child of that type with that id, or "INVALID".
juce::var get (const juce::ValueTree& root, const juce::String& key, const juce::String& childType);

// Sets "value" on every such child, or appends one when there is none.
void set (juce::ValueTree root, const juce::var& value, const juce::String& key, const juce::String& childType,
          juce::UndoManager* undoManager);
} // namespace ExtraEntries
