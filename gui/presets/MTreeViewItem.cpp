/*
 * Ties each row of the folder tree to one folder on disk: opening a row lists its sub-folders,
 * adds an item for each, sorts them and asks the tree's parent component for a new layout. Clicks
 * and selection go out through onFolderSelected, which a scan hands on to the items it creates.
 * Drops are judged and carried out by PresetDrop, then the rows are rebuilt and the target folder
 * is announced. A rebuild deletes the items below the rescanned one, so work that could outlive a
 * row is posted with safe pointers and copied values, not with the item itself.
 */
#include "gui/presets/MTreeViewItem.h"

#include "gui/presets/FavoritesTreeItem.h"
#include "gui/presets/MTreeView.h"
#include "gui/presets/NaturalCompare.h"
#include "gui/presets/PresetAlerts.h"
#include "gui/presets/PresetDrop.h"
#include "gui/presets/PresetStore.h"

namespace
{
// Of the row height.
constexpr float fontHeightFactor = 0.8f;
// The name starts this far right of the indent, clear of the guide line.
constexpr int textGap = 5;
constexpr juce::uint32 guideLineColour = 0x66ffffff; // white, alpha 0.4
constexpr juce::uint32 nameColour = 0xffffffff;

// Folders that exist come before items whose folder has gone, then the
// names in natural order; equal names fall back to their exact text so that
// the order is the same on every scan.
struct FolderOrder
{
    static int compareElements (juce::TreeViewItem* first, juce::TreeViewItem* second)
    {
        // The casts are unchecked, which is why sub-items have to be MTreeViewItems.
        auto* a = static_cast<MTreeViewItem*> (first);
        auto* b = static_cast<MTreeViewItem*> (second);
        const bool aExists = a->path.isDirectory();
        const bool bExists = b->path.isDirectory();
        if (aExists != bExists)
            return aExists ? -1 : 1;
        const auto nameA = a->path.getFileName();
        const auto nameB = b->path.getFileName();
        if (const int order = naturalCompare (nameA, nameB); order != 0)
            return order;
        // "a01" and "a1" tie in naturalCompare; here "a01" comes first, because '0' sorts before
        // '1'.
        return nameA.compare (nameB);
    }
};
} // namespace

MTreeViewItem::MTreeViewItem (const juce::File& folder, std::function<void (const juce::File&)> onFolderSelectedToUse)
    : path (folder), onFolderSelected (std::move (onFolderSelectedToUse))
{
    // The selected row is filled from edge to edge, its indent included; the
    // browser draws no connecting lines.
    setDrawsInLeftMargin (true);
    setDrawsInRightMargin (true);
    setLinesDrawnForSubItems (false);
}

MTreeViewItem::~MTreeViewItem() = default;

MTreeView* MTreeViewItem::getOwnerView() const noexcept
{
    // Null while the item is in no tree, or in one that is not an MTreeView.
    return dynamic_cast<MTreeView*> (juce::TreeViewItem::getOwnerView());
}

MTreeViewItem* MTreeViewItem::getParentItem() const noexcept
{
    return dynamic_cast<MTreeViewItem*> (juce::TreeViewItem::getParentItem());
}

MTreeViewItem* MTreeViewItem::getSubItem (int index) const noexcept
{
    // An index out of range gives null, which the cast passes on.
    return static_cast<MTreeViewItem*> (juce::TreeViewItem::getSubItem (index));
}

void MTreeViewItem::addSubItem (MTreeViewItem* newItem, int insertPosition)
{
    // The parent takes ownership of newItem. If the parent is in a tree, ownerViewChanged runs on
    // the new item during this call and may scan its folder before the call returns.
    juce::TreeViewItem::addSubItem (newItem, insertPosition);
}

int MTreeViewItem::getDepth() const noexcept
{
    // The tree's root counts as a parent even when it is not shown: the presets root's item just
    // below it has depth 1, its folders depth 2. An item not yet added to a parent has depth 0.
    int depth = 0;
    for (auto* p = juce::TreeViewItem::getParentItem(); p != nullptr; p = p->getParentItem())
        ++depth;
    return depth;
}

juce::String MTreeViewItem::getDisplayName() const
{
    return path.getFileName();
}

bool MTreeViewItem::mightContainSubItems()
{
    // -1 means not read yet, then 0 or 1 is kept. At maximumDepth the answer is 0 without reading
    // the disk.
    if (hasVisibleSubFolder < 0)
        hasVisibleSubFolder = getDepth() < maximumDepth && !PresetStore().listVisibleSubFolders (path).isEmpty();
    return hasVisibleSubFolder > 0;
}

juce::String MTreeViewItem::getUniqueName() const
{
    // The tree matches saved openness to items by this name, so a rebuilt item gets its old state
    // back as long as its folder's path is the same.
    return path.getFullPathName();
}

void MTreeViewItem::itemOpennessChanged (bool isNowOpen)
{
    // Closing keeps the sub-items; opening reads the folder afresh.
    if (isNowOpen)
        scanFolder();
}

void MTreeViewItem::scanFolder()
{
    // Runs backwards so that a removal does not shift the items still to visit. The removed items
    // are deleted, so pointers to them are dead after this loop; the favourites entry is not read
    // from the folder and is kept.
    for (int i = getNumSubItems(); --i >= 0;)
        if (getSubItem (i)->getUniqueName() != FavoritesTreeItem::uniqueName)
            removeSubItem (i, true);

    // An item at depth 32 gets an empty list, which also ends the chain of scans in a tree that
    // opens by default.
    const auto folders =
        getDepth() < maximumDepth ? PresetStore().listVisibleSubFolders (path) : juce::Array<juce::File>();
    // The cached answer follows the list just read, so the open/close box agrees with the rows.
    hasVisibleSubFolder = folders.isEmpty() ? 0 : 1;
    scanned = true;

    // Each new item of a tree that opens by default scans its own folder as
    // it is added.
    for (const auto& folder : folders)
        addSubItem (new MTreeViewItem (folder, onFolderSelected));

    requestOwnerLayout();

    // Sorting only reorders the list of sub-items; the tree must be told before it positions the
    // rows again.
    if (getNumSubItems() > 1)
    {
        FolderOrder order;
        sortSubItems (order);
        treeHasChanged();
    }
}

void MTreeViewItem::requestOwnerLayout() const
{
    auto* tree = getOwnerView();
    if (tree == nullptr || tree->getParentComponent() == nullptr)
        return;
    // New rows get their height and width from the owner's layout.
    juce::MessageManager::callAsync (
        [owner = juce::Component::SafePointer<juce::Component> (tree->getParentComponent())]
        {
            // The owner may be deleted before the message arrives. The item is not captured at
            // all, since another scan may have removed it by then.
            if (owner != nullptr)
                owner->resized();
        });
}

void MTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    // With an indent of 8 and a row height of 20, the guide line is at x = 4, the name starts at x
    // = 13 and the font is 16 high.
    auto* tree = getOwnerView();
    const int indent = tree != nullptr ? tree->getIndentSize() : MTreeView::defaultIndentSize;

    g.setColour (juce::Colour (guideLineColour));
    g.fillRect (juce::Rectangle<int> (indent / 2, 0, 1, height));

    g.setFont (juce::Font (fontHeightFactor * (float)height));
    g.setColour (juce::Colour (nameColour));
    g.drawText (getDisplayName(), juce::Rectangle<int> (indent + textGap, 0, juce::jmax (width, 0), height),
                juce::Justification::centredLeft, true);
}

void MTreeViewItem::selectAlone()
{
    // Selecting notifies only when the selection changes; the tree has
    // usually selected the row on mouse-down already.
    setSelected (true, true);
}

void MTreeViewItem::itemClicked (const juce::MouseEvent&)
{
    // A click on the selected folder reads it again: the list follows the disk.
    selectAlone();
    // A click that also changes the selection reaches the callback twice, once through
    // itemSelectionChanged and once here, so the callback must bear repeats.
    if (onFolderSelected)
        onFolderSelected (path);
}

void MTreeViewItem::itemSelectionChanged (bool isNowSelected)
{
    if (isNowSelected && onFolderSelected)
        onFolderSelected (path);
}

void MTreeViewItem::ownerViewChanged (juce::TreeView* newOwner)
{
    // An item that is open by the tree's default never changes its openness, so the scan is
    // started by hand. A null owner means the item has left its tree, and scanned prevents a
    // second read when it is added again.
    if (newOwner != nullptr && !scanned && isOpen())
        itemOpennessChanged (true);
}

juce::String MTreeViewItem::getAccessibilityName()
{
    const auto name = getDisplayName();
    return name.isNotEmpty() ? name : juce::TreeViewItem::getAccessibilityName();
}

//==============================================================================
MTreeViewItem* MTreeViewItem::findByPath (MTreeViewItem& start, const juce::String& fullPath)
{
    // Compared as exact text, case included.
    if (start.path.getFullPathName() == fullPath)
        return &start;
    // Sub-items exist only after a scan, so the item has to be open before they are counted below.
    if (!start.isOpen())
        start.setOpen (true);
    for (int i = 0; i < start.getNumSubItems(); ++i)
        if (auto* found = findByPath (*start.getSubItem (i), fullPath))
            return found;
    return nullptr;
}

namespace
{
void reveal (MTreeView& tree, MTreeViewItem& item)
{
    item.setOpen (true);
    item.setSelected (true, true);
    tree.scrollToKeepItemVisible (&item);
}

// The presets root's item: the root's second sub-item, after the favourites.
MTreeViewItem* presetsRootItemOf (MTreeView& tree)
{
    auto* root = tree.getRootItem();
    // Relies on the order in which the root's sub-items were added; with fewer than two there is
    // no presets root to work on.
    return root != nullptr && root->getNumSubItems() > 1 ? root->getSubItem (1) : nullptr;
}

void rescan (MTreeViewItem& item)
{
    // setOpen does nothing on an item that is already open, so the scan is called directly.
    if (item.isOpen())
        item.itemOpennessChanged (true);
    else
        item.setOpen (true); // which scans
}
} // namespace

void MTreeViewItem::refreshKeepingOpenness (const juce::File& pathToSelect)
{
    auto* tree = getOwnerView();
    if (tree == nullptr)
        return;

    // Taken before the rescan, which deletes the sub-items whose state it records.
    const auto openness = getOpennessState();
    rescan (*this);
    if (openness != nullptr)
        restoreOpennessState (*openness);
    treeHasChanged();

    const auto wanted = pathToSelect.getFullPathName();
    MTreeViewItem* found = nullptr;
    // Asking for this item's own folder needs no search, and so opens no further rows.
    if (&pathToSelect == &path || wanted == path.getFullPathName())
    {
        found = this;
    }
    else
    {
        // The presets root may lie above this item, where a search from here would not find it;
        // for that one path the search starts at the root and ends at once.
        auto* presetsRoot = presetsRootItemOf (*tree);
        auto* start = presetsRoot != nullptr && presetsRoot->path.getFullPathName() == wanted ? presetsRoot : this;
        found = findByPath (*start, wanted);
    }
    if (found == nullptr)
        return;

    reveal (*tree, *found);
    // The new rows have only default sizes until the owner lays them out, so this comes last.
    if (auto* owner = tree->getParentComponent())
        owner->resized();
}

void MTreeViewItem::refreshTreeAsync (const juce::File& pathToSelect)
{
    auto* tree = getOwnerView();
    if (tree == nullptr)
        return;

    // Posted because the caller may be a row below the presets root, which the rescan deletes; the
    // drop handler can finish first.
    juce::MessageManager::callAsync (
        [treeRef = juce::Component::SafePointer<MTreeView> (tree), pathToSelect]
        {
            if (treeRef == nullptr)
                return;
            const juce::Component::SafePointer<juce::Component> owner (treeRef->getParentComponent());

            if (auto* presetsRoot = presetsRootItemOf (*treeRef))
            {
                const auto openness = presetsRoot->getOpennessState();
                rescan (*presetsRoot);
                presetsRoot->treeHasChanged();
                if (auto* found = findByPath (*presetsRoot, pathToSelect.getFullPathName()))
                    reveal (*treeRef, *found);
                // Put back after the search, so rows opened only to find the folder return to
                // their former state. refreshKeepingOpenness restores before it searches, and
                // there such rows stay open.
                if (openness != nullptr)
                    presetsRoot->restoreOpennessState (*openness);
            }

            if (owner != nullptr)
                owner->resized();
        });
}

//==============================================================================
namespace
{
juce::Array<juce::File> filesFromNames (const juce::StringArray& names)
{
    juce::Array<juce::File> files;
    // A name that is not an absolute path becomes an empty File instead of being left out:
    // acceptsPresets then refuses the whole drag, and importFiles lists it as "(no name): no
    // file".
    for (const auto& name : names)
        files.add (juce::File::isAbsolutePath (name) ? juce::File (name) : juce::File());
    return files;
}

void report (const PresetDrop::Outcome& outcome)
{
    // An empty title means there is nothing to tell the user.
    if (outcome.title.isNotEmpty())
        PresetAlerts::show (outcome.title, outcome.message);
}
} // namespace

juce::var MTreeViewItem::makeFolderDragDescription (const juce::File& folder)
{
    return PresetDrop::makeFolderDragDescription (folder);
}

bool MTreeViewItem::parseFolderDrag (const juce::var& description, juce::File& folder)
{
    return PresetDrop::parseFolderDrag (description, folder);
}

bool MTreeViewItem::parseFilesDrag (const juce::var& description, juce::Array<juce::File>& files)
{
    return PresetDrop::parseFilesDrag (description, files);
}

// A void description tells the tree that this row cannot be dragged.
juce::var MTreeViewItem::getDragSourceDescription()
{
    // The invisible root has no path, and the favourites entry no folder.
    return path != juce::File() && path.isDirectory() ? makeFolderDragDescription (path) : juce::var();
}

bool MTreeViewItem::isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails& details)
{
    const PresetStore store;
    juce::File folder;
    // A "dir" drag is decided here for good, even when its path is unusable and folder comes back
    // empty.
    if (parseFolderDrag (details.description, folder))
        return PresetDrop::acceptsFolder (store, path, folder);
    juce::Array<juce::File> files;
    // The last argument says the files come from the browser itself, so they must lie in the
    // store.
    if (parseFilesDrag (details.description, files))
        return PresetDrop::acceptsPresets (store, path, files, false);
    return false;
}

void MTreeViewItem::itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int)
{
    // The insert index is not used: the tree orders folders by name.
    const PresetStore store;
    const bool copy = PresetDrop::isCopy();
    // Local copies, because the callback is outside code that may rebuild the tree and delete this
    // item.
    const auto target = path;
    const auto callback = onFolderSelected;

    juce::File folder;
    juce::Array<juce::File> files;
    if (parseFolderDrag (details.description, folder))
    {
        const auto outcome = PresetDrop::dropFolder (store, target, folder, copy);
        // Also true for a copy that failed after making its folder, so that the partial folder
        // shows up.
        if (outcome.changed)
        {
            refreshTreeAsync (target);
            if (callback)
                callback (target);
        }
        report (outcome);
    }
    else if (parseFilesDrag (details.description, files))
    {
        const auto outcome = PresetDrop::dropPresets (store, target, files, copy);
        // Done whatever the outcome, so the list matches the disk even when some files were
        // refused.
        refreshTreeAsync (target);
        if (callback)
            callback (target);
        report (outcome);
    }
}

bool MTreeViewItem::isInterestedInFileDrag (const juce::StringArray& names)
{
    // Files from outside may lie anywhere; the other preset checks still apply.
    return PresetDrop::acceptsPresets (PresetStore(), path, filesFromNames (names), true);
}

void MTreeViewItem::filesDropped (const juce::StringArray& names, int)
{
    const PresetStore store;
    if (path == juce::File() || !path.isDirectory())
        return;
    const auto target = path;
    const auto callback = onFolderSelected;
    const auto outcome = PresetDrop::importFiles (store, target, filesFromNames (names));
    // This item stays: the refresh rebuilds only what is below it.
    refreshKeepingOpenness (target);
    if (callback)
        callback (target);
    report (outcome);
}
