/*
 * Makes real folders, files and links under a test root, shows them in a TreeHost and checks what
 * the folder tree makes of them. Most tests build the disk content first, then create the host and
 * call layOut, and read the shown rows back as text, indented by two spaces per level. Later
 * changes on disk show only after something causes a new scan: opening an item, or a refresh. The
 * host also logs selection callbacks and counts layouts, so tests take the count before an action
 * and compare afterwards. Work that is posted rather than done at once needs MessagePump to run
 * the loop.
 */
#include "TreeTestSupport.h"

#include <chrono>

using FolderTree = PresetRootTest;

// Digit runs compare as numbers and case is ignored, so "bass 2" comes before "Bass 10" and "Pad
// 9" before "Pad 10"; the same order holds one level down, with "Sub 2" before "Sub 10".
TEST_F (FolderTree, ShowsVisibleFoldersInNaturalOrder)
{
    for (const auto* name : {"Bass 10", "bass 2", ".svn", ".Leads", "Alpha", "Pad 10", "Pad 9", "Alpha/Sub 10",
                             "Alpha/Sub 2", "Alpha/.git", "Alpha/Sub 2/Deep"})
        makeFolder (name);
    // Neither a preset file nor a link to a folder may add a row, and names starting with a dot
    // are left out at both levels.
    makeFile ("Alpha/Lead.TVRPreset");
    makeLink ("Linked", root.getChildFile ("Alpha"));

    TreeHost host;
    host.layOut (300, 400);
    EXPECT_EQ (host.rows(), juce::StringArray ({"Favorites", "Presets", "  Alpha", "    Sub 2", "      Deep",
                                                "    Sub 10", "  bass 2", "  Bass 10", "  Pad 9", "  Pad 10"}));
}

// The owner may build the top items before it hands the root to the tree.
TEST_F (FolderTree, ItemsBuiltBeforeTheTreeAreScannedWhenTheyJoinIt)
{
    makeFolder ("Leads/Mono");
    SuperRootItem superRoot;
    superRoot.addSubItem (new FavoritesTreeItem (nullptr));
    superRoot.addSubItem (new MTreeViewItem (root, nullptr));
    // Leads is already on disk, but an item outside a tree has not read its folder yet.
    EXPECT_EQ (superRoot.getSubItem (1)->getNumSubItems(), 0);

    MTreeView tree;
    // With items open by default, setting the root is enough to fill Presets and Leads; the test
    // opens nothing itself.
    tree.setDefaultOpenness (true);
    tree.setRootItemVisible (false);
    tree.setRootItem (&superRoot);
    auto* leads = superRoot.getSubItem (1)->getSubItem (0);
    ASSERT_NE (leads, nullptr);
    EXPECT_EQ (leads->path, root.getChildFile ("Leads"));
    EXPECT_EQ (leads->getNumSubItems(), 1);
    // Detach the root while both objects live. superRoot is declared before the tree, so it is
    // destroyed after it.
    tree.setRootItem (nullptr);
}

TEST_F (FolderTree, OnlyFoldersWithAVisibleSubFolderHaveAnOpenCloseBox)
{
    makeFolder ("Empty");
    // DotOnly, LinkOnly and FilesOnly are not empty on disk, but hold only things that get no row,
    // so a box there would open onto nothing.
    makeFolder ("DotOnly/.hidden");
    makeFolder ("LinkOnly");
    makeLink ("LinkOnly/ToEmpty", root.getChildFile ("Empty"));
    makeFile ("FilesOnly/Pad.TVRPreset");
    makeFolder ("Full/Inner");

    TreeHost host;
    host.layOut (300, 400);

    const struct
    {
        const char* folder;
        bool hasBox;
    } cases[] = {{"Empty", false}, {"DotOnly", false}, {"LinkOnly", false}, {"FilesOnly", false}, {"Full", true}};
    for (const auto& c : cases)
    {
        auto* item = host.itemFor (root.getChildFile (c.folder));
        ASSERT_NE (item, nullptr) << c.folder;
        EXPECT_EQ (item->mightContainSubItems(), c.hasBox) << c.folder;
    }
    EXPECT_TRUE (host.presets->mightContainSubItems());
    EXPECT_FALSE (host.favourites->mightContainSubItems());
}

// A link that leads back up the tree would make every scan below it endless
// (and JUCE's recursive searches follow links).
TEST_F (FolderTree, ALinkLoopUnderTheRootIsScannedInBoundedTime)
{
    makeFolder ("A/B");
    // Following this link gives A/loop/A/loop and so on without end; "up" closes a shorter circle
    // inside A, and L enters both from outside.
    makeLink ("A/loop", root);
    makeLink ("A/B/up", root.getChildFile ("A"));
    makeLink ("L", root.getChildFile ("A"));

    const auto start = std::chrono::steady_clock::now();
    TreeHost host;
    host.layOut (300, 400);
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (2));
    EXPECT_EQ (host.rows(), juce::StringArray ({"Favorites", "Presets", "  A", "    B"}));
}

TEST_F (FolderTree, TheFavoritesEntryStandsForTheFavouritesPath)
{
    TreeHost host;
    host.layOut (300, 400);

    EXPECT_EQ (host.favourites->getUniqueName(), "virtual:FAVORITES");
    EXPECT_EQ (host.favourites->path, PresetStore::favouritesPath());
    EXPECT_EQ (host.favourites->path, root.getChildFile ("FAV"));
    // The path is only a marker for the entry: selecting it reports root/FAV although no such
    // folder exists.
    EXPECT_FALSE (host.favourites->path.exists());

    host.favourites->setSelected (true, true);
    ASSERT_FALSE (host.selections.isEmpty());
    EXPECT_EQ (host.selections.getLast(), PresetStore::favouritesPath());

    // A double click on its row changes nothing.
    const auto openness = host.favourites->isOpen();
    clickTree (host.tree, {100, host.geometry.rowHeight / 2}, 2);
    EXPECT_EQ (host.favourites->isOpen(), openness);
    EXPECT_EQ (host.favourites->getNumSubItems(), 0);
}

// The favourites path is root/FAV: a real folder of that name shows once, as a
// folder, and never fills the favourites entry.
TEST_F (FolderTree, ARealFavFolderShowsOnceAmongTheFolders)
{
    makeFolder ("FAV/Inner");
    makeFolder ("Leads");

    TreeHost host;
    host.layOut (300, 400);
    const juce::StringArray expected{"Favorites", "Presets", "  FAV", "    Inner", "  Leads"};
    EXPECT_EQ (host.rows(), expected);

    host.presets->refreshKeepingOpenness (root.getChildFile ("Leads"));
    // Closing and reopening is what makes a folder item read its path again. The favourites entry
    // must stay empty even then, although root/FAV now exists.
    host.favourites->setOpen (false);
    host.favourites->setOpen (true);
    MessagePump::runFor (30);
    EXPECT_EQ (host.rows(), expected);
    EXPECT_EQ (host.favourites->getNumSubItems(), 0);
}

TEST_F (FolderTree, ClickingAFolderSelectsItAloneAndReadsItAgainEachTime)
{
    makeFolder ("Leads");
    TreeHost host;
    host.layOut (300, 400);
    const int h = host.geometry.rowHeight;
    const auto leads = root.getChildFile ("Leads");

    // Start with another item selected, so the click has something to deselect, and clear the log
    // so its last entry can only come from the click.
    host.favourites->setSelected (true, true);
    host.selections.clear();

    // Row 2 is Leads; a click in its name area.
    clickTree (host.tree, {150, 2 * h + h / 2});
    auto* item = host.itemFor (leads);
    ASSERT_NE (item, nullptr);
    EXPECT_TRUE (item->isSelected());
    EXPECT_FALSE (host.favourites->isSelected());
    EXPECT_EQ (host.tree.getNumSelectedItems(), 1);
    ASSERT_FALSE (host.selections.isEmpty());
    EXPECT_EQ (host.selections.getLast(), leads);

    // Again on the selected row: the callback comes once more.
    const int before = host.selections.size();
    clickTree (host.tree, {150, 2 * h + h / 2});
    // Exactly one more callback: a click on the selected row is neither swallowed nor reported
    // twice.
    EXPECT_EQ (host.selections.size(), before + 1);
    EXPECT_EQ (host.selections.getLast(), leads);
}

TEST_F (FolderTree, TheOpenCloseBoxTogglesWithoutSelecting)
{
    makeFolder ("Pads/Warm");
    TreeHost host;
    host.layOut (300, 400);
    const int h = host.geometry.rowHeight;
    auto* pads = host.itemFor (root.getChildFile ("Pads"));
    ASSERT_NE (pads, nullptr);
    ASSERT_TRUE (pads->isOpen());

    // Pads is row 2, at depth 1: its box is the second indent.
    const auto box = juce::Point<int> (host.geometry.indent + host.geometry.indent / 2, 2 * h + h / 2);
    // With an indent of 16 and rows of 24, for example, this is (24, 60): the middle of the column
    // from 16 to 32, in row 2. Pads stays in row 2 when closed, so the same point opens it again.
    clickTree (host.tree, box);
    EXPECT_FALSE (pads->isOpen());
    EXPECT_FALSE (pads->isSelected());
    EXPECT_EQ (host.rows(), juce::StringArray ({"Favorites", "Presets", "  Pads"}));

    clickTree (host.tree, box);
    EXPECT_TRUE (pads->isOpen());
    EXPECT_EQ (host.rows(), juce::StringArray ({"Favorites", "Presets", "  Pads", "    Warm"}));
}

TEST_F (FolderTree, RowsAddedByAScanGetTheirGeometryFromTheNextLayout)
{
    makeFolder ("Pads");
    TreeHost host;
    host.layOut (300, 400);
    auto* pads = host.itemFor (root.getChildFile ("Pads"));
    ASSERT_NE (pads, nullptr);

    // Closed before Cold is made, so that opening it has a new folder to find.
    pads->setOpen (false);
    makeFolder ("Pads/Cold");
    const int layouts = host.layouts;
    pads->setOpen (true); // scans
    ASSERT_EQ (pads->getNumSubItems(), 1);
    EXPECT_EQ (pads->getSubItem (0)->itemHeight, 20) << "construction height until the layout runs";

    // The result is not checked here; if no layout comes in time, the two expectations below fail.
    MessagePump::runUntil ([&] { return host.layouts > layouts; }, 1000);
    EXPECT_EQ (pads->getSubItem (0)->itemHeight, host.geometry.rowHeight);
    // One indent per level below the hidden root: Presets, Pads, Cold. A base width of 300 and an
    // indent of 10 would give 330.
    EXPECT_EQ (pads->getSubItem (0)->itemWidth, host.geometry.baseItemWidth + 3 * host.geometry.indent);
}

TEST_F (FolderTree, ARefreshShowsNewFoldersKeepsClosedOnesClosedAndSelects)
{
    makeFolder ("Leads");
    makeFolder ("Pads/Warm");
    TreeHost host;
    host.layOut (300, 400);
    host.itemFor (root.getChildFile ("Pads"))->setOpen (false);

    makeFolder ("Keys");
    makeFolder ("Pads/Cold");
    const int layouts = host.layouts;
    host.presets->refreshKeepingOpenness (root.getChildFile ("Keys"));

    // Pads stays closed, so Cold does not show yet, while Keys takes its sorted place before
    // Leads.
    EXPECT_EQ (host.rows(), juce::StringArray ({"Favorites", "Presets", "  Keys", "  Leads", "  Pads"}));
    auto* keys = host.itemFor (root.getChildFile ("Keys"));
    ASSERT_NE (keys, nullptr);
    EXPECT_TRUE (keys->isSelected());
    EXPECT_EQ (host.tree.getNumSelectedItems(), 1);
    EXPECT_EQ (host.selections.getLast(), root.getChildFile ("Keys"));
    // The layout has already run when the refresh returns; this test never runs the message loop
    // for it.
    EXPECT_GT (host.layouts, layouts);

    // Opening Pads again reads it afresh.
    host.itemFor (root.getChildFile ("Pads"))->setOpen (true);
    EXPECT_EQ (host.rows(),
               juce::StringArray ({"Favorites", "Presets", "  Keys", "  Leads", "  Pads", "    Cold", "    Warm"}));
}

TEST_F (FolderTree, ARefreshOfTheRootSelectsTheRoot)
{
    makeFolder ("Leads");
    TreeHost host;
    host.layOut (300, 400);
    // Here the folder to select is the refreshed item's own path, not one found below it.
    host.presets->refreshKeepingOpenness (root);
    EXPECT_TRUE (host.presets->isSelected());
    EXPECT_EQ (host.tree.getNumSelectedItems(), 1);
}

TEST_F (FolderTree, AnAsynchronousRefreshRebuildsThePresetsBranchLater)
{
    makeFolder ("Leads");
    TreeHost host;
    host.layOut (300, 400);

    const auto fresh = makeFolder ("Leads/Fresh");
    auto* leads = host.itemFor (root.getChildFile ("Leads"));
    ASSERT_NE (leads, nullptr);
    // Asked of Leads rather than of the Presets item, and it returns before any row changes.
    leads->refreshTreeAsync (fresh);
    EXPECT_EQ (host.rows(), juce::StringArray ({"Favorites", "Presets", "  Leads"})) << "nothing before the call runs";

    // Three rows are there already, so the fourth is Fresh.
    MessagePump::runUntil ([&] { return host.rows().size() == 4; }, 1000);
    EXPECT_EQ (host.rows(), juce::StringArray ({"Favorites", "Presets", "  Leads", "    Fresh"}));
    auto* item = host.itemFor (fresh);
    ASSERT_NE (item, nullptr);
    EXPECT_TRUE (item->isSelected());
}

TEST_F (FolderTree, FoldersAreNamedForScreenReaders)
{
    makeFolder ("Leads");
    TreeHost host;
    host.layOut (300, 400);
    EXPECT_EQ (host.presets->getAccessibilityName(), "Presets");
    EXPECT_EQ (host.itemFor (root.getChildFile ("Leads"))->getAccessibilityName(), "Leads");
    EXPECT_EQ (host.favourites->getAccessibilityName(), "Favorites");
}
