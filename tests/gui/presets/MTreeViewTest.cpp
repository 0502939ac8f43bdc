#include "BinaryData.h"
#include "TreeTestSupport.h"
#include "gui/presets/LookAndFeel_MTree.h"
#include "support/TestOutput.h"
#include "support/gui/ComponentImage.h"

#include <functional>

namespace
{
// An item of a hand-built tree that takes every file drag and notes where a
// drop landed. It keeps the sub-items it was given (no folder scan).
struct DropItem : MTreeViewItem
{
    struct Drop
    {
        juce::String target;
        int index = -99;
    };

    DropItem (const juce::String& name, Drop& log)
        : MTreeViewItem (juce::File ("/nowhere/" + name), nullptr), drops (log)
    {
    }

    void itemOpennessChanged (bool) override {}
    bool mightContainSubItems() override { return getNumSubItems() > 0; }
    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void filesDropped (const juce::StringArray&, int insertIndex) override { drops = {getDisplayName(), insertIndex}; }

    Drop& drops;
};

// root (hidden) > A (closed, holding a1), B, C (open) > c1, c2; rows of 20
// pixels, indents of 10.
struct DropTree : juce::Component
{
    explicit DropTree (bool setIndent = true)
    {
        addAndMakeVisible (tree);
        tree.setRootItemVisible (false);
        tree.setRootItem (&root);
        if (setIndent)
            tree.setIndentSize (10);
        root.setOpen (true);
        auto* a = add (root, "A");
        add (*a, "a1");
        a->setOpen (false);
        add (root, "B");
        auto* c = add (root, "C");
        add (*c, "c1");
        add (*c, "c2");
        c->setOpen (true);
        tree.setBounds (0, 0, 200, 200);
        MessagePump::runFor (30);
    }
    ~DropTree() override { tree.setRootItem (nullptr); }

    DropItem* add (MTreeViewItem& parent, const juce::String& name)
    {
        auto* item = new DropItem (name, drops);
        parent.addSubItem (item);
        return item;
    }

    DropItem::Drop drops;
    MTreeView tree;
    DropItem root{"root", drops};
};

juce::Colour over (juce::Colour below, juce::uint32 above)
{
    return below.overlaidWith (juce::Colour (above));
}

// The smallest rectangle holding every pixel of area that matches.
juce::Rectangle<int> boundsOf (const juce::Image& image, juce::Rectangle<int> area,
                               const std::function<bool (juce::Colour)>& matches)
{
    juce::Rectangle<int> found;
    bool any = false;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (matches (image.getPixelAt (x, y)))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                found = any ? found.getUnion (pixel) : pixel;
                any = true;
            }
    return found;
}

bool isBright (juce::Colour c)
{
    return c.getBrightness() > 0.8f && c.getSaturation() < 0.2f;
}

bool isYellow (juce::Colour c)
{
    return c.getRed() > 180 && c.getGreen() > 180 && c.getBlue() < 90;
}

// The editor draws text in its embedded pixel font; so do the pictures here.
struct EditorLook
{
    EditorLook()
    {
        look.setDefaultSansSerifTypeface (
            juce::Typeface::createSystemTypefaceFor (BinaryData::Unifont_otf, (size_t)BinaryData::Unifont_otfSize));
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
    }
    ~EditorLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    LookAndFeel_MTree look;
};
} // namespace

//==============================================================================
TEST (MTreeView, IndentsAreEightPixelsUntilASizeIsSet)
{
    DropTree t (false);
    EXPECT_FALSE (t.tree.isIndentSizeSet());
    t.tree.setIndentSize (-1);
    EXPECT_EQ (t.tree.getIndentSize(), 8);
    EXPECT_FALSE (t.tree.isIndentSizeSet());

    // Not asked of the look-and-feel, whose own size is 18.
    LookAndFeel_MTree look;
    t.tree.setLookAndFeel (&look);
    MessagePump::runFor (30);
    EXPECT_EQ (t.tree.getIndentSize(), 8);
    auto* c1 = t.root.getSubItem (2)->getSubItem (0);
    EXPECT_EQ (c1->getItemPosition (false).getX(), 2 * 8);
    t.tree.setLookAndFeel (nullptr);

    t.tree.setIndentSize (12);
    EXPECT_TRUE (t.tree.isIndentSizeSet());
    MessagePump::runFor (30);
    EXPECT_EQ (c1->getItemPosition (false).getX(), 2 * 12);
}

TEST (MTreeView, EveryKeyGoesToTheOwnerAndNothingMovesOrScrolls)
{
    DropTree t;
    t.tree.setBounds (0, 0, 200, 30); // shorter than its five rows
    MessagePump::runFor (30);
    auto* b = t.root.getSubItem (1);
    b->setSelected (true, true);
    t.tree.getViewport()->setViewPosition (0, 20);
    const auto position = t.tree.getViewport()->getViewPosition();

    const juce::KeyPress keys[] = {
        juce::KeyPress (juce::KeyPress::downKey),   juce::KeyPress (juce::KeyPress::upKey),
        juce::KeyPress (juce::KeyPress::homeKey),   juce::KeyPress (juce::KeyPress::endKey),
        juce::KeyPress (juce::KeyPress::pageUpKey), juce::KeyPress (juce::KeyPress::pageDownKey),
        juce::KeyPress (juce::KeyPress::leftKey),   juce::KeyPress (juce::KeyPress::rightKey),
        juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress ('a'),
    };

    // Without a handler the keys are still used up.
    for (const auto& key : keys)
    {
        EXPECT_TRUE (t.tree.keyPressed (key)) << key.getTextDescription();
        EXPECT_TRUE (t.tree.getViewport()->keyPressed (key)) << key.getTextDescription();
    }

    juce::Array<juce::KeyPress> heard;
    t.tree.onKeyPress = [&heard] (const juce::KeyPress& key)
    {
        heard.add (key);
        return false; // not asked: the key counts as used anyway
    };
    for (const auto& key : keys)
    {
        EXPECT_TRUE (t.tree.keyPressed (key)) << key.getTextDescription();
        EXPECT_TRUE (t.tree.getViewport()->keyPressed (key)) << key.getTextDescription();
    }
    MessagePump::runFor (30);

    EXPECT_EQ (heard.size(), 2 * (int)std::size (keys));
    EXPECT_TRUE (b->isSelected());
    EXPECT_EQ (t.tree.getNumSelectedItems(), 1);
    EXPECT_EQ (t.tree.getViewport()->getViewPosition(), position);
}

// Where a file dragged over the tree lands: on a closed or empty folder row
// its middle half means into it, the top and bottom quarters before or after
// it in its parent; after the last row of an open folder, a pointer left of
// that row's indent climbs out to the folder's own level.
TEST (MTreeView, FileDropsLandAtTheFrameworksInsertPoints)
{
    DropTree t;
    const struct
    {
        int x, y;
        const char* target;
        int index;
    } cases[] = {
        {100, 30, "B", 0},     // middle of B
        {100, 22, "root", 1},  // B's top quarter: before B
        {100, 38, "root", 2},  // B's bottom quarter: after B
        {100, 10, "A", 0},     // A is closed: into it, though it holds a1
        {100, 2, "root", 0},   // A's top quarter
        {100, 50, "root", 2},  // C is open: its row is never a target itself
        {100, 95, "C", 2},     // after c2, pointer right of its indent
        {5, 95, "root", 3},    // after c2, pointer left of it: after C
        {100, 150, "root", 3}, // below every row: at the end
    };
    for (const auto& c : cases)
    {
        t.drops = {};
        t.tree.filesDropped (juce::StringArray ("/tmp/x.TVRPreset"), c.x, c.y);
        EXPECT_EQ (t.drops.target, c.target) << c.x << ", " << c.y;
        EXPECT_EQ (t.drops.index, c.index) << c.x << ", " << c.y;
    }
}

// The widest shown row plus 50, without indents, or the visible width.
TEST (MTreeView, TheContentIsAsWideAsTheWidestOpenRowOrTheTree)
{
    DropTree t;
    t.tree.setRowGeometry (20, 300); // widths 300 + 10 per level: c1 and c2 at 320, a1 (hidden) too
    MessagePump::runFor (30);
    auto* content = t.tree.getViewport()->getViewedComponent();
    EXPECT_EQ (content->getWidth(), 320 + 50);

    t.tree.setBounds (0, 0, 500, 200);
    MessagePump::runFor (30);
    EXPECT_EQ (content->getWidth(), t.tree.getViewport()->getMaximumVisibleWidth());
}

TEST (MTreeView, DestroyingTheTreeLeavesTheRootToItsOwner)
{
    DropItem::Drop drops;
    DropItem root ("root", drops);
    root.addSubItem (new DropItem ("child", drops));
    {
        MTreeView tree;
        tree.onKeyPress = [] (const juce::KeyPress&) { return true; };
        tree.setRootItem (&root);
        EXPECT_EQ (root.getOwnerView(), &tree);
    }
    EXPECT_EQ (root.getOwnerView(), nullptr);
    EXPECT_EQ (root.getNumSubItems(), 1);
}

//==============================================================================
// Pictures of the folder tree: its background and edge, the selected row
// filled across the whole width, the guide line of each folder row, the
// chevrons only where a folder has sub-folders (down when open, right when
// closed) and the yellow Favorites row. Each picture is also left in the test
// output folder for a person to look at.
namespace
{
struct TreePicture
{
    const char* label;
    TreeHost::Geometry geometry;
    int width, height;
};

void checkTreePicture (const juce::File& root, const TreePicture& picture)
{
    EditorLook editorLook;
    TreeHost host (picture.geometry);
    host.tree.setLookAndFeel (&editorLook.look);
    host.layOut (picture.width, picture.height);

    // Rows: Favorites, Presets, Basses, FX, Leads (selected), Mono, Poly, Pads (closed).
    host.itemFor (root.getChildFile ("Pads"))->setOpen (false);
    host.itemFor (root.getChildFile ("Leads"))->setSelected (true, true);
    MessagePump::runFor (30);
    ASSERT_EQ (host.rows(), juce::StringArray ({"Favorites", "Presets", "  Basses", "  FX", "  Leads", "    Mono",
                                                "    Poly", "  Pads"}));

    const int indent = picture.geometry.indent;
    const int h = picture.geometry.rowHeight;
    const int w = picture.width;
    for (const float scale : {1.0f, 2.0f})
    {
        const int s = (int)scale;
        SCOPED_TRACE (juce::String (picture.label) + " at " + juce::String (s) + "x");
        const auto image = ComponentImage::render (host, picture.width, picture.height, scale);
        ComponentImage::writePng (image, TestOutput::fileForCurrentTest (
                                             juce::String (picture.label) + "-" + juce::String (s) + "x", ".png"));

        const auto background = over (juce::Colours::black, MTreeView::backgroundTint);
        const auto edge = over (background, MTreeView::edgeColour);
        const auto selected = over (background, MTreeView::selectedRowColour);
        const auto guide = over (background, 0x66ffffff);
        const auto at = [s] (int x, int y) { return juce::Point<int> (x * s, y * s); };
        const auto rowY = [h] (int row, int offset) { return row * h + offset; };
        const int empty = rowY (8, 0) + (picture.height - rowY (8, 0)) / 2;

        const struct
        {
            juce::Point<int> point;
            juce::Colour colour;
        } samples[] = {
            {at (w / 2, empty), background},
            {at (w - 1, empty), background}, // no right edge: the list draws it
            {at (0, empty), edge},
            {at (w / 2, 0), edge},
            {at (w / 2, picture.height - 1), edge},
            {at (2, rowY (4, 2)), selected}, // the selected row from its left edge
            {at (w - 2, rowY (4, h / 2)), selected},
            {at (w - 2, rowY (1, h / 2)), background},
            {at (w - 2, rowY (5, h / 2)), background},
            // Mono's guide line, half an indent into its row's content.
            {at (3 * indent + indent / 2, rowY (5, 2)), guide},
            {at (3 * indent + indent / 2 - 1, rowY (5, 2)), background},
            {at (3 * indent + indent / 2 + 1, rowY (5, 2)), background},
            {at (indent + indent / 2, rowY (0, 2)), background}, // no line on the Favorites row
        };
        for (const auto& sample : samples)
            EXPECT_TRUE (ComponentImage::pixelIs (image, sample.point, sample.colour, 2));

        // The open/close box of a row at depth d is the indent column d.
        const auto box = [&] (int row, int depth)
        { return juce::Rectangle<int> (depth * indent, row * h, indent, h) * s; };
        const auto open = boundsOf (image, box (4, 1), isBright);
        const auto closed = boundsOf (image, box (7, 1), isBright);
        EXPECT_FALSE (boundsOf (image, box (1, 0), isBright).isEmpty()) << "Presets has its box";
        EXPECT_GT (open.getWidth(), open.getHeight()) << "open points down";
        EXPECT_GT (closed.getHeight(), closed.getWidth()) << "closed points right";
        for (const auto& [row, depth] : {std::pair (0, 0), std::pair (2, 1), std::pair (3, 1), std::pair (5, 2)})
            EXPECT_TRUE (boundsOf (image, box (row, depth), isBright).isEmpty()) << "no box on row " << row;

        // Yellow text on the Favorites row only, white names on the folders.
        const auto rowArea = [&] (int row) { return juce::Rectangle<int> (0, row * h, w, h) * s; };
        EXPECT_FALSE (boundsOf (image, rowArea (0), isYellow).isEmpty());
        for (int row = 1; row < 8; ++row)
        {
            EXPECT_TRUE (boundsOf (image, rowArea (row), isYellow).isEmpty()) << row;
            const auto text =
                boundsOf (image, rowArea (row).withTrimmedLeft ((indent * (row == 1 ? 2 : 3)) * s), isBright);
            EXPECT_FALSE (text.isEmpty()) << "a name on row " << row;
        }
    }
    host.tree.setLookAndFeel (nullptr);
}
} // namespace

using TreePictures = PresetRootTest;

TEST_F (TreePictures, RowsBoxesAndColoursAtBothScales)
{
    for (const auto* folder : {"Basses", "FX", "Leads/Mono", "Leads/Poly", "Pads/Warm", "Pads/Evolving", ".svn"})
        makeFolder (folder);

    const TreePicture pictures[] = {
        {"small", {16, 24, 180}, 300, 220},
        // The browser's left half in a 1033 x 654 editor: indent 0.03 W, rows
        // 0.08 H, item width 0.3 W.
        {"editor", {30, 52, 309}, 516, 554},
    };
    for (const auto& picture : pictures)
        checkTreePicture (root, picture);
}
