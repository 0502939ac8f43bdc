#include "PresetTestSupport.h"
#include "gui/presets/MListBox.h"
#include "gui/presets/MListBoxModel.h"
#include "gui/presets/MTreeView.h"
#include "gui/presets/MTreeViewItem.h"
#include "gui/presets/SuperRootItem.h"
#include "support/gui/FakeInputState.h"
#include "support/gui/MessagePump.h"
#include "tools/XlibSession.h"

// The list in a real window (needs a display; scripts/test runs under
// Xvfb), with events handed to the window's peer, so the framework's own
// dispatch runs: the row's selection on mouse-down, the hit test of the
// star, the wheel's way up through the viewport.

namespace
{
struct Window : juce::Component
{
    Window()
    {
        setBounds (60, 50, 300, 110);
        model.listBox = &list;
        model.onRowClicked = [this] (const juce::File& f) { loaded.add (f); };
        model.onFavouriteToggled = [this] (const juce::File& f) { starred.add (f); };
        list.setModel (&model);
        list.setRowHeight (22);
        list.setRowSelectedOnMouseDown (true);
        list.setBounds (getLocalBounds());
        addAndMakeVisible (list);
    }
    ~Window() override { list.setModel (nullptr); }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }

    MListBoxModel model;
    MListBox list;
    juce::Array<juce::File> loaded, starred;
    int wheels = 0;
};

class PresetListWindow : public PresetRootTest
{
protected:
    void SetUp() override
    {
        if (!XlibSession::canOpenDisplay())
            GTEST_SKIP() << "no X display";
        PresetRootTest::SetUp();
        for (int i = 0; i < 20; ++i)
            makeFile ("A/P" + juce::String (i).paddedLeft ('0', 2) + ".TVRPreset");
        window = std::make_unique<Window>();
        window->model.scanFolder (inRoot ("A"));
        window->list.updateContent();
        window->addToDesktop (0);
        window->setVisible (true);
        peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        MessagePump::runFor (100);
    }

    void TearDown() override { window.reset(); }

    void send (juce::Point<float> at, juce::ModifierKeys mods)
    {
        input.pointer = at + window->getPosition().toFloat();
        input.modifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time += 400); // far enough apart to be no double click
    }

    void click (juce::Point<float> at)
    {
        send (at, {});
        send (at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        send (at, {});
        MessagePump::runFor (20);
    }

    FakeInputState input;
    std::unique_ptr<Window> window;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

// The star of row 1 (its square is 2..20 of the row) toggles the favourite
// and leaves the selection alone; the name beside it selects and loads.
TEST_F (PresetListWindow, TheStarTogglesWithoutSelectingAndTheNameLoads)
{
    click ({10.0f, 22.0f + 10.0f});
    EXPECT_EQ (window->starred.size(), 1);
    EXPECT_TRUE (window->model.isFavourite (window->model.getFile (1)));
    EXPECT_EQ (window->list.getNumSelectedRows(), 0);
    EXPECT_TRUE (window->loaded.isEmpty());

    click ({120.0f, 22.0f + 10.0f});
    EXPECT_EQ (window->starred.size(), 1);
    EXPECT_TRUE (window->list.isRowSelected (1));
    EXPECT_EQ (window->loaded, juce::Array<juce::File> ({window->model.getFile (1)}));

    click ({10.0f, 44.0f + 10.0f});
    EXPECT_TRUE (window->list.isRowSelected (1));
    EXPECT_EQ (window->list.getNumSelectedRows(), 1);
    EXPECT_EQ (window->loaded.size(), 1);
    EXPECT_TRUE (window->model.isFavourite (window->model.getFile (2)));
}

// One wheel step over a star scrolls the list as far as one over a name,
// and the window behind the list hears neither.
TEST_F (PresetListWindow, TheWheelOverAStarScrollsTheListOnce)
{
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = -0.1f;
    auto& viewport = *window->list.getViewport();
    int steps[2] = {};
    for (const float x : {10.0f, 120.0f})
    {
        viewport.setViewPosition (0, 0);
        send ({x, 32.0f}, {});
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, {x, 32.0f}, time += 50, wheel);
        steps[x < 50.0f ? 0 : 1] = viewport.getViewPositionY();
    }
    EXPECT_GT (steps[0], 0);
    EXPECT_EQ (steps[0], steps[1]);
    EXPECT_EQ (window->wheels, 0);
}

namespace
{
// The browser's two halves in one drag container: the tree on the left, the
// list on the right.
struct Browser : juce::Component, juce::DragAndDropContainer
{
    Browser()
    {
        setBounds (60, 50, 600, 300);
        addAndMakeVisible (tree);
        tree.setDefaultOpenness (true);
        tree.setRootItemVisible (false);
        tree.setRootItem (&superRoot);
        superRoot.addSubItem (new MTreeViewItem (PresetStore::presetsRoot(), nullptr));
        tree.setBounds (0, 0, 300, 300);
        tree.setRowGeometry (24, 200);

        model.listBox = &list;
        list.setModel (&model);
        list.setRowHeight (22);
        list.setBounds (300, 0, 300, 300);
        addAndMakeVisible (list);
    }
    ~Browser() override
    {
        list.setModel (nullptr);
        tree.setRootItem (nullptr);
    }

    MTreeView tree;
    SuperRootItem superRoot;
    MListBoxModel model;
    MListBox list;
};
} // namespace

// A row dragged with the mouse from the list onto a folder of the tree
// moves the preset there, through the framework's drag container.
TEST_F (PresetListWindow, ARowDraggedOntoAFolderMovesThePreset)
{
    window.reset();
    makeFolder ("To");
    Browser browser;
    browser.model.scanFolder (inRoot ("A"));
    browser.list.updateContent();
    browser.addToDesktop (0);
    browser.setVisible (true);
    auto* browserPeer = browser.getPeer();
    ASSERT_NE (browserPeer, nullptr);
    MessagePump::runFor (100);

    auto* to = MTreeViewItem::findByPath (browser.superRoot, inRoot ("To").getFullPathName());
    ASSERT_NE (to, nullptr);
    const auto target = to->getItemPosition (true).getCentre().toFloat();
    const auto dragged = browser.model.getFile (0);

    const auto sendTo = [&] (juce::Point<float> at, juce::ModifierKeys mods)
    {
        input.pointer = at + browser.getPosition().toFloat();
        input.modifiers = mods;
        browserPeer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                       juce::MouseInputSource::defaultPressure,
                                       juce::MouseInputSource::defaultOrientation, time += 30);
        MessagePump::runFor (10);
    };
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> start{420.0f, 11.0f};
    const auto moved = inRoot ("To").getChildFile (dragged.getFileName());
    // Other tests on this display raise windows and move the real pointer;
    // an X event from either can end this synthetic drag before its drop
    // (seen once in a loaded CI run). An attempt that moved nothing runs
    // again with this window raised; a drop that never works still fails.
    constexpr int attempts = 4;
    for (int attempt = 1; attempt <= attempts && !moved.existsAsFile(); ++attempt)
    {
        browser.toFront (false);
        MessagePump::runFor (20);
        sendTo (start, {});
        sendTo (start, left);
        for (int i = 1; i <= 10; ++i)
            sendTo (start + (target - start) * ((float)i / 10.0f), left);
        sendTo (target, {});
        // The drag image fades out on its own window; let it go before the
        // display does.
        EXPECT_TRUE (
            MessagePump::runUntil ([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }, 3000));
        MessagePump::runFor (50);
    }

    EXPECT_FALSE (dragged.exists());
    EXPECT_TRUE (moved.existsAsFile());
}
