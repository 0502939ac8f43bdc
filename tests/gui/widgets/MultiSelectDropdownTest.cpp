#include "DropdownFixture.h"
#include "WidgetTestSupport.h"
#include "gui/widgets/FilmStrip.h"
#include "support/gui/ComponentImage.h"
#include "support/gui/FakeInputState.h"
#include "support/gui/MessagePump.h"

#include <gtest/gtest.h>

// The searchable chooser without a window: handlers called directly, the
// message loop pumped for the header's click and the search field's change
// messages. The real window's dispatch, focus and outside presses are in
// MultiSelectDropdownWindowTest.

namespace
{
using Item = MultiSelectDropdown::Item;

// The modulation panel's target chooser at 300 x 400, list open.
struct Targets : ::testing::Test
{
    void SetUp() override
    {
        configureTargets (dropdown, host);
        dropdown.onSelectionChanged = [this] (const juce::StringArray& keys) { changes.add (keys); };
        dropdown.setBounds (0, 0, 300, 400);
        dropdown.setVisible (true);
        ASSERT_TRUE (openByHeader (dropdown));
    }

    // Types into the search field as the keyboard does, and lets the field's
    // change message arrive.
    void type (const juce::String& text)
    {
        for (const auto c : text)
            dropdown.getSearchBox().keyPressed (juce::KeyPress (c, 0, c));
        MessagePump::runFor (20);
    }

    void search (const juce::String& text)
    {
        dropdown.getSearchBox().setText (text, true);
        MessagePump::runFor (20);
    }

    bool key (int code) { return dropdown.handleNavigationKey (juce::KeyPress (code)); }

    void clickRow (int index, juce::Point<float> at = {20.0f, 10.0f})
    {
        auto& row = dropdown.getRow (index);
        row.mouseDown (mouseEventAt (row, at, leftButton()));
    }

    juce::StringArray sorted (juce::StringArray keys)
    {
        keys.sort (false);
        return keys;
    }

    FakeInputState input;
    AmountHost host;
    MultiSelectDropdown dropdown{"Targets"};
    juce::Array<juce::StringArray> changes;
};

MultiSelectDropdown::Row* rowWithKey (MultiSelectDropdown& dropdown, const juce::String& key)
{
    for (int i = 0; i < dropdown.getNumRows(); ++i)
        if (dropdown.getRow (i).key == key)
            return &dropdown.getRow (i);
    return nullptr;
}

// A drag from `from` to `to` on the component, as its handler sees the move.
juce::MouseEvent dragEvent (juce::Component& component, juce::Point<float> from, juce::Point<float> to)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, to, leftButton(), juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
                             &component, now, from, now - juce::RelativeTime::milliseconds (100), 1, true);
}

juce::MouseWheelDetails notchDown()
{
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = -0.25f;
    return wheel;
}
} // namespace

// The header says what is chosen: in single mode the chosen label (marked
// with " * " when the marker says so, "Target" for a key no item has,
// "Select..." for none); in multiple mode "Target" or the number chosen,
// counting keys that are no longer among the items.
TEST (MultiSelectDropdownHeader, SaysWhatIsChosen)
{
    const struct
    {
        const char* what;
        int mode;
        juce::StringArray selected;
        juce::String expected;
    } cases[] = {
        {"single, nothing", MultiSelectDropdown::singleChoice, {}, "Select..."},
        {"single, an item", MultiSelectDropdown::singleChoice, {"ENV2"}, "Envelope 2"},
        {"single, marked item", MultiSelectDropdown::singleChoice, {"LFO"}, " * LFO"},
        {"single, key not among the items", MultiSelectDropdown::singleChoice, {"GONE"}, "Target"},
        {"multiple, nothing", MultiSelectDropdown::multipleChoice, {}, "Target"},
        {"multiple, one", MultiSelectDropdown::multipleChoice, {"ENV2"}, "Target (1)"},
        {"multiple, three with one gone", MultiSelectDropdown::multipleChoice, {"ENV2", "LFO", "GONE"}, "Target (3)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MultiSelectDropdown dropdown ("Sources");
        dropdown.isMarked = [] (const juce::String& key) { return key == "LFO"; };
        dropdown.mode = c.mode;
        dropdown.setItems (sourceItems());
        dropdown.setSelected (c.selected);
        EXPECT_EQ (dropdown.getHeader().getButtonText(), c.expected);
    }
}

// A new dropdown shows its header and no list; its text comes with the
// first update.
TEST (MultiSelectDropdownHeader, NewDropdownIsClosed)
{
    for (const int mode : {MultiSelectDropdown::singleChoice, MultiSelectDropdown::multipleChoice})
    {
        MultiSelectDropdown dropdown ("Targets");
        dropdown.mode = mode;
        EXPECT_FALSE (dropdown.isPopupVisible());
        EXPECT_TRUE (dropdown.getHeader().isVisible());
        EXPECT_EQ (dropdown.getName(), "") << "the name is not the component's";
        dropdown.updateButtonText();
        EXPECT_EQ (dropdown.getHeader().getButtonText(),
                   mode == MultiSelectDropdown::singleChoice ? "Select..." : "Target");
        bool self = true, children = false;
        dropdown.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self) << "the list's area is transparent to the mouse while closed";
        EXPECT_TRUE (children);
    }
}

// The layout of the target chooser at 300 x 400: the header in the top 7 %
// (reaching 1 % past the right edge), the search row 28 high split 70/30,
// the list below with ten rows per view, each row's knob on its right.
TEST_F (Targets, LaysOutAt300By400)
{
    EXPECT_EQ (dropdown.getHeader().getBounds(), juce::Rectangle<int> (3, 0, 300, 28));
    EXPECT_EQ (dropdown.getPopup().getBounds(), juce::Rectangle<int> (0, 28, 300, 372));
    EXPECT_EQ (dropdown.getSearchBox().getBounds(), juce::Rectangle<int> (0, 0, 210, 28));
    EXPECT_EQ (dropdown.getClearButton().getBounds(), juce::Rectangle<int> (210, 0, 90, 28));
    EXPECT_EQ (dropdown.getListViewport().getBounds(), juce::Rectangle<int> (0, 28, 300, 344));
    EXPECT_EQ (dropdown.getRowHeight(), 34);
    EXPECT_EQ (dropdown.getContent().getBounds(), juce::Rectangle<int> (0, 0, 300, 14 * 34));
    ASSERT_EQ (dropdown.getNumRows(), 14);
    for (int i : {0, 1, 13})
    {
        SCOPED_TRACE (i);
        auto& row = dropdown.getRow (i);
        EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, 34 * i, 300, 34));
        EXPECT_TRUE (row.knob.isVisible());
        EXPECT_EQ (row.knob.getBounds(), juce::Rectangle<int> (165, 3, 135, 27));
    }
    // Fewer rows than fit: the content still fills the view.
    search ("pitch");
    EXPECT_EQ (dropdown.getContent().getHeight(), 344);
}

// Labels only, trimmed, any case, anywhere in the label; keys are not
// searched. The highlight starts on the first row, or is -1 with none.
TEST_F (Targets, FiltersByLabel)
{
    const struct
    {
        juce::String text;
        juce::StringArray rows;
    } cases[] = {
        {"", {}}, // every row, checked below
        {"pitch", {"VCO1 Pitch", "VCO2 Pitch", "VCO3 Pitch"}},
        {"  vco2 ", {"VCO2 Pitch", "VCO2 Pulse Width"}},
        {"CUTOFF", {"Filter 1 Cutoff", "Filter 2 Cutoff"}},
        {"1 r", {"Filter 1 Resonance"}},
        {"level", {"Noise Level", "Amp Level"}},
        {"vcf", {}}, // only keys hold it
        {"o1_", {}}, // a piece of a key
        {"zzz", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("\"" + c.text + "\"");
        search (c.text);
        if (c.text.isEmpty())
        {
            EXPECT_EQ (dropdown.getNumRows(), 14);
            EXPECT_EQ (rowLabels (dropdown)[13], "Osc Mix");
        }
        else
        {
            EXPECT_EQ (rowLabels (dropdown), c.rows);
        }
        EXPECT_EQ (dropdown.getHighlightedIndex(), dropdown.getNumRows() > 0 ? 0 : -1);
        for (int i = 0; i < dropdown.getNumRows(); ++i)
        {
            EXPECT_EQ (dropdown.getRow (i).index, i);
            EXPECT_EQ (dropdown.getRow (i).highlighted, i == 0);
        }
    }
}

// With nothing found only Escape is handled; it closes the list.
TEST_F (Targets, NoMatchHandlesOnlyEscape)
{
    search ("zzz");
    ASSERT_EQ (dropdown.getNumRows(), 0);
    EXPECT_EQ (dropdown.getHighlightedIndex(), -1);
    for (const int code :
         {juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::pageUpKey, juce::KeyPress::pageDownKey,
          juce::KeyPress::homeKey, juce::KeyPress::endKey, juce::KeyPress::returnKey, juce::KeyPress::spaceKey})
    {
        SCOPED_TRACE (juce::KeyPress (code).getTextDescription());
        EXPECT_FALSE (key (code));
        EXPECT_FALSE (dropdown.getSearchBox().keyPressed (juce::KeyPress (code)));
    }
    EXPECT_EQ (dropdown.getSearchBox().getText(), "zzz") << "a space does not reach the text";
    EXPECT_TRUE (changes.isEmpty());
    EXPECT_TRUE (dropdown.getSearchBox().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (dropdown.isPopupVisible());
}

// Clear empties the field for good (no undo brings it back) and shows every
// row again; the selection stays.
TEST_F (Targets, ClearShowsEveryRowAndKeepsTheSelection)
{
    dropdown.setSelected ({"VCO1_PITCH", "AMP"});
    type ("cut");
    ASSERT_EQ (dropdown.getNumRows(), 2);
    dropdown.getClearButton().triggerClick();
    ASSERT_TRUE (MessagePump::runUntil ([this] { return dropdown.getSearchBox().isEmpty(); }, 2000));
    MessagePump::runFor (20);
    EXPECT_EQ (dropdown.getNumRows(), 14);
    EXPECT_EQ (dropdown.getHighlightedIndex(), 0);
    EXPECT_EQ (sorted (dropdown.getSelected()), juce::StringArray ({"AMP", "VCO1_PITCH"}));
    EXPECT_TRUE (rowWithKey (dropdown, "AMP")->selected);
    EXPECT_FALSE (rowWithKey (dropdown, "PAN")->selected);
    dropdown.getSearchBox().undo();
    EXPECT_TRUE (dropdown.getSearchBox().isEmpty());
    EXPECT_TRUE (changes.isEmpty()) << "Clear changes no selection";
}

// New items with a search text in the field: only the matching ones show.
TEST_F (Targets, NewItemsAreFilteredByTheSearchText)
{
    search ("rate");
    dropdown.setItems ({{"A", "Arp Rate"}, {"B", "Arp Gate"}, {"C", "Rate Limit"}, {"RATE", "Sync"}});
    EXPECT_EQ (rowLabels (dropdown), juce::StringArray ({"Arp Rate", "Rate Limit"}));
    EXPECT_EQ (dropdown.getHighlightedIndex(), 0);
}

// The arrows, pages, Home and End move the highlight, clamped to the rows;
// a page is one row less than the view holds. The list scrolls just enough
// to show the highlighted row.
TEST_F (Targets, KeysMoveTheHighlight)
{
    const struct
    {
        int code;
        int highlight;
        int viewTop;
    } steps[] = {
        {juce::KeyPress::downKey, 1, 0},
        {juce::KeyPress::downKey, 2, 0},
        {juce::KeyPress::pageDownKey, 11, 12 * 34 - 344},
        {juce::KeyPress::pageDownKey, 13, 14 * 34 - 344},
        {juce::KeyPress::downKey, 13, 14 * 34 - 344},
        {juce::KeyPress::pageUpKey, 4, 14 * 34 - 344}, // still in view
        {juce::KeyPress::upKey, 3, 3 * 34},
        {juce::KeyPress::homeKey, 0, 0},
        {juce::KeyPress::upKey, 0, 0},
        {juce::KeyPress::endKey, 13, 14 * 34 - 344},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::KeyPress (s.code).getTextDescription() + " to " + juce::String (s.highlight));
        EXPECT_TRUE (dropdown.getSearchBox().keyPressed (juce::KeyPress (s.code)));
        EXPECT_EQ (dropdown.getHighlightedIndex(), s.highlight);
        EXPECT_EQ (dropdown.getListViewport().getViewPositionY(), s.viewTop);
        for (int i = 0; i < dropdown.getNumRows(); ++i)
            EXPECT_EQ (dropdown.getRow (i).highlighted, i == s.highlight);
    }
    EXPECT_TRUE (dropdown.getSearchBox().isEmpty());
    EXPECT_TRUE (changes.isEmpty());
}

// Return and Space in the search field toggle the highlighted row (the
// space never reaches the text); the list stays open. Other keys edit the
// text, which filters; Escape closes the list. Closed, no key is handled.
TEST_F (Targets, KeysInTheSearchFieldChooseAndEdit)
{
    auto& box = dropdown.getSearchBox();
    type ("pitch");
    ASSERT_EQ (dropdown.getNumRows(), 3);
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (' ', 0, ' ')));
    EXPECT_EQ (box.getText(), "pitch");
    EXPECT_EQ (changes.getLast(), juce::StringArray ("VCO2_PITCH"));
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (changes.size(), 2);
    EXPECT_TRUE (changes.getLast().isEmpty()) << "Return toggled it off again";
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (changes.getLast(), juce::StringArray ("VCO3_PITCH"));
    EXPECT_TRUE (dropdown.isPopupVisible());
    EXPECT_EQ (dropdown.getHeader().getButtonText(), "Target (1)");

    type ("x");
    EXPECT_EQ (box.getText(), "pitchx");
    EXPECT_EQ (dropdown.getNumRows(), 0);

    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (dropdown.isPopupVisible());
    for (const int code : {juce::KeyPress::escapeKey, juce::KeyPress::downKey, juce::KeyPress::returnKey})
        EXPECT_FALSE (dropdown.keyPressed (juce::KeyPress (code)));
    EXPECT_EQ (changes.size(), 3);
}

// In multiple mode a click toggles its row and the list stays open; every
// change is reported with all chosen keys.
TEST_F (Targets, ClicksToggleRowsInMultipleMode)
{
    clickRow (4);
    clickRow (9);
    EXPECT_EQ (sorted (changes.getLast()), juce::StringArray ({"AMP", "VCF1CUT"}));
    EXPECT_TRUE (dropdown.getRow (4).selected);
    EXPECT_EQ (dropdown.getHeader().getButtonText(), "Target (2)");
    clickRow (4);
    EXPECT_EQ (changes.getLast(), juce::StringArray ("AMP"));
    EXPECT_FALSE (dropdown.getRow (4).selected);
    EXPECT_EQ (changes.size(), 3);
    EXPECT_TRUE (dropdown.isPopupVisible());
    EXPECT_EQ (dropdown.getHighlightedIndex(), 4) << "the press highlights its row";
}

// The pointer over a row highlights it.
TEST_F (Targets, HoverHighlightsTheRow)
{
    auto& row = dropdown.getRow (6);
    row.mouseEnter (mouseEventAt (row, {30.0f, 10.0f}));
    EXPECT_EQ (dropdown.getHighlightedIndex(), 6);
    dropdown.getRow (2).mouseMove (mouseEventAt (dropdown.getRow (2), {30.0f, 10.0f}));
    EXPECT_EQ (dropdown.getHighlightedIndex(), 2);
    EXPECT_TRUE (dropdown.getRow (2).highlighted);
    EXPECT_FALSE (dropdown.getRow (6).highlighted);
}

// A press on the row inside its knob's rectangle highlights the row but
// does not choose it; just left of the knob it does.
TEST_F (Targets, PressOnTheKnobDoesNotChooseTheRow)
{
    auto& row = dropdown.getRow (3);
    const auto knob = row.knob.getBounds().toFloat();
    clickRow (3, knob.getCentre());
    clickRow (3, {knob.getX() + 1.0f, knob.getY() + 1.0f});
    EXPECT_TRUE (changes.isEmpty());
    EXPECT_EQ (dropdown.getHighlightedIndex(), 3);
    clickRow (3, {knob.getX() - 1.0f, knob.getCentreY()});
    EXPECT_EQ (changes.getLast(), juce::StringArray ("VCO2_PW"));
}

// Each row's knob is attached to its target's amount parameter: a drag on
// it moves the host's parameter, and a parameter change moves the knob.
// One-sided targets get the one-sided knob picture. A target without an
// amount parameter gets a knob attached to nothing.
TEST_F (Targets, KnobsAreAttachedToTheAmountParameters)
{
    const LAFs::SliderLAF uni (1, LAFs::SliderLAF::knob), bi (2, LAFs::SliderLAF::knob);
    for (int i = 0; i < dropdown.getNumRows(); ++i)
    {
        auto& row = dropdown.getRow (i);
        SCOPED_TRACE (row.key);
        const bool hasParameter = host.state.getParameter (amountIdFor (row.key)) != nullptr;
        EXPECT_EQ (row.attachment != nullptr, hasParameter);
        EXPECT_EQ (row.unipolar, isOneSided (row.key));
        const auto& expected = isOneSided (row.key) ? uni.getFrames() : bi.getFrames();
        ASSERT_EQ (row.knobLookAndFeel.getFrames().size(), expected.size());
        EXPECT_TRUE (showsPicture (row.knobLookAndFeel.getFrames()[30], {0, 0}, expected[30]));
        EXPECT_FALSE (row.knob.isScrollWheelEnabled() && row.knob.wheelMovesValue);
    }

    // Without a parameter the knob rests at no amount, the picture's centre.
    for (const auto* key : {"PAN", "ENV1_DECAY"})
    {
        auto& unattached = rowWithKey (dropdown, key)->knob;
        EXPECT_EQ (unattached.getValue(), 0.0) << key;
        EXPECT_EQ (unattached.valueToProportionOfLength (unattached.getValue()), 0.5) << key;
    }

    auto& row = *rowWithKey (dropdown, "VCF1CUT");
    auto& knob = row.knob;
    const juce::Point<float> from (20.0f, 14.0f);
    knob.mouseDown (mouseEventAt (knob, from, leftButton()));
    knob.mouseDrag (dragEvent (knob, from, from + juce::Point<float> (0.0f, -60.0f)));
    knob.mouseUp (dragEvent (knob, from, from + juce::Point<float> (0.0f, -60.0f)));
    EXPECT_GT (host.amount ("VCF1CUT"), 0.1f);
    EXPECT_FLOAT_EQ (host.amount ("VCF1CUT"), (float)knob.getValue());
    EXPECT_EQ (host.amount ("VCO1_PITCH"), 0.0f) << "only its own parameter";
    EXPECT_TRUE (changes.isEmpty()) << "the knob chooses nothing";

    host.state.getParameter ("amt_LFO_RATE")->setValueNotifyingHost (0.75f);
    MessagePump::runFor (20);
    EXPECT_NEAR (rowWithKey (dropdown, "LFO_RATE")->knob.getValue(), 0.75, 1.0e-6);
}

// The wheel over a knob scrolls the list by a notch and leaves the amount.
TEST_F (Targets, WheelOverAKnobScrollsTheList)
{
    auto& knob = dropdown.getRow (1).knob;
    const double before = knob.getValue();
    knob.mouseWheelMove (mouseEventAt (knob, {20.0f, 10.0f}), notchDown());
    EXPECT_GT (dropdown.getListViewport().getViewPositionY(), 0);
    EXPECT_EQ (knob.getValue(), before);
    EXPECT_EQ (host.amount ("VCO2_PITCH"), 0.0f);
}

// Rows are rebuilt with every change of the search text; the selection,
// the markers and the knobs' attachments come back with them.
TEST_F (Targets, RebuiltRowsKeepSelectionAndAttachments)
{
    clickRow (0);
    search ("vco1");
    ASSERT_EQ (dropdown.getNumRows(), 1);
    EXPECT_TRUE (dropdown.getRow (0).selected);
    EXPECT_NE (dropdown.getRow (0).attachment, nullptr);
    EXPECT_EQ (dropdown.getContent().getNumChildComponents(), 1);
}

// Knobs hidden: none shows, and nothing is attached.
TEST (MultiSelectDropdownRows, HiddenKnobsAreNotAttached)
{
    AmountHost host;
    MultiSelectDropdown dropdown ("Targets");
    configureTargets (dropdown, host);
    dropdown.setSlidersHidden (true);
    dropdown.setItems (targetItems());
    dropdown.setBounds (0, 0, 300, 400);
    ASSERT_EQ (dropdown.getNumRows(), 14);
    for (int i = 0; i < dropdown.getNumRows(); ++i)
    {
        EXPECT_FALSE (dropdown.getRow (i).knob.isVisible());
        EXPECT_EQ (dropdown.getRow (i).attachment, nullptr);
    }
}

// The source chooser: one choice; choosing, even the row already chosen,
// reports it and closes the list. setSelected reports nothing.
TEST (MultiSelectDropdownSingle, ChoosingReportsAndCloses)
{
    FakeInputState input;
    MultiSelectDropdown dropdown ("Sources");
    configureSources (dropdown);
    juce::Array<juce::StringArray> changes;
    dropdown.onSelectionChanged = [&] (const juce::StringArray& keys) { changes.add (keys); };
    dropdown.setBounds (0, 0, 200, 400);
    dropdown.setVisible (true);
    dropdown.setSelected ({"LFO"});
    EXPECT_TRUE (changes.isEmpty());

    for (const int choice : {3, 3, 1})
    {
        SCOPED_TRACE (choice);
        ASSERT_TRUE (openByHeader (dropdown));
        auto& row = dropdown.getRow (choice);
        row.mouseDown (mouseEventAt (row, {30.0f, 10.0f}, leftButton()));
        EXPECT_EQ (changes.getLast(), juce::StringArray (sourceItems()[(size_t)choice].key));
        EXPECT_FALSE (dropdown.isPopupVisible());
        EXPECT_EQ (dropdown.getHeader().getButtonText(), sourceItems()[(size_t)choice].label);
    }
    EXPECT_EQ (changes.size(), 3);

    // By the keys: Return takes the highlighted row.
    ASSERT_TRUE (openByHeader (dropdown));
    EXPECT_TRUE (dropdown.keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
    EXPECT_TRUE (dropdown.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (changes.getLast(), juce::StringArray ("RAND"));
    EXPECT_FALSE (dropdown.isPopupVisible());
}

// The markers follow the owner's answer when the rows are built and again
// on refreshMarkers; the header marks a marked choice.
TEST (MultiSelectDropdownSingle, MarkersFollowTheOwner)
{
    juce::StringArray connected ("ENV1");
    MultiSelectDropdown dropdown ("Sources");
    dropdown.isMarked = [&] (const juce::String& key) { return connected.contains (key); };
    configureSources (dropdown);
    dropdown.setSelected ({"KEY"});
    EXPECT_TRUE (dropdown.getRow (1).marked);
    EXPECT_FALSE (dropdown.getRow (4).marked);
    EXPECT_EQ (dropdown.getHeader().getButtonText(), "Key");

    connected = {"KEY"};
    dropdown.refreshMarkers();
    dropdown.updateButtonText();
    EXPECT_FALSE (dropdown.getRow (1).marked);
    EXPECT_TRUE (dropdown.getRow (4).marked);
    EXPECT_EQ (dropdown.getHeader().getButtonText(), " * Key");
}

// Named "Sources" in any case, the list does not scroll: the rows stand in
// the popup itself and those past its bottom are cut off. Any other name
// scrolls.
TEST (MultiSelectDropdownSources, SourcesListDoesNotScroll)
{
    const struct
    {
        const char* name;
        bool scrolls;
    } cases[] = {{"Sources", false}, {"SOURCES", false}, {"sOuRcEs", false}, {"Targets", true}, {"Source", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeInputState input;
        MultiSelectDropdown dropdown (c.name);
        configureSources (dropdown);
        auto items = sourceItems();
        for (int i = 0; i < 6; ++i)
            items.push_back ({"EXTRA" + juce::String (i), "Extra " + juce::String (i)});
        dropdown.setItems (items);
        dropdown.setBounds (0, 0, 200, 400);
        dropdown.setVisible (true);
        ASSERT_TRUE (openByHeader (dropdown));
        EXPECT_EQ (dropdown.scrolls(), c.scrolls);
        EXPECT_EQ (dropdown.getContent().getParentComponent() == &dropdown.getPopup(), !c.scrolls);
        EXPECT_EQ (dropdown.getListViewport().isVisible(), c.scrolls);

        // Ten rows of 37 in the 372-pixel popup; the last six lie below it.
        EXPECT_EQ (dropdown.getRowHeight(), 37);
        const auto lastRow =
            dropdown.getPopup().getLocalArea (&dropdown.getContent(), dropdown.getRow (15).getBounds());
        EXPECT_EQ (lastRow.getY(), 15 * 37);
        EXPECT_GT (lastRow.getY(), dropdown.getPopup().getHeight());

        EXPECT_TRUE (dropdown.keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
        EXPECT_EQ (dropdown.getHighlightedIndex(), 15);
        const int contentTop = dropdown.getContent().getY();
        if (c.scrolls)
            EXPECT_EQ (contentTop, -(16 * 37 - dropdown.getListViewport().getHeight()));
        else
            EXPECT_EQ (contentTop, 0) << "no scrolling";
    }
}

// A row's face: dark grey, a faint highlight inset by a pixel, a fainter
// selection inset by three, the check mark in the left column and a faint
// line along the bottom.
TEST (MultiSelectDropdownRows, PaintsTheirStates)
{
    ScopedPixelFont pixelFont;
    const struct
    {
        const char* what;
        bool highlighted, selected;
        juce::uint8 face; // grey level away from the text
    } cases[] = {
        {"plain", false, false, 0x33},
        {"highlighted", true, false, 0x4c},
        {"selected", false, true, 0x43},
        {"both", true, true, 0x5a},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MultiSelectDropdown::Row row ("VCO1_PITCH", "VCO1 Pitch", 0);
        row.highlighted = c.highlighted;
        row.selected = c.selected;
        row.setSize (300, 34);
        juce::Image image (juce::Image::ARGB, 300, 34, true);
        {
            juce::Graphics g (image);
            row.paint (g);
        }
        const auto grey = [] (int level)
        { return juce::Colour ((juce::uint8)level, (juce::uint8)level, (juce::uint8)level); };
        EXPECT_TRUE (ComponentImage::pixelIs (image, {280, 17}, grey (c.face), 2));
        EXPECT_TRUE (ComponentImage::pixelIs (image, {0, 0}, grey (0x33), 2)) << "corners keep the face";
        // The bottom line lies on the pixel boundary: half of it on the last row.
        EXPECT_TRUE (ComponentImage::pixelIs (image, {280, 33}, grey (0x38), 1)) << "the bottom line";
        // The check mark: white pixels in the left column only when selected.
        int bright = 0;
        for (int y = 0; y < 34; ++y)
            for (int x = 0; x < 40; ++x)
                bright += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;
        EXPECT_EQ (bright > 0, c.selected);
    }
}

// In multiple mode a label too long for the room left of the knob ends
// short of it, with an ellipsis; without the knob it runs on.
TEST (MultiSelectDropdownRows, LongLabelsStopShortOfTheKnob)
{
    ScopedPixelFont pixelFont;
    for (const bool knobShown : {true, false})
    {
        SCOPED_TRACE (knobShown ? "knob shown" : "knob hidden");
        MultiSelectDropdown::Row row ("VCF1RES", "Filter 1 Resonance Amount", 0);
        row.setSize (300, 34);
        row.setSliderHidden (!knobShown);
        juce::Image image (juce::Image::ARGB, 300, 34, true);
        {
            juce::Graphics g (image);
            row.paint (g);
        }
        int bright = 0;
        for (int y = 0; y < 34; ++y)
            for (int x = 165; x < 300; ++x)
                bright += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        EXPECT_EQ (bright > 0, !knobShown);
    }
}
