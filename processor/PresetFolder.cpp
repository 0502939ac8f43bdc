#include "processor/PresetFolder.h"

#include "platform/SpecialFolders.h"
#include "processor/Consts.h"
#include "processor/ExtraEntries.h"
#include "processor/StateCodec.h"

#include <filesystem>

namespace
{
// Deep enough for any folder tree a user builds in the browser, shallow
// enough that a pathological tree cannot stall the message thread.
constexpr int maximumFolderDepth = 32;

const juce::String defaultPresetName{"Default"};

namespace fs = std::filesystem;

// True when path, resolved, lies inside resolvedRoot (both canonical).
bool isInside (const fs::path& path, const fs::path& resolvedRoot)
{
    std::error_code ec;
    const auto resolved = fs::canonical (path, ec);
    if (ec)
        return false;
    auto r = resolvedRoot.begin();
    auto p = resolved.begin();
    for (; r != resolvedRoot.end(); ++r, ++p)
        if (p == resolved.end() || *p != *r)
            return false;
    return p != resolved.end(); // strictly below the root
}

// A dot-named leftover that may be deleted: a regular file itself (not a link)
// whose real location is inside the root.
bool isDeletableLeftover (const juce::File& file, const fs::path& resolvedRoot)
{
    if (!file.getFileName().startsWithChar ('.'))
        return false;
    std::error_code ec;
    const fs::path path (file.getFullPathName().toStdString());
    const auto status = fs::symlink_status (path, ec);
    if (ec || !fs::is_regular_file (status))
        return false;
    return isInside (path, resolvedRoot);
}
} // namespace

PresetFolder::PresetFolder()
    : root (platform::commonDocumentsFolder()
                .getChildFile ("Orvane Labs")
                .getChildFile (Consts::productNameUpper)
                .getChildFile ("Presets"))
{
}

void PresetFolder::setState (juce::AudioProcessorValueTreeState* stateToUse,
                             juce::UndoManager* undoManagerToUse) noexcept
{
    state = stateToUse;
    undoManager = undoManagerToUse;
}

juce::File PresetFolder::getDefaultPresetFile() const
{
    return root.getChildFile (defaultPresetName + Consts::presetExtension);
}

bool PresetFolder::isDefaultPresetName (const juce::File& file)
{
    return file.getFileName().equalsIgnoreCase (defaultPresetName + Consts::presetExtension);
}

bool PresetFolder::isPresetFile (const juce::File& file)
{
    return file.getFileName().endsWithIgnoreCase (Consts::presetExtension);
}

juce::Array<juce::File> PresetFolder::listPresetsDirectlyInRoot() const
{
    juce::Array<juce::File> presets;
    if (!root.isDirectory())
        return presets;
    for (const auto& file : root.findChildFiles (juce::File::findFiles, false, "*"))
        if (isPresetFile (file))
            presets.add (file);
    // Listing order is the file system's; sort so two Default files (only
    // possible where names are case-sensitive) load in a fixed order.
    presets.sort();
    return presets;
}

void PresetFolder::loadDefaultPreset (juce::AudioProcessor& processor)
{
    const auto presets = ensureDefaultPreset (listPresetsDirectlyInRoot());
    for (const auto& file : presets)
    {
        if (!isDefaultPresetName (file))
            continue;
        juce::MemoryBlock block;
        if (StateCodec::readFile (file, block))
            processor.setStateInformation (block.getData(), (int)block.getSize());
    }
}

juce::Array<juce::File> PresetFolder::ensureDefaultPreset (juce::Array<juce::File> presets)
{
    for (const auto& file : presets)
        if (isDefaultPresetName (file))
            return presets;

    const auto file = getDefaultPresetFile();
    if (state == nullptr || !file.getParentDirectory().createDirectory())
        return presets;

    // A state that somehow has the entries already gets them replaced, never
    // duplicated.
    ExtraEntries::set (state->state, defaultPresetName, Consts::presetNameKey, Consts::extraTreeType, undoManager);
    ExtraEntries::set (state->state, (double)designWidth, Consts::widthKey, Consts::extraTreeType, undoManager);
    ExtraEntries::set (state->state, (double)designHeight, Consts::heightKey, Consts::extraTreeType, undoManager);

    juce::MemoryBlock block;
    StateCodec::encode (state->copyState(), block);

    juce::TemporaryFile temporary (file);
    if (temporary.getFile().replaceWithData (block.getData(), block.getSize()))
        temporary.overwriteTargetFileWithTemporary();

    presets.add (file);
    return presets;
}

void PresetFolder::collectPresets (const juce::File& folder, juce::Array<juce::File>& into, int depth) const
{
    if (depth > maximumFolderDepth)
        return;
    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        if (child.isSymbolicLink())
            continue; // never follow a link out of (or around) the tree
        if (child.isDirectory())
            collectPresets (child, into, depth + 1);
        else if (isPresetFile (child))
            into.add (child);
    }
}

juce::Array<juce::File> PresetFolder::findPresetFiles()
{
    juce::Array<juce::File> presets;
    if (!root.isDirectory())
        return presets;

    std::error_code ec;
    const auto resolvedRoot = fs::canonical (fs::path (root.getFullPathName().toStdString()), ec);

    collectPresets (root, presets, 0);
    if (!ec)
        for (const auto& file : presets)
            if (isDeletableLeftover (file, resolvedRoot))
                file.deleteFile(); // a failed deletion is ignored

    presets.clearQuick();
    collectPresets (root, presets, 0);
    presets.sort();
    return presets;
}
