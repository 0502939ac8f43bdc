/*
 * Brings the browser to a given path: the tree is searched from its root item for the folder,
 * which is opened, selected and scrolled to, then the model scans that folder and the list
 * refreshes from it.
 */
#include "gui/presets/PresetReveal.h"

#include "gui/presets/MListBox.h"
#include "gui/presets/MListBoxModel.h"
#include "gui/presets/MTreeView.h"
#include "gui/presets/MTreeViewItem.h"
#include "gui/presets/PresetStore.h"

namespace
{
void openSelectAndShow (MTreeView& tree, MTreeViewItem& item)
{
    item.setOpen (true);
    item.setSelected (true, true);
    tree.scrollToKeepItemVisible (&item);
}
} // namespace

MTreeViewItem* PresetReveal::findTreeItem (MTreeViewItem& item, const juce::File& folder)
{
    return MTreeViewItem::findByPath (item, folder.getFullPathName());
}

bool PresetReveal::selectFolderInTree (MTreeView& tree, const juce::File& folder)
{
    auto* root = tree.getRootItem();
    auto* item = root != nullptr ? findTreeItem (*root, folder) : nullptr;
    // A tree without a root item ends here too, its selection untouched.
    if (item == nullptr)
        return false;
    openSelectAndShow (tree, *item);
    return true;
}

void PresetReveal::revealFile (const juce::File& file, const PresetStore& store, MTreeView& tree, MListBox& list,
                               MListBoxModel& model)
{
    if (file == juce::File() || !file.exists())
        return;
    const bool isRoot = file.getFullPathName().equalsIgnoreCase (store.getRoot().getFullPathName());
    if (!isRoot && !store.contains (file))
        return;

    if (file.isDirectory())
    {
        // The result is not used: a folder without an item in the tree is still scanned and
        // listed.
        selectFolderInTree (tree, file);
        model.scanFolder (file);
        list.updateContent();
        return;
    }

    const auto folder = file.getParentDirectory();
    if (folder == juce::File() || !folder.exists())
        return;
    if (auto* root = tree.getRootItem())
        if (auto* item = findTreeItem (*root, folder))
            openSelectAndShow (tree, *item);

    model.scanFolder (folder);
    list.updateContent();
    // Looked up after the scan, since the row must belong to the folder now listed; a negative row
    // leaves the folder shown with no row selected here.
    const int row = model.indexOfFile (file);
    if (row >= 0)
    {
        list.selectRow (row, false, true);
        list.scrollToEnsureRowIsOnscreen (row);
    }
}
