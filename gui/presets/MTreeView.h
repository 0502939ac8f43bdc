#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

class MTreeViewItem;

// The preset browser's tree: JUCE's tree view (its viewport, row components,
// accessibility, selection, openness, drag snapshots and insert points) with
// the browser's own rows and keys:
// - every key goes to onKeyPress and counts as used, so neither the tree's
//   own navigation nor the viewport's scrolling ever sees one;
// - indents are 8 pixels until the owner sets another size; the look-and-feel
//   is not asked;
// - the tree paints its own dark background and a light edge, and fills only
//   the selected row, across its whole width;
// - rows take their height and width from the items' itemHeight and
//   itemWidth, which the owner's layout sets (setRowGeometry);
// - the scrolled content is as wide as the widest open item plus 50, or the
//   visible width when that is more. The framework adds each item's indent
//   too, which would give the browser a sideways scroll bar at three levels.
// Items must be MTreeViewItems. Message thread.
class MTreeView : public juce::TreeView, private juce::ComponentListener, private juce::AsyncUpdater
{
public:
    // What a look-and-feel made for this tree offers; the tree itself draws
    // its open/close boxes through juce::TreeView::LookAndFeelMethods.
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area,
                                               juce::Colour backgroundColour, bool isOpen, bool isMouseOver) = 0;
        virtual bool areLinesDrawnForTreeView (MTreeView&) = 0;
        virtual int getTreeViewIndentSize (MTreeView&) = 0;
    };

    static constexpr int defaultIndentSize = 8;

    static constexpr juce::uint32 backgroundBase = 0xff000000;
    static constexpr juce::uint32 backgroundTint = 0x80555555; // dark grey, alpha 0.5
    static constexpr juce::uint32 edgeColour = 0x80d3d3d3;     // light grey, alpha 0.5
    static constexpr juce::uint32 selectedRowColour = 0x80d3d3d3;

    MTreeView();
    ~MTreeView() override;

    // Receives every key press; its answer is not asked.
    std::function<bool (const juce::KeyPress&)> onKeyPress;

    // A negative size means none set: the default of 8.
    void setIndentSize (int newIndentSize);
    bool isIndentSizeSet() const noexcept { return indentSizeSet; }

    // Every item from the root down gets the row height and the width
    // baseItemWidth + indent x depth (depth: number of parent items); the tree
    // is laid out again.
    void setRowGeometry (int itemHeight, int baseItemWidth);

    MTreeViewItem* getRootItem() const noexcept;

    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void colourChanged() override;

    // The content width by the rule above.
    int getContentWidth();

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;
    void handleAsyncUpdate() override;

    bool indentSizeSet = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MTreeView)
};
