/*
 * Looks up and writes small id/value entries among the direct children of the state tree, scanning
 * them in order on each call.
 */
#include "processor/ExtraEntries.h"

#include "processor/Consts.h"

namespace ExtraEntries
{
namespace
{
    const juce::Identifier idProperty{"id"};
    const juce::Identifier valueProperty{"value"};
} // namespace

juce::var get (const juce::ValueTree& root, const juce::String& key, const juce::String& childType)
{
    // A matching child that has no value property gives a void var, not "INVALID".
    for (const auto& child : root)
        if (child.hasType (childType) && child.getProperty (idProperty).toString() == key)
            return child.getProperty (valueProperty);
    return Consts::invalidValue;
}

void set (juce::ValueTree root, const juce::var& value, const juce::String& key, const juce::String& childType,
          juce::UndoManager* undoManager)
{
    bool found = false;
    // Does not stop at the first match, so duplicates cannot keep an old value.
    for (auto child : root)
    {
        if (child.hasType (childType) && child.getProperty (idProperty).toString() == key)
        {
            child.setProperty (valueProperty, value, undoManager);
            found = true;
        }
    }
    if (found)
        return;

    // Filled before it is attached and without the undo manager, so the append is the single
    // undoable step.
    juce::ValueTree entry (childType);
    entry.setProperty (idProperty, key, nullptr);
    entry.setProperty (valueProperty, value, nullptr);
    root.appendChild (entry, undoManager);
}
} // namespace ExtraEntries
