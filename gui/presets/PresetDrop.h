#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PresetStore;

// Moving and copying presets and folders dropped on a folder of the tree,
// and importing preset files dropped from the file manager. The tree's items
// ask here whether they take a drag and hand the drop over; this does the
// file work and says what to report.
//
// Everything that arrives is checked again on disk when it is dropped: a
// preset is a regular file (not a link, a folder named like one, a device or
// a pipe) of at most the store's read cap, and a folder is copied without
// following the links inside it. Message thread; synchronous.
class PresetDrop
{
public:
    // What a drop did: whether anything on disk changed, and the box to show
    // (no title: nothing to report).
    struct Outcome
    {
        bool changed = false;
        juce::String title, message;
    };

    // A path that is not a folder (unreadable counts as one) whose base name
    // is "Default" in any letter case.
    static bool isDefaultPresetFile (const juce::File& file);

    // {"kind": "dir", "path": <full path>}.
    static juce::var makeFolderDragDescription (const juce::File& folder);
    // A "dir" description: its folder (File() when the path is missing).
    static bool parseFolderDrag (const juce::var& description, juce::File& folder);
    // A "files" description with at least one path: its files in order.
    static bool parseFilesDrag (const juce::var& description, juce::Array<juce::File>& files);

    // Shift held: the drop copies, else it moves. Read at every test and drop.
    static bool isCopy();

    // A folder of the store, dragged onto another one that is neither the
    // folder itself nor inside it.
    static bool acceptsFolder (const PresetStore& store, const juce::File& target, const juce::File& dragged);
    // Preset files of the store (internal drags) or from anywhere (imports),
    // none of them the Default preset, onto a folder of the store.
    static bool acceptsPresets (const PresetStore& store, const juce::File& target,
                                const juce::Array<juce::File>& files, bool fromOutside);

    static Outcome dropFolder (const PresetStore& store, const juce::File& target, const juce::File& dragged,
                               bool copy);
    static Outcome dropPresets (const PresetStore& store, const juce::File& target,
                                const juce::Array<juce::File>& files, bool copy);
    static Outcome importFiles (const PresetStore& store, const juce::File& target,
                                const juce::Array<juce::File>& files);

    // At most this many failed names are listed in a message; the rest are
    // counted.
    static constexpr int maximumNamesListed = 10;
};
