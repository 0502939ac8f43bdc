#include "gui/presets/MTreeView.h"

#include "gui/presets/MTreeViewItem.h"

namespace
{
// A tenth wider than the tree, so that only the top, left and bottom edges of
// the outline show: the list to the right draws the shared edge.
constexpr float edgeWidthFactor = 1.1f;

// Room to the right of the widest row, as the framework leaves.
constexpr int contentWidthMargin = 50;

int widestOpenItem (juce::TreeViewItem& item)
{
    int widest = juce::jmax (item.getItemWidth(), 0);
    if (item.isOpen())
        for (int i = 0; i < item.getNumSubItems(); ++i)
            widest = juce::jmax (widest, widestOpenItem (*item.getSubItem (i)));
    return widest;
}

void applyGeometry (juce::TreeViewItem& item, int depth, int itemHeight, int baseItemWidth, int indent)
{
    if (auto* own = dynamic_cast<MTreeViewItem*> (&item))
    {
        own->itemHeight = itemHeight;
        own->itemWidth = baseItemWidth + indent * depth;
    }
    for (int i = 0; i < item.getNumSubItems(); ++i)
        applyGeometry (*item.getSubItem (i), depth + 1, itemHeight, baseItemWidth, indent);
}
} // namespace

MTreeView::MTreeView() : juce::TreeView (juce::String())
{
    // Kept set at all times, so the framework never asks the look-and-feel.
    juce::TreeView::setIndentSize (defaultIndentSize);

    // Only the selected row is filled; the framework's odd and even rows are
    // not.
    setColour (selectedItemBackgroundColourId, juce::Colour (selectedRowColour));
    setColour (oddItemsColourId, juce::Colours::transparentBlack);
    setColour (evenItemsColourId, juce::Colours::transparentBlack);
    setOpaque (true);

    getViewport()->getViewedComponent()->addComponentListener (this);
    getViewport()->getVerticalScrollBar().addComponentListener (this);
}

MTreeView::~MTreeView()
{
    onKeyPress = nullptr;
    cancelPendingUpdate();
    getViewport()->getVerticalScrollBar().removeComponentListener (this);
    if (auto* content = getViewport()->getViewedComponent())
        content->removeComponentListener (this);
}

int MTreeView::getContentWidth()
{
    auto* root = juce::TreeView::getRootItem();
    if (root == nullptr)
        return 0;
    return juce::jmax (getViewport()->getMaximumVisibleWidth(), widestOpenItem (*root) + contentWidthMargin);
}

void MTreeView::componentMovedOrResized (juce::Component& content, bool, bool wasResized)
{
    if (&content != getViewport()->getViewedComponent())
        return;
    // The framework sizes the content after every layout; put the width right
    // at once, before anything paints.
    if (!wasResized || juce::TreeView::getRootItem() == nullptr)
        return;
    const int width = getContentWidth();
    if (content.getWidth() == width)
        return;
    content.setSize (width, content.getHeight());
    // The content answers every resize with a fresh layout, which would size
    // it the framework's way again, and so on for ever. This resize comes
    // from a layout that is still running and places the rows next, so the
    // extra one is dropped.
    if (auto* updater = dynamic_cast<juce::AsyncUpdater*> (&content))
        updater->cancelPendingUpdate();
}

void MTreeView::componentVisibilityChanged (juce::Component&)
{
    // The vertical scroll bar came or went, and with it the visible width the
    // last layout measured. Not now: the viewport is still placing its bars.
    triggerAsyncUpdate();
}

void MTreeView::handleAsyncUpdate()
{
    auto* content = getViewport()->getViewedComponent();
    if (content == nullptr || juce::TreeView::getRootItem() == nullptr)
        return;
    const int width = getContentWidth();
    if (content->getWidth() != width)
        content->setSize (width, content->getHeight()); // the rows follow in the layout this starts
}

void MTreeView::setIndentSize (int newIndentSize)
{
    indentSizeSet = newIndentSize >= 0;
    juce::TreeView::setIndentSize (indentSizeSet ? newIndentSize : defaultIndentSize);
}

void MTreeView::setRowGeometry (int itemHeight, int baseItemWidth)
{
    auto* root = juce::TreeView::getRootItem();
    if (root == nullptr)
        return;
    applyGeometry (*root, 0, itemHeight, baseItemWidth, getIndentSize());
    root->treeHasChanged();
}

MTreeViewItem* MTreeView::getRootItem() const noexcept
{
    return dynamic_cast<MTreeViewItem*> (juce::TreeView::getRootItem());
}

bool MTreeView::keyPressed (const juce::KeyPress& key)
{
    if (onKeyPress)
        onKeyPress (key);
    return true;
}

void MTreeView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundBase));
    g.fillAll (juce::Colour (backgroundTint));
}

void MTreeView::paintOverChildren (juce::Graphics& g)
{
    g.setColour (juce::Colour (edgeColour));
    g.drawRect (juce::Rectangle<int> (0, 0, (int)(edgeWidthFactor * (float)getWidth()), getHeight()), 1);
}

void MTreeView::colourChanged()
{
    // The background is painted opaque whatever the colours say.
    setOpaque (true);
    repaint();
}
