#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

class MTreeView;

// A row of the preset browser's folder tree: one folder of the presets tree,
// whose sub-folders become its sub-items when it opens. In a tree that opens
// items by default, adding an item scans it at once, so building the presets
// root's item lists the whole tree depth first.
//
// The component base is never shown; rows are drawn by the tree's row
// components. Sub-items must be MTreeViewItems too. Message thread.
class MTreeViewItem : public juce::Component, public juce::TreeViewItem
{
public:
    MTreeViewItem (const juce::File& folder, std::function<void (const juce::File&)> onFolderSelectedToUse);
    ~MTreeViewItem() override;

    // The folder; its full path is the item's unique name.
    juce::File path;
    // Called with path when the item is selected or clicked; may be empty.
    std::function<void (const juce::File&)> onFolderSelected;

    // Row geometry, set directly by the owner's layout: the row's height and
    // the width handed to paintItem.
    int itemHeight = 20;
    int itemWidth = 50;

    // Deep enough for any tree a user builds in the browser; a deeper folder
    // shows without sub-folders rather than stalling the editor.
    static constexpr int maximumDepth = 32;

    // Rebuilds the sub-items from disk, keeping which were open, then selects
    // the item for pathToSelect (this one or one below it) and scrolls to it.
    void refreshKeepingOpenness (const juce::File& pathToSelect);

    // Later on the message thread: rebuilds the presets root's branch of the
    // tree, selects pathToSelect and puts the openness back.
    void refreshTreeAsync (const juce::File& pathToSelect);

    MTreeView* getOwnerView() const noexcept;
    MTreeViewItem* getParentItem() const noexcept;
    MTreeViewItem* getSubItem (int index) const noexcept;
    void addSubItem (MTreeViewItem* newItem, int insertPosition = -1);

    // Number of parent items (0 for the root).
    int getDepth() const noexcept;

    // The first item at or below start, in depth-first order, whose folder
    // has exactly this full path. Closed items are opened on the way (and so
    // scanned), and stay open.
    static MTreeViewItem* findByPath (MTreeViewItem& start, const juce::String& fullPath);

    bool mightContainSubItems() override;
    juce::String getUniqueName() const override;
    void itemOpennessChanged (bool isNowOpen) override;
    int getItemWidth() const override { return itemWidth; }
    int getItemHeight() const override { return itemHeight; }
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::String getAccessibilityName() override;
    // An item added before its parent was in a tree scans when it gets one.
    void ownerViewChanged (juce::TreeView* newOwner) override;

    // Drag and drop: a folder row drags as a "dir" description; presets and
    // folders dropped on an item move there (copy with Shift), preset files
    // from the file manager are copied in. PresetDrop does the file work.
    juce::var getDragSourceDescription() override;
    bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int insertIndex) override;

    static juce::var makeFolderDragDescription (const juce::File& folder);
    static bool parseFolderDrag (const juce::var& description, juce::File& folder);
    static bool parseFilesDrag (const juce::var& description, juce::Array<juce::File>& files);

    // The folder's name as its row shows it.
    juce::String getDisplayName() const;

protected:
    // The folder scan: the sub-items replaced by the folder's visible
    // sub-folders, in name order.
    void scanFolder();

private:
    void selectAlone();
    void requestOwnerLayout() const;

    // Whether the folder has a sub-folder to show; read from disk the first
    // time it is asked and again at every scan, not at every paint.
    int hasVisibleSubFolder = -1;
    bool scanned = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MTreeViewItem)
};
