/*
 * Drives the preset list, its model, its list box and the star over each row, with direct calls
 * and hand-made mouse events. ListHost joins the parts: a scan or the favourites view fills
 * model.files, the list box refreshes from it, and the model's callbacks append to arrays that the
 * tests compare. Files have to be made under the fixture's root before show(), since the scan
 * reads the disk at that moment. Other tests take the row geometry as plain arithmetic, feed the
 * drag description to the tree's parser, reveal a file in tree and list together, and read colours
 * out of rendered pictures.
 */
#include "PresetTestSupport.h"
#include "TreeTestSupport.h"
#include "gui/presets/MListBox.h"
#include "gui/presets/MListBoxModel.h"
#include "gui/presets/PresetReveal.h"
#include "gui/presets/PresetSettings.h"
#include "gui/widgets/PixelFont.h"
#include "support/TestOutput.h"
#include "support/gui/ComponentImage.h"
#include "support/gui/MessagePump.h"

namespace
{
// The list as the browser wires it: a model with a settings file of its own
// under the test's HOME, the list box showing it.
struct ListHost : juce::Component
{
    // The callbacks capture this, and the model and the list point at each other, so a host has to
    // stay at one address; the tests keep it as a local. A row height of 22 is the default, and
    // tests that need another pass it in.
    explicit ListHost (int rowHeight = 22) : settings (settingsFile())
    {
        model.listBox = &list;
        model.settings = &settings;
        model.onRowClicked = [this] (const juce::File& f) { clicked.add (f); };
        model.onRowDoubleClicked = [this] (const juce::File& f) { doubleClicked.add (f); };
        model.onFavouriteToggled = [this] (const juce::File& f) { toggled.add (f); };
        list.setModel (&model);
        list.setRowHeight (rowHeight);
        addAndMakeVisible (list);
    }
    // Unhooks the model while both objects are still whole.
    ~ListHost() override { list.setModel (nullptr); }

    // Deletes what an earlier host left, so a new host starts with no stored favourites, also when
    // one test builds several hosts in turn. A second host built while the first is alive would
    // take the first one's file away.
    static juce::File settingsFile()
    {
        auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("list.settings");
        file.deleteFile();
        return file;
    }

    void resized() override { list.setBounds (getLocalBounds()); }

    // The scan comes before updateContent(), because the list box caches its row count and has to
    // be told that the model changed. The short pump then gives posted messages time to run. At
    // the default height of 200, nine whole rows of 22 pixels are in view.
    void show (const juce::File& folder, int width = 300, int height = 200)
    {
        model.scanFolder (folder);
        setSize (width, height);
        list.updateContent();
        MessagePump::runFor (10);
    }

    // Reads the model's array, not the painted rows, so the result is in row order and includes
    // rows scrolled out of view.
    juce::StringArray names() const
    {
        juce::StringArray shown;
        for (const auto& f : model.files)
            shown.add (f.getFileName());
        return shown;
    }

    // The list's own component for the row. The list hands out the row's
    // custom component, the star, which lies over it.
    juce::Component* rowComponent (int row) const
    {
        // The list box keeps components only for rows in or near its view; a row without one gives
        // null here, and componentAt() passes that null on.
        auto* star = list.getComponentForRowNumber (row);
        return star != nullptr ? star->getParentComponent() : nullptr;
    }

    // The component a click at p of the row (row coordinates) lands on.
    juce::Component* componentAt (int row, juce::Point<int> p)
    {
        // getComponentAt() honours hit tests: a point the star accepts gives the star, a point it
        // declines falls through to the row beneath.
        auto* r = rowComponent (row);
        return r != nullptr ? r->getComponentAt (p) : nullptr;
    }

    // Takes p in row coordinates and converts it to the target's own, since the star may have
    // another origin than the row. The ASSERT leaves only this helper when nothing lies at p; the
    // calling test carries on with the failure recorded.
    void click (int row, juce::Point<int> p)
    {
        auto* target = componentAt (row, p);
        ASSERT_NE (target, nullptr);
        const auto local = target->getLocalPoint (rowComponent (row), p);
        const auto event = mouseEventAt (*target, local, 1);
        // A list box may pick a row on the press or only on the release, so both halves are
        // delivered.
        target->mouseDown (event);
        target->mouseUp (event);
    }

    // Members are destroyed in reverse order: the list goes first, then the model it shows, then
    // the settings the model points at.
    PresetSettings settings;
    MListBoxModel model;
    MListBox list;
    // Files as handed to the three callbacks, in call order, so a test can check which file came
    // as well as how often.
    juce::Array<juce::File> clicked, doubleClicked, toggled;
};

using PresetList = PresetRootTest;
} // namespace

// Which files of a folder become rows, in which order: "Default" first in
// any letter case, then by name ignoring case; dot-named, foreign, linked
// and folder-shaped entries never show.
TEST_F (PresetList, ListsPresetsDefaultFirstThenByName)
{
    // The tables separate the rules. In "LowerCase" the default preset precedes "Alpha" although d
    // sorts after a, and a lower-case extension counts. In "NoDefault" a plain byte compare would
    // put "Pad 2" before "pad 1", since P has a smaller code than p; ignoring case, the digit
    // decides.
    const struct
    {
        const char* folder;
        std::vector<const char*> files;
        juce::StringArray expected;
    } cases[] = {
        {"Plain",
         {"Default.TVRPreset", "b.TVRPreset", "A.TVRPreset", ".hidden.TVRPreset", "c.txt"},
         {"Default.TVRPreset", "A.TVRPreset", "b.TVRPreset"}},
        {"LowerCase",
         {"zed.tvrpreset", "default.tvrpreset", "Alpha.TVRPreset"},
         {"default.tvrpreset", "Alpha.TVRPreset", "zed.tvrpreset"}},
        {"NoDefault",
         {"Pad 2.TVRPreset", "pad 1.TVRPreset", "Bass.TVRPreset"},
         {"Bass.TVRPreset", "pad 1.TVRPreset", "Pad 2.TVRPreset"}},
        {"Empty", {}, {}},
    };
    for (const auto& c : cases)
    {
        for (const auto* name : c.files)
            makeFile (juce::String (c.folder) + "/" + name);
        // "Empty" lists no files, so this call is what makes its folder. The folder and the link
        // added next both carry the preset extension, so its empty result shows that the name
        // alone does not make a row.
        makeFolder (juce::String (c.folder));
        makeFolder (juce::String (c.folder) + "/Looks Like.TVRPreset");
        makeLink (juce::String (c.folder) + "/Linked.TVRPreset", makeFile ("Elsewhere/Linked.TVRPreset"));

        ListHost host;
        host.show (inRoot (c.folder));
        EXPECT_EQ (host.names(), c.expected) << c.folder;
        EXPECT_EQ (host.model.currentFolder, inRoot (c.folder));
    }

    // A folder that is not on disk gives an empty list.
    ListHost host;
    host.show (inRoot ("Missing"));
    EXPECT_TRUE (host.model.files.isEmpty());
}

// The favourites view: stored entries that exist as preset files in the
// presets folder, sorted with no "Default" rule; the rest stay stored.
TEST_F (PresetList, FavouritesViewShowsExistingPresetsByName)
{
    // Five entries go in: three presets spread over two sub-folders and the root, one file beside
    // the presets folder, and one path inside it with no file.
    const auto zed = makeFile ("A/Zed.TVRPreset");
    const auto deflt = makeFile ("B/Default.TVRPreset");
    const auto alpha = makeFile ("Alpha.TVRPreset");
    const auto outside = home().getChildFile ("Outside.TVRPreset");
    ASSERT_TRUE (outside.replaceWithText ("x"));

    ListHost host;
    host.show (inRoot ("A"));
    for (const auto& f : {zed, deflt, alpha, outside, inRoot ("Gone.TVRPreset")})
        host.model.addFavourite (f);

    // The rows and the stored entries are separate: three rows show while five entries stay in
    // favourites. "Default" stands between "Alpha" and "Zed", where its name puts it.
    host.model.setShowFavourites (true);
    EXPECT_EQ (host.names(), juce::StringArray ({"Alpha.TVRPreset", "Default.TVRPreset", "Zed.TVRPreset"}));
    EXPECT_EQ (host.model.favourites.size(), 5);
    EXPECT_EQ (host.model.getNumRows(), 3);

    // Leaving the view brings back the rows of folder A, the last one scanned, without the test
    // scanning again.
    host.model.setShowFavourites (false);
    EXPECT_EQ (host.names(), juce::StringArray ({"Zed.TVRPreset"}));
}

// At height 22 the square and an inset on both sides fill the row, 2 + 18 + 2, and at 48 again, 6
// + 36 + 6. At height 10 the square ends at 2 + 14 = 16, six pixels below the row. In these cases
// the star's font is 0.9 of its side, 0.9 x 18 = 16.2, and the name's font 0.8 of the row, 0.8 x
// 22 = 17.6.
TEST (PresetListGeometry, StarAndNameFollowTheRowHeight)
{
    const struct
    {
        int height, inset, side, nameX;
        float starFont, nameFont;
    } cases[] = {
        {22, 2, 18, 26, 16.2f, 17.6f},
        {10, 2, 14, 22, 12.6f, 8.0f}, // the star keeps 14 and reaches past the row
        {48, 6, 36, 50, 32.4f, 38.4f},
    };
    for (const auto& c : cases)
    {
        const auto g = MListBoxModel::rowGeometry (c.height);
        EXPECT_EQ (g.inset, c.inset) << c.height;
        EXPECT_EQ (g.starSide, c.side) << c.height;
        EXPECT_EQ (g.nameX, c.nameX) << c.height;
        EXPECT_FLOAT_EQ (g.starFontHeight, c.starFont) << c.height;
        EXPECT_FLOAT_EQ (g.nameFontHeight, c.nameFont) << c.height;
    }
}

// A click inside the star's square goes to the star and nowhere else: no
// selection, no load; just outside it the row is selected and handed on.
TEST_F (PresetList, StarClicksLandOnlyInsideTheSquareAtBothRowHeights)
{
    makeFile ("A/One.TVRPreset");
    makeFile ("A/Two.TVRPreset");
    for (const int rowHeight : {22, 10})
    {
        ListHost host (rowHeight);
        host.show (inRoot ("A"));
        const auto g = MListBoxModel::rowGeometry (rowHeight);
        // The last line that is in both the square and the row: min (20, 22) - 1 = 19 at height
        // 22, and min (16, 10) - 1 = 9 at height 10, where the square is cut by the row's bottom.
        const int lastInside = juce::jmin (g.inset + g.starSide, rowHeight) - 1;

        // The square includes its left and top edge and excludes its right one. At height 22 that
        // makes x = 2 and x = 19 star clicks, while x = 1 and x = 20 go to the row.
        const struct
        {
            juce::Point<int> at;
            bool onStar;
        } cases[] = {
            {{g.inset, g.inset}, true},      {{g.inset + g.starSide - 1, lastInside}, true},
            {{g.inset - 1, g.inset}, false}, {{g.inset + g.starSide, g.inset}, false},
            {{g.inset, g.inset - 1}, false}, {{g.nameX + 5, rowHeight / 2}, false},
        };
        for (const auto& c : cases)
        {
            // A row picked by the case before would spoil the selection counts. The favourite
            // itself is not reset: the first star click adds it and the second removes it, and
            // onFavouriteToggled reports both.
            host.list.deselectAllRows();
            host.clicked.clear();
            host.toggled.clear();
            host.click (1, c.at);
            const auto where = juce::String (rowHeight) + " at " + c.at.toString();
            EXPECT_EQ (host.toggled.size(), c.onStar ? 1 : 0) << where;
            EXPECT_EQ (host.clicked.size(), c.onStar ? 0 : 1) << where;
            EXPECT_EQ (host.list.getNumSelectedRows(), c.onStar ? 0 : 1) << where;
            EXPECT_EQ (host.list.isRowSelected (1), !c.onStar) << where;
        }
    }
}

// Starring adds the exact path once; a stored entry differing in case does
// not make the row a favourite; unstarring removes every entry equal to it
// ignoring case, and the settings file agrees.
TEST_F (PresetList, StarsAddOnceAndRemoveEveryCaseInsensitiveEqual)
{
    const auto pad = makeFile ("A/Pad.TVRPreset");
    ListHost host;
    const auto shouted = pad.getFullPathName().toUpperCase();
    // The entry goes straight into the settings, so the model knows it only after
    // loadFavourites().
    host.settings.addFavourite (shouted);
    host.model.loadFavourites();
    host.show (inRoot ("A"));
    ASSERT_EQ (host.model.files.size(), 1);
    EXPECT_FALSE (host.model.isFavourite (pad));

    const auto star = MListBoxModel::rowGeometry (22).inset + 1;
    host.click (0, {star, star});
    EXPECT_TRUE (host.model.isFavourite (pad));
    // The new path is appended and the upper-case one stays, so the two now stand side by side.
    EXPECT_EQ (host.model.favourites, juce::StringArray (shouted, pad.getFullPathName()));
    // The settings hold the entries as one string with a line break between them, already updated
    // when the click returns.
    EXPECT_EQ (host.settings.getFile().getValue (PresetSettings::favouritesKey),
               host.model.favourites.joinIntoString ("\n"));

    // Through the model's own click handling, as the framework would call it.
    const auto event = mouseEventAt (*host.rowComponent (0), {star, star}, 1);
    // A second toggle of the same row. Adding compares exactly but removing ignores case, so both
    // entries go at once.
    host.model.listBoxItemClicked (0, event);
    EXPECT_FALSE (host.model.isFavourite (pad));
    EXPECT_TRUE (host.model.favourites.isEmpty());
    EXPECT_TRUE (host.settings.loadFavourites().isEmpty());
    EXPECT_EQ (host.toggled, juce::Array<juce::File> ({pad, pad}));
    EXPECT_TRUE (host.clicked.isEmpty());
    EXPECT_EQ (host.list.getNumSelectedRows(), 0);
}

// With one row in the list, row 5 is past its end. A plain click and a toggle also need
// model.listBox, so with that pointer null they do nothing even for row 0.
TEST_F (PresetList, ClicksPastTheRowsOrWithoutAListDoNothing)
{
    makeFile ("A/One.TVRPreset");
    ListHost host;
    host.show (inRoot ("A"));
    const auto event = mouseEventAt (*host.rowComponent (0), {100, 5}, 1);
    host.model.listBoxItemClicked (5, event);
    host.model.listBoxItemDoubleClicked (5, event);
    host.model.listBox = nullptr;
    host.model.listBoxItemClicked (0, event);
    host.model.toggleFavourite (0);
    EXPECT_TRUE (host.clicked.isEmpty());
    EXPECT_TRUE (host.doubleClicked.isEmpty());
    EXPECT_TRUE (host.toggled.isEmpty());
    EXPECT_EQ (host.list.getNumSelectedRows(), 0);

    // The list box pointer is still null here: a double click needs only a valid row to be
    // reported.
    host.model.listBoxItemDoubleClicked (0, event);
    EXPECT_EQ (host.doubleClicked.size(), 1);
}

// The framework's list would move the selection on arrows and page keys;
// here every key goes to the handler and no further, handler or not.
TEST_F (PresetList, EveryKeyIsConsumed)
{
    // Thirty rows of 22 pixels are 660 high in a view of 100, so a key that got through would have
    // room to scroll.
    for (int i = 0; i < 30; ++i)
        makeFile ("A/P" + juce::String (i).paddedLeft ('0', 2) + ".TVRPreset");
    for (const bool withHandler : {false, true})
    {
        ListHost host;
        host.show (inRoot ("A"), 300, 100);
        host.list.selectRow (3);
        // Read after selectRow(), which may itself scroll the row into view.
        const auto position = host.list.getViewport()->getViewPosition();
        int heard = 0;
        if (withHandler)
            host.list.onKeyPress = [&heard] (const juce::KeyPress&)
            {
                ++heard;
                return false;
            };
        const juce::KeyPress keys[] = {
            juce::KeyPress (juce::KeyPress::downKey),
            juce::KeyPress (juce::KeyPress::upKey),
            juce::KeyPress (juce::KeyPress::pageDownKey),
            juce::KeyPress (juce::KeyPress::endKey),
            juce::KeyPress (juce::KeyPress::homeKey),
            juce::KeyPress (juce::KeyPress::returnKey),
            juce::KeyPress (juce::KeyPress::deleteKey),
            juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 'a'),
            juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0),
        };
        // The handler above returns false, which would normally send a key on to the parent;
        // keyPressed() has to answer true all the same. The handler hears all nine presses, those
        // with modifiers too.
        for (const auto& key : keys)
            EXPECT_TRUE (host.list.keyPressed (key)) << key.getTextDescription();
        EXPECT_EQ (heard, withHandler ? (int)std::size (keys) : 0);
        EXPECT_EQ (host.list.getNumSelectedRows(), 1);
        EXPECT_TRUE (host.list.isRowSelected (3));
        EXPECT_EQ (host.list.getViewport()->getViewPosition(), position);
    }
}

TEST_F (PresetList, SelectedRowsDragAsAFilesDescription)
{
    const auto a = makeFile ("A/A.TVRPreset");
    makeFile ("A/B.TVRPreset");
    const auto c = makeFile ("A/C.TVRPreset");
    ListHost host;
    host.show (inRoot ("A"));

    juce::SparseSet<int> rows;
    // Ranges are half open: {2, 3} is row 2 alone, {7, 9} is rows 7 and 8. They are added out of
    // order, yet the set keeps them sorted, so the paths come out in row order, A before C.
    rows.addRange ({2, 3});
    rows.addRange ({0, 1});
    rows.addRange ({7, 9}); // past the end: skipped
    const auto description = host.model.getDragSourceDescription (rows);
    auto* object = description.getDynamicObject();
    ASSERT_NE (object, nullptr);
    ASSERT_EQ (object->getProperties().size(), 2);
    EXPECT_EQ (object->getProperties().getName (0).toString(), "kind");
    EXPECT_EQ (object->getProperty ("kind").toString(), "files");
    const auto* paths = object->getProperty ("paths").getArray();
    ASSERT_NE (paths, nullptr);
    ASSERT_EQ (paths->size(), 2);
    EXPECT_EQ ((*paths)[0].toString(), a.getFullPathName());
    EXPECT_EQ ((*paths)[1].toString(), c.getFullPathName());

    // What the tree reads back from it.
    juce::Array<juce::File> parsed;
    EXPECT_TRUE (MTreeViewItem::parseFilesDrag (description, parsed));
    EXPECT_EQ (parsed, juce::Array<juce::File> ({a, c}));

    // When no row is left after the skipping, the description is void, and a list box starts no
    // drag from a void one.
    juce::SparseSet<int> none;
    none.addRange ({5, 6});
    EXPECT_TRUE (host.model.getDragSourceDescription (none).isVoid());
    // Row 3 becomes a path that is no preset and has no file. Unlike a row past the end it is not
    // skipped: it makes the whole description void, although rows 0 to 2 are good.
    host.model.files.add (inRoot ("A/notes.txt"));
    juce::SparseSet<int> foreign;
    foreign.addRange ({0, 4});
    EXPECT_TRUE (host.model.getDragSourceDescription (foreign).isVoid());
}

// A wheel turned over a row's star, over a row, or over the list scrolls the
// list by one wheel step each, and nothing of it reaches the list's owner.
TEST_F (PresetList, TheWheelReachesTheListOnce)
{
    for (int i = 0; i < 40; ++i)
        makeFile ("A/P" + juce::String (i).paddedLeft ('0', 2) + ".TVRPreset");

    // An unhandled wheel event climbs to the parent component, so one that the list lets through
    // is counted here.
    struct Owner : ListHost
    {
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
        int wheels = 0;
    };

    juce::MouseWheelDetails wheel{};
    wheel.deltaY = -0.1f;
    const auto star = MListBoxModel::rowGeometry (22).inset + 1;

    // Takes the step of the first place tried, the star; the other two have to match it. Minus one
    // means not measured yet.
    int stepOverList = -1;
    for (const int where : {0, 1, 2})
    {
        // A new host for each place starts from the same scroll position, so the end of the list
        // cannot shorten a later step. If both the star and the row forwarded the wheel, the step
        // would come out larger than over the viewport.
        Owner host;
        host.show (inRoot ("A"), 300, 110);
        juce::Component* target = where == 0   ? host.componentAt (1, {star, star})
                                  : where == 1 ? host.componentAt (1, {150, 10})
                                               : host.list.getViewport();
        ASSERT_NE (target, nullptr);
        const auto before = host.list.getViewport()->getViewPositionY();
        const auto event = mouseEventAt (*target, {star, star}, 0);
        target->mouseWheelMove (event, wheel);
        const int step = host.list.getViewport()->getViewPositionY() - before;
        EXPECT_GT (step, 0) << where;
        if (stepOverList < 0)
            stepOverList = step;
        EXPECT_EQ (step, stepOverList) << where;
        EXPECT_EQ (host.wheels, 0) << where;
    }
}

TEST_F (PresetList, RevealSelectsTheFolderAndTheRow)
{
    makeFolder ("Leads/Mono/Deep");
    for (int i = 0; i < 30; ++i)
        makeFile ("Leads/Mono/P" + juce::String (i).paddedLeft ('0', 2) + ".TVRPreset");
    const auto target = inRoot ("Leads/Mono/P25.TVRPreset");
    const auto outside = home().getChildFile ("Else/P.TVRPreset");
    ASSERT_TRUE (outside.getParentDirectory().createDirectory().wasOk() && outside.replaceWithText ("x"));

    TreeHost tree;
    tree.layOut (300, 400);
    // Closed on purpose, so the reveal has to open "Leads" before it can select "Mono" inside it.
    tree.itemFor (inRoot ("Leads"))->setOpen (false);
    ListHost host;
    host.show (root, 300, 100);

    // A file outside the presets folder leaves the list where it was.
    PresetReveal::revealFile (outside, store, tree.tree, host.list, host.model);
    EXPECT_EQ (host.model.currentFolder, root);

    PresetReveal::revealFile (target, store, tree.tree, host.list, host.model);
    auto* item = tree.tree.getSelectedItem (0);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (static_cast<MTreeViewItem*> (item)->path, inRoot ("Leads/Mono"));
    EXPECT_EQ (tree.tree.getNumSelectedItems(), 1);
    EXPECT_EQ (host.model.currentFolder, inRoot ("Leads/Mono"));
    // P00 to P29 sort by number and the sub-folder "Deep" takes no row, so P25 is row 25.
    const int row = host.model.indexOfFile (target);
    EXPECT_EQ (row, 25);
    EXPECT_TRUE (host.list.isRowSelected (row));
    EXPECT_EQ (host.list.getNumSelectedRows(), 1);
    // Unscrolled, row 25 would start at 25 x 22 = 550 in a list 100 high, so a top inside the list
    // shows that it was scrolled into view.
    const auto rowTop = host.list.getRowPosition (row, true).getY();
    EXPECT_GE (rowTop, 0);
    EXPECT_LT (rowTop, host.list.getHeight());

    // Given a folder, the reveal shows that folder itself and not its parent.
    PresetReveal::revealFile (inRoot ("Leads"), store, tree.tree, host.list, host.model);
    EXPECT_EQ (static_cast<MTreeViewItem*> (tree.tree.getSelectedItem (0))->path, inRoot ("Leads"));
    EXPECT_EQ (host.model.currentFolder, inRoot ("Leads"));
}

// Pictures of the list (preset-list-1x.png, preset-list-2x.png in the test
// output folder) with the star, the selected row and the colours checked.
TEST_F (PresetList, PictureAtTwoSizes)
{
    PixelFont::installAsDefault();
    for (const auto* name : {"Default", "Acid Bass", "Brass Section", "Choir Pad", "Deep Sub",
                             "A very long preset name that cannot fit in the row"})
        makeFile (juce::String ("A/") + name + ".TVRPreset");
    // The layout itself is doubled, row height included, so the second picture is not the first
    // one enlarged.
    for (const int scale : {1, 2})
    {
        ListHost host (22 * scale);
        host.show (inRoot ("A"), 260 * scale, 180 * scale);
        host.model.addFavourite (inRoot ("A/Brass Section.TVRPreset"));
        // Row 0 is "Default", so row 1 is the long name: its space sorts before the c of "Acid
        // Bass".
        host.list.selectRow (1);
        const auto image = ComponentImage::render (host, 260 * scale, 180 * scale);
        ASSERT_TRUE (ComponentImage::writePng (
            image, TestOutput::folder().getChildFile ("preset-list-" + juce::String (scale) + "x.png")));

        const int h = 22 * scale;
        // Background: black under dark grey at alpha 0.3.
        EXPECT_TRUE (ComponentImage::pixelIs (image, {258 * scale, 170 * scale}, juce::Colour (0xff191919), 1));
        // The selected row's fill, right of its name.
        EXPECT_TRUE (ComponentImage::pixelIs (image, {250 * scale, h + h - 2}, juce::Colour (0xff555555), 1));
        // The favourite's star is yellow somewhere in its square.
        const auto g = MListBoxModel::rowGeometry (h);
        const int top = h * host.model.indexOfFile (inRoot ("A/Brass Section.TVRPreset"));
        // One yellow pixel is enough, since which pixels the star's glyph fills depends on the
        // font.
        bool yellow = false;
        for (int y = top + g.inset; y < top + g.inset + g.starSide; ++y)
            for (int x = g.inset; x < g.inset + g.starSide; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                yellow = yellow || (c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() < 60);
            }
        EXPECT_TRUE (yellow) << scale;
    }
}
