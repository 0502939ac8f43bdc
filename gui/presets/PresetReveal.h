#pragma once

#include <juce_core/juce_core.h>

class MListBox;
class MListBoxModel;
class MTreeView;
class MTreeViewItem;
class PresetStore;

// Showing a preset or folder in the open browser: its folder selected in the
// tree and, for a preset, its row selected in the list. The preset manager's
// revealFile, findTreeItem and selectFolderInTree. Message thread.
class PresetReveal
{
public:
    // Depth first from item: the first whose folder has exactly folder's full
    // path. Closed items are opened on the way (which scans them) and stay open.
    static MTreeViewItem* findTreeItem (MTreeViewItem& item, const juce::File& folder);

    // The folder's item opened, selected alone and scrolled into view; false
    // when the tree has no item for it.
    static bool selectFolderInTree (MTreeView& tree, const juce::File& folder);

    // A folder: selected in the tree and listed. A preset: its folder selected
    // and listed, its row selected and scrolled into view. Nothing for a path
    // that is missing or outside the presets folder.
    static void revealFile (const juce::File& file, const PresetStore& store, MTreeView& tree, MListBox& list,
                            MListBoxModel& model);
};
