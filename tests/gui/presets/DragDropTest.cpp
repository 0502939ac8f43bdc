/*
 * Drops presets and folders on rows of the preset tree and checks the disk, the alerts and the
 * selection afterwards. Drags inside the tree travel as a description object, which a row first
 * judges in isInterestedInDragSource and then acts on in itemDropped; files from outside take the
 * parallel pair isInterestedInFileDrag and filesDropped. Shift turns a move into a copy. The
 * fixture collects the alerts in a list, so a test can count the messages and read which files
 * they name. Tests that look at the tree after a drop let the message loop run first.
 */
#include "TreeTestSupport.h"
#include "gui/presets/PresetAlerts.h"
#include "gui/presets/PresetDrop.h"
#include "support/gui/FakeInputState.h"

#include <sys/stat.h>

namespace
{
struct Alert
{
    juce::String title, message;
};

// The tree as the browser builds it, with the alerts caught and Shift under
// the test's control.
struct DropFixture : PresetRootTest
{
    // The base comes first, as it prepares the folders the tests work in. The callback captures
    // this, so alerts raised while the scope lives land in this fixture's list.
    void SetUp() override
    {
        PresetRootTest::SetUp();
        alerts = std::make_unique<PresetAlerts::Scope> (
            [this] (const juce::String& title, const juce::String& message) {
                shown.push_back ({title, message});
            });
    }

    // Ends the catching while the list the callback writes to still exists.
    void TearDown() override { alerts.reset(); }

    // The tests make their folders before calling this, or refresh a row afterwards, so that
    // itemFor finds a row for them.
    std::unique_ptr<TreeHost> makeTree()
    {
        auto host = std::make_unique<TreeHost>();
        host->layOut (300, 600);
        return host;
    }

    // Builds by hand what a drag of presets carries: kind "files" and an array of full path names.
    // The var takes over the released object and deletes it with its last reference. An empty
    // array gives a well-formed description with no paths.
    static juce::var filesDescription (const juce::Array<juce::File>& files)
    {
        auto object = std::make_unique<juce::DynamicObject>();
        object->setProperty ("kind", "files");
        juce::Array<juce::var> paths;
        for (const auto& f : files)
            paths.add (f.getFullPathName());
        object->setProperty ("paths", paths);
        return juce::var (object.release());
    }

    // The tree stands as the source component. The position defaults to 0, 0, since the tests that
    // use this call the row's own methods and leave the tree's hit testing out.
    juce::DragAndDropTarget::SourceDetails details (TreeHost& host, const juce::var& description,
                                                    juce::Point<int> at = {})
    {
        return {description, &host.tree, at};
    }

    // Replaces the whole modifier state, and it holds until the next call.
    void setShift (bool down)
    {
        input.modifiers = down ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
    }

    FakeInputState input;
    std::vector<Alert> shown;
    // Declared after the list its callback fills, so it would also be destroyed before it.
    std::unique_ptr<PresetAlerts::Scope> alerts;
};

using DragAndDrop = DropFixture;
} // namespace

TEST_F (DragAndDrop, DescriptionsParseOnlyTheirOwnKind)
{
    const auto folder = makeFolder ("Leads");
    const auto description = MTreeViewItem::makeFolderDragDescription (folder);
    auto* object = description.getDynamicObject();
    ASSERT_NE (object, nullptr);
    // The order matters here: the kind must be the first property of the object.
    EXPECT_EQ (object->getProperties().getName (0).toString(), "kind");
    EXPECT_EQ (object->getProperty ("path").toString(), folder.getFullPathName());

    juce::File parsed;
    EXPECT_TRUE (MTreeViewItem::parseFolderDrag (description, parsed));
    EXPECT_EQ (parsed, folder);
    juce::Array<juce::File> files;
    EXPECT_FALSE (MTreeViewItem::parseFilesDrag (description, files));

    // The path is a real folder, so only the kind can be the reason for the refusal; "DIR" in
    // capitals does not pass.
    auto other = std::make_unique<juce::DynamicObject>();
    other->setProperty ("kind", "DIR");
    other->setProperty ("path", folder.getFullPathName());
    EXPECT_FALSE (MTreeViewItem::parseFolderDrag (juce::var (other.release()), parsed));
    // A plain string is no object and carries no path; below it, a files description with no paths
    // is refused too.
    EXPECT_FALSE (MTreeViewItem::parseFolderDrag (juce::var ("dir"), parsed));
    EXPECT_FALSE (MTreeViewItem::parseFilesDrag (filesDescription ({}), files));

    auto host = makeTree();
    // Folder rows and the presets row can be dragged. A void description tells the tree view that
    // a row cannot be, as for the favourites and the invisible top item.
    EXPECT_TRUE (host->itemFor (folder)->getDragSourceDescription().isObject());
    EXPECT_TRUE (host->presets->getDragSourceDescription().isObject());
    EXPECT_TRUE (host->favourites->getDragSourceDescription().isVoid());
    EXPECT_TRUE (host->superRoot.getDragSourceDescription().isVoid());
}

// One and several presets, moved and copied, with a namesake waiting in the
// target: the others arrive, the namesake stays, one message names it.
TEST_F (DragAndDrop, PresetsMoveOrCopyAndANamesakeStays)
{
    for (const bool copy : {false, true})
    {
        // Each round starts from an empty root; files left from the round before would be
        // namesakes and spoil the second one.
        root.deleteRecursively (false);
        root.createDirectory();
        const auto a = makeFile ("From/A.TVRPreset", "a");
        const auto b = makeFile ("From/B.TVRPreset", "b");
        const auto c = makeFile ("From/C.TVRPreset", "c");
        makeFile ("To/B.TVRPreset", "old b");
        auto host = makeTree();
        auto* to = host->itemFor (inRoot ("To"));
        ASSERT_NE (to, nullptr);
        setShift (copy);
        shown.clear();

        const auto single = details (*host, filesDescription ({a}));
        EXPECT_TRUE (to->isInterestedInDragSource (single));
        to->itemDropped (single, 0);
        EXPECT_TRUE (shown.empty());
        EXPECT_EQ (inRoot ("To/A.TVRPreset").loadFileAsString(), "a");
        // The source is gone after a move (copy is false) and still there after a copy (copy is
        // true), so the flag itself is the expected value.
        EXPECT_EQ (a.existsAsFile(), copy);

        const auto several = details (*host, filesDescription ({b, c}));
        EXPECT_TRUE (to->isInterestedInDragSource (several));
        to->itemDropped (several, 0);
        // B clashes in both modes: the target keeps "old b" and the source keeps "b", while C from
        // the same drop arrives. A clash must not stop the rest of the batch.
        EXPECT_EQ (inRoot ("To/B.TVRPreset").loadFileAsString(), "old b");
        EXPECT_EQ (b.loadFileAsString(), "b");
        EXPECT_EQ (inRoot ("To/C.TVRPreset").loadFileAsString(), "c");
        EXPECT_EQ (c.existsAsFile(), copy);
        // One message for the whole drop, not one per file; the drop of A alone gave none.
        ASSERT_EQ (shown.size(), 1u);
        EXPECT_EQ (shown[0].title, copy ? "Copy Preset" : "Move Preset");
        // With copy false this reads "Some files could not be moved."; the names follow on later
        // lines.
        const auto firstLine = juce::String ("Some files could not be ") + (copy ? "copied." : "moved.");
        EXPECT_EQ (shown[0].message.upToFirstOccurrenceOf ("\n", false, false), firstLine);
        EXPECT_TRUE (shown[0].message.contains ("B.TVRPreset"));
        EXPECT_FALSE (shown[0].message.contains ("C.TVRPreset"));

        // The list and the tree follow: the folder handed on, the tree rebuilt.
        EXPECT_EQ (host->selections.getLast(), inRoot ("To"));
        // The selection is read only after the message loop has run, and is fetched from the tree
        // afresh instead of through the row found before the drop.
        MessagePump::runFor (30);
        ASSERT_NE (host->tree.getSelectedItem (0), nullptr);
        EXPECT_EQ (static_cast<MTreeViewItem*> (host->tree.getSelectedItem (0))->path, inRoot ("To"));
    }
}

// A preset dropped on its own folder: its namesake is itself.
TEST_F (DragAndDrop, APresetOntoItsOwnFolderStaysAndIsReported)
{
    // Source and target are the same path, so clearing the target before the move would lose the
    // preset. The content must survive and the drop counts as a clash.
    const auto pad = makeFile ("Pads/Pad.TVRPreset", "pad");
    auto host = makeTree();
    auto* pads = host->itemFor (inRoot ("Pads"));
    pads->itemDropped (details (*host, filesDescription ({pad})), 0);
    EXPECT_EQ (pad.loadFileAsString(), "pad");
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, "Move Preset");
}

TEST_F (DragAndDrop, DefaultAndForeignFilesAreRefused)
{
    const auto deflt = makeFile ("From/default.TVRPreset");
    const auto text = makeFile ("From/notes.txt");
    const auto fine = makeFile ("From/Fine.TVRPreset");
    makeFolder ("To");
    auto host = makeTree();
    auto* to = host->itemFor (inRoot ("To"));
    // The second list holds a good preset beside a text file: one unfit file refuses the whole
    // drag.
    for (const auto& files : {juce::Array<juce::File> ({deflt}), juce::Array<juce::File> ({fine, text})})
        EXPECT_FALSE (to->isInterestedInDragSource (details (*host, filesDescription (files))));
    EXPECT_TRUE (to->isInterestedInDragSource (details (*host, filesDescription ({fine}))));
    EXPECT_FALSE (host->favourites->isInterestedInDragSource (details (*host, filesDescription ({fine}))));
    EXPECT_FALSE (host->superRoot.isInterestedInDragSource (details (*host, filesDescription ({fine}))));
    // The bare word "files" is not a description object, even though it matches the kind.
    EXPECT_FALSE (to->isInterestedInDragSource (details (*host, juce::var ("files"))));
}

// A folder onto itself or anything below it is refused, moving or copying;
// onto its parent its target is itself, which is reported.
TEST_F (DragAndDrop, FoldersMoveOrCopyButNeverIntoThemselves)
{
    makeFile ("Leads/Mono/Saw.TVRPreset", "saw");
    makeFolder ("Pads");
    auto host = makeTree();
    const auto mono = inRoot ("Leads/Mono");
    // One description serves all the drops below. It holds the path of Leads/Mono, which stays
    // valid until the last drop moves the folder away.
    const auto drag = details (*host, MTreeViewItem::makeFolderDragDescription (mono));
    for (const bool copy : {false, true})
    {
        setShift (copy);
        EXPECT_FALSE (host->itemFor (mono)->isInterestedInDragSource (drag)) << copy;
        makeFolder ("Leads/Mono/Inner");
        // The row for Inner exists only once its parent has read the disk again. In the second
        // round the folder is already there.
        host->itemFor (mono)->refreshKeepingOpenness (mono);
        EXPECT_FALSE (host->itemFor (inRoot ("Leads/Mono/Inner"))->isInterestedInDragSource (drag)) << copy;

        shown.clear();
        auto* leads = host->itemFor (inRoot ("Leads"));
        EXPECT_TRUE (leads->isInterestedInDragSource (drag));
        leads->itemDropped (drag, 0);
        ASSERT_EQ (shown.size(), 1u);
        // Title and text are the same with Shift held, unlike those for presets, whose title
        // follows the mode.
        EXPECT_EQ (shown[0].title, "Move Folder");
        EXPECT_EQ (shown[0].message.upToFirstOccurrenceOf ("\n", false, false),
                   "A folder with the same name already exists here.");
        EXPECT_TRUE (mono.isDirectory());
    }

    // The copy goes first because it leaves Leads/Mono in place for the move that follows. They
    // land in different folders, Pads and Basses, so neither meets a namesake.
    setShift (true);
    shown.clear();
    host->itemFor (inRoot ("Pads"))->itemDropped (drag, 0);
    EXPECT_TRUE (shown.empty());
    EXPECT_EQ (inRoot ("Pads/Mono/Saw.TVRPreset").loadFileAsString(), "saw");
    EXPECT_TRUE (mono.isDirectory());

    setShift (false);
    // Lets work posted by the copy finish before the tree is refreshed by hand for the new folder.
    MessagePump::runFor (30);
    makeFolder ("Basses");
    host->presets->refreshKeepingOpenness (root);
    host->itemFor (inRoot ("Basses"))->itemDropped (drag, 0);
    EXPECT_TRUE (shown.empty());
    EXPECT_FALSE (mono.exists());
    EXPECT_EQ (inRoot ("Basses/Mono/Saw.TVRPreset").loadFileAsString(), "saw");
    // The new row is looked up only after the tree has had time to follow the move.
    MessagePump::runFor (30);
    EXPECT_NE (host->itemFor (inRoot ("Basses/Mono")), nullptr);
}

// A copied folder takes its folders and regular files only: a link inside
// it (here to a folder outside the presets) is neither followed nor copied.
TEST_F (DragAndDrop, AFolderCopyNeverFollowsLinks)
{
    makeFile ("Kit/Kick.TVRPreset", "kick");
    const auto outside = home().getChildFile ("Private");
    ASSERT_TRUE (outside.getChildFile ("secret.TVRPreset").getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (outside.getChildFile ("secret.TVRPreset").replaceWithText ("secret"));
    makeLink ("Kit/Outside", outside);
    // This link points back to the root that holds Kit, so a copy that followed it would come upon
    // Kit and the link again without end.
    makeLink ("Kit/Loop", root);
    makeFolder ("Copies");
    auto host = makeTree();
    setShift (true);
    host->itemFor (inRoot ("Copies"))
        ->itemDropped (details (*host, MTreeViewItem::makeFolderDragDescription (inRoot ("Kit"))), 0);
    EXPECT_EQ (inRoot ("Copies/Kit/Kick.TVRPreset").loadFileAsString(), "kick");
    EXPECT_FALSE (inRoot ("Copies/Kit/Outside").exists());
    EXPECT_FALSE (inRoot ("Copies/Kit/Loop").exists());
    // The copy goes through without the links, yet it is not silent: one message names what was
    // left out.
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_TRUE (shown[0].message.contains ("Outside"));
}

// Files from the file manager: regular preset files only, of at most the
// read cap; a clash leaves both files as they were.
TEST_F (DragAndDrop, ImportsCheckEveryDroppedFile)
{
    const auto outside = home().getChildFile ("Downloads");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    const auto write = [&outside] (const juce::String& name, const juce::String& text)
    {
        const auto f = outside.getChildFile (name);
        EXPECT_TRUE (f.replaceWithText (text));
        return f;
    };
    const auto fresh = write ("Fresh.TVRPreset", "fresh");
    const auto clash = write ("Pad.TVRPreset", "new pad");
    const auto big = outside.getChildFile ("Big.TVRPreset");
    {
        // One byte over the cap, the smallest size that must be refused.
        juce::MemoryBlock block ((size_t)PresetStore::maximumPresetSize + 1, true);
        ASSERT_TRUE (big.replaceWithData (block.getData(), block.getSize()));
    }
    // The link leads to a preset that is accepted by itself, so it is refused for being a link and
    // not for its content.
    const auto link = outside.getChildFile ("Linked.TVRPreset");
    ASSERT_TRUE (fresh.createSymbolicLink (link, true));
    // A directory with a preset's ending: the name alone must not be enough.
    const auto folderLike = outside.getChildFile ("Folder.TVRPreset");
    ASSERT_TRUE (folderLike.createDirectory().wasOk());
    // A pipe posing as a preset: copying it would wait for a writer for ever.
    const auto pipe = outside.getChildFile ("Pipe.TVRPreset");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    // Written with a capital here and in small letters in the test of inner drags; both spellings
    // are refused.
    const auto deflt = write ("Default.TVRPreset", "d");
    const auto text = write ("notes.txt", "t");
    const auto existing = makeFile ("Pads/Pad.TVRPreset", "old pad");
    auto host = makeTree();
    auto* pads = host->itemFor (inRoot ("Pads"));

    // Each unfit file is tried alone and then behind a good one, so a check of only the first file
    // would be caught.
    for (const auto& refused : {big, link, folderLike, pipe, deflt, text})
    {
        EXPECT_FALSE (pads->isInterestedInFileDrag (juce::StringArray (refused.getFullPathName())))
            << refused.getFileName();
        EXPECT_FALSE (
            pads->isInterestedInFileDrag (juce::StringArray (fresh.getFullPathName(), refused.getFullPathName())))
            << refused.getFileName();
    }
    EXPECT_TRUE (pads->isInterestedInFileDrag (juce::StringArray (fresh.getFullPathName())));
    EXPECT_FALSE (host->favourites->isInterestedInFileDrag (juce::StringArray (fresh.getFullPathName())));

    juce::StringArray dropped{clash.getFullPathName(), fresh.getFullPathName(), big.getFullPathName(),
                              link.getFullPathName(), pipe.getFullPathName()};
    // Called directly, past the interest check that would have refused this list. The drop has to
    // check each file again by itself, and still bring in the good one.
    pads->filesDropped (dropped, 0);
    EXPECT_EQ (existing.loadFileAsString(), "old pad");
    EXPECT_EQ (clash.loadFileAsString(), "new pad");
    EXPECT_EQ (inRoot ("Pads/Fresh.TVRPreset").loadFileAsString(), "fresh");
    EXPECT_FALSE (inRoot ("Pads/Big.TVRPreset").exists());
    EXPECT_FALSE (inRoot ("Pads/Linked.TVRPreset").exists());
    // One message names the four that stayed behind, whether for a clash or an unfit file, and
    // leaves out the one that arrived.
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, "Import Preset");
    EXPECT_EQ (shown[0].message.upToFirstOccurrenceOf ("\n", false, false), "Some files could not be copied.");
    EXPECT_FALSE (inRoot ("Pads/Pipe.TVRPreset").exists());
    for (const auto* name : {"Pad.TVRPreset", "Big.TVRPreset", "Linked.TVRPreset", "Pipe.TVRPreset"})
        EXPECT_TRUE (shown[0].message.contains (name)) << name;
    EXPECT_FALSE (shown[0].message.contains ("Fresh"));
    // Fresh arrived, so the folder is handed on and selected although other files of the drop
    // failed.
    EXPECT_EQ (host->selections.getLast(), inRoot ("Pads"));
    EXPECT_TRUE (pads->isSelected());
}

// Through the tree's own drop handling: the middle half of a closed or
// empty folder's row drops into it, its top quarter into its parent, the
// "Favorites" row and the space below the rows refuse.
TEST_F (DragAndDrop, TheTreeDropsWhereItsInsertPointRuleSays)
{
    makeFolder ("Alpha");
    makeFolder ("Beta");
    const auto outside = home().getChildFile ("Incoming");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    auto host = makeTree();

    const struct
    {
        const char* name;
        // Worked out only when its case runs, because an earlier drop may have changed the tree.
        // Positions are relative to the tree view, as its drop handling expects.
        std::function<juce::Point<int> (TreeHost&)> at;
        const char* landsIn; // null: refused
    } cases[] = {
        {"One", [this] (TreeHost& h) { return h.itemFor (inRoot ("Alpha"))->getItemPosition (true).getCentre(); },
         "Alpha"},
        {"Two",
         [this] (TreeHost& h)
         { return h.itemFor (inRoot ("Beta"))->getItemPosition (true).getTopLeft() + juce::Point<int> (60, 2); },
         ""},
        {"Three", [] (TreeHost& h) { return h.favourites->getItemPosition (true).getCentre(); }, nullptr},
        {"Four", [] (TreeHost& h) { return juce::Point<int> (100, h.tree.getHeight() - 5); }, nullptr},
    };
    // Each case drops a file named after itself, so no case can clash with an earlier one. "Two"
    // lands 2 pixels below the top of Beta's row, in the top quarter, and so goes to the parent:
    // the empty name stands for the root.
    for (const auto& c : cases)
    {
        const auto file = outside.getChildFile (juce::String (c.name) + ".TVRPreset");
        ASSERT_TRUE (file.replaceWithText (c.name));
        const auto at = c.at (*host);
        host->tree.filesDropped (juce::StringArray (file.getFullPathName()), at.x, at.y);
        const auto in = [this] (const juce::String& folder, const juce::String& name)
        { return (folder.isEmpty() ? root : inRoot (folder)).getChildFile (name + ".TVRPreset"); };
        // A refused case expects an empty File, which equals none of the paths below, so the file
        // must be in none of the folders.
        const auto arrived = c.landsIn == nullptr ? juce::File() : in (c.landsIn, c.name);
        // All three places are checked, not just the expected one. For "One" the file must exist
        // in Alpha and be missing from Beta and the root, which also catches a file dropped twice.
        for (const auto* folder : {"Alpha", "Beta", ""})
        {
            const auto there = in (folder, c.name);
            EXPECT_EQ (there.existsAsFile(), there == arrived) << c.name << " in '" << folder << "'";
        }
        // Lets the tree settle, so that the next case measures rows where they now stand.
        MessagePump::runFor (20);
    }
}
