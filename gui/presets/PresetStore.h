#pragma once

#include <juce_core/juce_core.h>

// The presets on disk: a folder tree of .TVRPreset files below the presets
// root, each file exactly the processor's saved-state block. The browser, the
// folder tree and the preset list all go through here; nothing keeps a copy.
//
// Every path that comes from stored text (a host project, a preset written on
// another machine) or from the file system is checked on real paths before it
// is read, written, listed or deleted: JUCE's getChildFile resolves only a
// leading "../" and isAChildOf compares strings, so neither keeps a name such
// as "Sub/../../x" or a link inside the tree from reaching outside it.
//
// Message thread; all of it is synchronous.
class PresetStore
{
public:
    // The presets root: <documents>/Orvane Labs/TAVRO/Presets, asked afresh.
    static juce::File presetsRoot();

    // The favourites view's path, root/FAV. Never created; a folder selection
    // equal to it (ignoring case) shows the favourites.
    static juce::File favouritesPath();

    explicit PresetStore (juce::File root = presetsRoot());

    const juce::File& getRoot() const noexcept { return root; }

    // Creates the root with its parents when it is missing.
    bool createRoot() const;

    // True when the item is the root or lies below it once links and ".."
    // are resolved. An item that does not exist yet counts by its nearest
    // existing parent. False when the root itself is missing.
    bool contains (const juce::File& item) const;
    bool isRoot (const juce::File& item) const;

    // The direct sub-folders the tree shows: not dot-named, not hidden, not
    // links (a linked folder could lead back into the tree and loop). Empty
    // for a folder outside the root or one that cannot be listed.
    juce::Array<juce::File> listVisibleSubFolders (const juce::File& folder) const;

    //==========================================================================
    // Names.

    // The text of a path after its last separator, up to its last "." when
    // that comes after the first character ("Lead.TVRPreset" -> "Lead",
    // ".hidden" -> ".hidden").
    static juce::String baseName (const juce::String& path);

    // A typed preset or folder name made into a file name: outer white space
    // and the characters file systems refuse dropped, at most 128 characters,
    // no leading dots (the list hides dot-named files and the Default-size
    // clean-up deletes them), no trailing dots or spaces, and not one of
    // Windows' device names (CON, NUL, COM1 ...), which that system cannot
    // write. Empty when nothing usable is left: callers refuse it.
    static juce::String sanitisePresetName (const juce::String& typed);

    static bool isPresetFile (const juce::File& file);

    // The path itself is a regular file: not a link (whatever it points at),
    // a folder, a device or a pipe.
    static bool isRegularFile (const juce::File& file);

    // "Default" in any letter case and any folder: never renamed or deleted.
    static bool isProtectedPreset (const juce::File& file);

    // The name stored in the state ("ol_tvr_presetname"): the preset's path
    // below the root without the extension, always with "/" so that a
    // project moves between systems. Empty for anything that is not a preset
    // file inside the root.
    juce::String presetNameOf (const juce::File& presetFile) const;

    // The preset file a stored name stands for; "\" is read as "/". A name
    // that is absolute, names a drive, has an empty, "." or ".." part, holds
    // a control character or is longer than a path can be gives no file
    // (File()), and so does one that leads outside the root.
    juce::File fileForPresetName (const juce::String& storedName) const;

    //==========================================================================
    // Targets for new and renamed items. File() when the folder is outside the
    // root or the name is empty.

    // "Save as": folder/name.TVRPreset (the typed extension replaced), or,
    // when that file exists, the first free of name(2), name(3) ... (a name
    // ending in a bracketed number counts on from it). A folder of the name
    // stays the target, so that the write fails.
    juce::File fileForNewPreset (const juce::File& folder, const juce::String& sanitisedName) const;

    // "New Folder", then "New Folder (2)", "New Folder (3)" ..., the first
    // name taken neither by a file nor a folder.
    juce::File fileForNewFolder (const juce::File& folder) const;

    // A preset renamed in its folder (extension replaced) or a folder renamed
    // beside itself. Never numbered: the caller refuses a target that exists.
    juce::File renameTarget (const juce::File& item, const juce::String& sanitisedName) const;

    //==========================================================================
    // Files.

    // Preset files are a few kilobytes; anything past this is not ours and is
    // refused unread.
    static constexpr juce::int64 maximumPresetSize = 1 << 20;

    // Writes the block through a hidden temporary file in the same folder
    // that then replaces the target, so the target is either the old file or
    // the whole new one. An empty block is refused (JUCE would delete the
    // preset instead), as is a target that is a folder or outside the root.
    juce::Result writePresetFile (const juce::File& file, const juce::MemoryBlock& block) const;

    // The hidden temporary file a write goes through: dot-named, in the
    // target's folder, with the preset extension, so that the list never
    // shows one and the presets-folder clean-up removes one a crash left.
    static juce::File temporaryFileFor (const juce::File& target);

    // The whole file, when it is a regular file inside the root of at most
    // maximumPresetSize bytes; otherwise the destination is emptied and the
    // result says why.
    juce::Result readPresetFile (const juce::File& file, juce::MemoryBlock& destination) const;

    // A file from anywhere (one dropped from the file manager): read whole
    // when the path is a regular file, not a link, of at most
    // maximumPresetSize bytes; otherwise the destination is emptied.
    static juce::Result readForeignFile (const juce::File& file, juce::MemoryBlock& destination);

    // A preset or folder to the user's trash; when that fails, deleted
    // outright (a folder with its content, links not followed). Refuses the
    // root, anything outside it and the protected presets.
    juce::Result deleteItem (const juce::File& item) const;

private:
    // The opened file to the end, refusing it once it passes the cap.
    static juce::Result readCapped (const juce::File& file, juce::MemoryBlock& destination);

    // The item joined to folder as one path component, without getChildFile's
    // readings of "~" and "..".
    static juce::File childOf (const juce::File& folder, const juce::String& name);

    juce::File root;
};
