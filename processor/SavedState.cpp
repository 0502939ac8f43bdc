#include "processor/SavedState.h"

#include "processor/Consts.h"
#include "processor/ExtraEntries.h"
#include "processor/StateCodec.h"

#include <cmath>

namespace
{
const juce::Identifier idProperty{"id"};
const juce::Identifier valueProperty{"value"};
const juce::Identifier paramType{"PARAM"};

// The whole text, trimmed, is one decimal number: [sign] digits [. digits]
// [e [sign] digits], as our saves write. Reading only a leading number, as
// the framework does, would load "12abc" as 12 and "abc" or "" as 0, which
// closes a filter.
bool isDecimalNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();
    const auto digits = [&p]
    {
        int count = 0;
        for (; p.isDigit(); ++p)
            ++count;
        return count;
    };

    if (*p == '+' || *p == '-')
        ++p;
    int mantissaDigits = digits();
    if (*p == '.')
    {
        ++p;
        mantissaDigits += digits();
    }
    if (mantissaDigits == 0)
        return false;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (digits() == 0)
            return false;
    }
    return p.isEmpty();
}

// A stored value the parameter can take: a finite number, and for text one
// that is all number.
bool isUsableValue (const juce::var& value)
{
    if (value.isString() && !isDecimalNumber (value.toString()))
        return false;
    return std::isfinite ((double)value);
}
} // namespace

SavedState::SavedState (juce::AudioProcessorValueTreeState& treeToUse, juce::UndoManager& undo,
                        const ParameterIndex& parameterIndex, ModMatrixState& matrix, PresetFolder& folder,
                        std::atomic<bool>& dirtyFlag, std::atomic<bool>& restoredFlag)
    : tree (treeToUse), undoManager (undo), parameters (parameterIndex), modMatrix (matrix), presetFolder (folder),
      routesDirty (dirtyFlag), stateRestored (restoredFlag)
{
}

void SavedState::save (juce::MemoryBlock& destination)
{
    StateCodec::encode (tree.copyState(), destination);
}

void SavedState::sanitiseLoadedState (juce::ValueTree& loaded) const
{
    for (int i = loaded.getNumChildren(); --i >= 0;)
    {
        auto child = loaded.getChild (i);
        const bool namesParameter = parameters.indexOf (child.getProperty (idProperty).toString()) >= 0;

        // The framework's tree connects a parameter to ANY child carrying its
        // id; only PARAM children may drive parameters.
        if (!child.hasType (paramType))
        {
            if (namesParameter)
                loaded.removeChild (i, nullptr);
            continue;
        }

        // A value that is not wholly a finite number is ignored: the
        // parameter then takes its default, as for a PARAM without a value.
        if (child.hasProperty (valueProperty) && !isUsableValue (child.getProperty (valueProperty)))
            child.removeProperty (valueProperty, nullptr);
    }
}

bool SavedState::restore (const void* data, int sizeInBytes)
{
    bool taken = false;
    std::unique_ptr<juce::XmlElement> xml;
    if (data != nullptr && sizeInBytes > 0)
        xml = StateCodec::decode (data, (size_t)sizeInBytes);

    if (xml != nullptr && xml->getTagName().equalsIgnoreCase (Consts::productNameUpper) &&
        xml->getNumChildElements() <= StateCodec::maximumRootChildren)
    {
        const auto loaded = juce::ValueTree::fromXml (*xml);
        if (loaded.isValid())
        {
            // Our own type, whatever the letter case of the stored root.
            juce::ValueTree state (Consts::productNameUpper);
            state.copyPropertiesAndChildrenFrom (loaded, nullptr);
            StateCodec::removeRepeatedProperties (state);
            sanitiseLoadedState (state);

            tree.replaceState (state);
            // Write the parameters' snapped values into the tree now, so the
            // tree's own later flush records nothing in the undo history.
            tree.copyState();
            // The flush skips a parameter whose value did not change, so a
            // stored value off range or off grid that the parameter already
            // held clamped would stay in the tree and be saved again: every
            // PARAM child gets its parameter's value.
            for (auto child : tree.state)
            {
                const int index = child.hasType (paramType) ? parameters.indexOf (child[idProperty].toString()) : -1;
                if (index >= 0)
                    child.setProperty (valueProperty, parameters.valueAt (index).load(), nullptr);
            }
            undoManager.clearUndoHistory();
            taken = true;
        }
    }

    // Also after a rejected block: without the undo manager, so a load never
    // leaves an undo step.
    modMatrix.normaliseModMatrixState (modMatrix.getOrCreateModMatrixTree (nullptr));

    routesDirty.store (true, std::memory_order_release);
    stateRestored.store (true, std::memory_order_release);
    return taken;
}

//==============================================================================
juce::var SavedState::getExtraProperty (const juce::String& key, const juce::String& childType) const
{
    return ExtraEntries::get (tree.state, key, childType);
}

void SavedState::setExtraProperty (const juce::var& value, const juce::String& key, const juce::String& childType)
{
    // An entry named like a parameter would drive that parameter on the next
    // load (the tree connects by id alone); such keys are refused.
    if (parameters.indexOf (key) >= 0)
        return;
    ExtraEntries::set (tree.state, value, key, childType, &undoManager);
}

void SavedState::saveDefaultEditorSize (float width, float height)
{
    const auto presets = presetFolder.findPresetFiles();

    juce::File file;
    for (const auto& candidate : presets)
        if (PresetFolder::isDefaultPresetName (candidate) && candidate.getParentDirectory() == presetFolder.getRoot())
            file = candidate;
    if (file == juce::File())
        return;

    juce::MemoryBlock block;
    if (!StateCodec::readFile (file, block))
        return;
    auto xml = StateCodec::decode (block.getData(), block.getSize());
    if (xml == nullptr)
        return;

    if (xml->getTagName().equalsIgnoreCase (Consts::productNameUpper))
    {
        bool widthFound = false, heightFound = false;
        for (auto* child : xml->getChildWithTagNameIterator (Consts::extraTreeType))
        {
            const auto key = child->getStringAttribute (idProperty);
            if (key == Consts::widthKey)
            {
                child->setAttribute (valueProperty, (double)width);
                widthFound = true;
            }
            else if (key == Consts::heightKey)
            {
                child->setAttribute (valueProperty, (double)height);
                heightFound = true;
            }
        }
        // The size the user chose, also when the entries were missing.
        const auto addEntry = [&xml] (const juce::String& key, float value)
        {
            auto* entry = xml->createNewChildElement (Consts::extraTreeType);
            entry->setAttribute (idProperty, key);
            entry->setAttribute (valueProperty, (double)value);
        };
        if (!widthFound)
            addEntry (Consts::widthKey, width);
        if (!heightFound)
            addEntry (Consts::heightKey, height);
    }

    juce::MemoryBlock out;
    StateCodec::encode (*xml, out);
    juce::TemporaryFile temporary (file);
    if (temporary.getFile().replaceWithData (out.getData(), out.getSize()))
        temporary.overwriteTargetFileWithTemporary();
}
