#include "DropdownFixture.h"
#include "support/gui/FakeInputState.h"
#include "support/gui/MessagePump.h"
#include "tools/XlibSession.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

// The two choosers of the modulation panel in a real window (needs a
// display; scripts/test runs under Xvfb), with mouse and key events handed
// to the window's peer, so that the framework's own dispatch decides which
// component is pressed, who listens, and where the keyboard focus goes.

namespace
{
struct Recorder : juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    int downs = 0;
};

// The panel: a control of its own, the source chooser on the left and the
// target chooser on the right, both closing on presses anywhere in it.
struct Panel : Recorder
{
    Panel()
    {
        setBounds (80, 60, 600, 420);
        control.setBounds (20, 120, 60, 60);
        addAndMakeVisible (control);
        configureSources (sources);
        configureTargets (targets, host);
        sources.onSelectionChanged = [this] (const juce::StringArray& keys) { sourceChanges.add (keys); };
        targets.onSelectionChanged = [this] (const juce::StringArray& keys) { targetChanges.add (keys); };
        sources.setBounds (0, 10, 240, 410);
        targets.setBounds (240, 10, 360, 410);
        addAndMakeVisible (sources);
        addAndMakeVisible (targets);
        sources.setOutsideClickTarget (this);
        targets.setOutsideClickTarget (this);
    }

    // The keys left the window: another window took the X input focus.
    void focusOfChildComponentChanged (FocusChangeType) override
    {
        if (juce::Component::getCurrentlyFocusedComponent() == nullptr)
            ++focusDrops;
    }
    int focusDrops = 0;

    AmountHost host;
    Recorder control;
    MultiSelectDropdown sources{"Sources"};
    MultiSelectDropdown targets{"Targets"};
    juce::Array<juce::StringArray> sourceChanges, targetChanges;
};

class DropdownWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!XlibSession::canOpenDisplay())
            GTEST_SKIP() << "no X display";
        openWindow();
    }

    void openWindow()
    {
        peer = nullptr;
        panel = std::make_unique<Panel>();
        panel->addToDesktop (0);
        panel->setVisible (true);
        peer = panel->getPeer();
        ASSERT_NE (peer, nullptr);
        ASSERT_TRUE (MessagePump::runUntil ([this] { return panel->isShowing(); }, 3000));
        peer->grabFocus();
        MessagePump::runUntil ([this] { return peer->isFocused(); }, 1000);
        MessagePump::runFor (100);
    }

    // Runs a scenario that needs the keyboard focus. The tests running
    // beside this one open windows on the same display, and any of them can
    // take the X input focus at any moment (the framework then drops its own
    // focus), so an attempt during which the window lost it is void and run
    // again in a fresh window; the failures of the last attempt count.
    void withKeyboardFocus (const std::function<void()>& scenario)
    {
        constexpr int attempts = 8;
        for (int attempt = 1;; ++attempt)
        {
            testing::TestPartResultArray results;
            {
                const testing::ScopedFakeTestPartResultReporter intercept (
                    testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
                scenario();
            }
            const bool disturbed = panel->focusDrops > 0 || !peer->isFocused();
            if (!disturbed || attempt == attempts)
            {
                for (int i = 0; i < results.size(); ++i)
                {
                    const auto& r = results.GetTestPartResult (i);
                    if (r.failed())
                        ADD_FAILURE_AT (r.file_name() != nullptr ? r.file_name() : "", r.line_number())
                            << r.message() << (disturbed ? "\n(the window lost the keyboard focus)" : "");
                }
                return;
            }
            // Out of step with whichever test took the focus.
            juce::Thread::sleep (juce::Random::getSystemRandom().nextInt ({50, 400}));
            openWindow();
        }
    }

    // The point `at` of `component`, in the window.
    juce::Point<float> inWindow (juce::Component& component, juce::Point<float> at) const
    {
        return panel->getLocalPoint (&component, at);
    }

    void send (juce::Point<float> at, juce::ModifierKeys mods)
    {
        input.pointer = at + panel->getPosition().toFloat();
        input.modifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time += 20);
    }

    void press (juce::Point<float> at)
    {
        send (at, {});
        send (at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    }

    void release (juce::Point<float> at) { send (at, {}); }

    void click (juce::Point<float> at)
    {
        press (at);
        release (at);
        MessagePump::runFor (20);
    }

    void clickHeader (MultiSelectDropdown& dropdown)
    {
        click (inWindow (dropdown.getHeader(), dropdown.getHeader().getLocalBounds().getCentre().toFloat()));
    }

    void key (const juce::KeyPress& k)
    {
        peer->handleKeyPress (k);
        MessagePump::runFor (20);
    }

    void type (const juce::String& text)
    {
        for (const auto c : text)
            peer->handleKeyPress (juce::KeyPress (c, 0, c));
        MessagePump::runFor (30);
    }

    FakeInputState input;
    std::unique_ptr<Panel> panel;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

// The keyboard focus follows the list, each scenario in a window of its
// own, one after the other (side by side, their windows would take the X
// input focus from one another).
TEST_F (DropdownWindow, KeyboardFocusFollowsTheList)
{
    const struct
    {
        const char* what;
        std::function<void()> scenario;
    } scenarios[] = {
        // A click on the header opens the list and gives the search field the keys:
        // typed letters filter, the arrows move the highlight, Space chooses (and
        // types no space), Escape closes and the dropdown keeps the keys.
        {"the search field takes the keys when the list opens",
         [this]
         {
             auto& targets = panel->targets;
             clickHeader (targets);
             ASSERT_TRUE (targets.isPopupVisible());
             ASSERT_TRUE (targets.getSearchBox().hasKeyboardFocus (false));

             type ("cut");
             EXPECT_EQ (targets.getSearchBox().getText(), "cut");
             EXPECT_EQ (rowLabels (targets), juce::StringArray ({"Filter 1 Cutoff", "Filter 2 Cutoff"}));
             key (juce::KeyPress (juce::KeyPress::downKey));
             EXPECT_EQ (targets.getHighlightedIndex(), 1);
             key (juce::KeyPress (' ', 0, ' '));
             EXPECT_EQ (targets.getSearchBox().getText(), "cut");
             ASSERT_EQ (panel->targetChanges.size(), 1);
             EXPECT_EQ (panel->targetChanges[0], juce::StringArray ("VCF2CUT"));
             EXPECT_TRUE (targets.isPopupVisible());

             key (juce::KeyPress (juce::KeyPress::escapeKey));
             EXPECT_FALSE (targets.isPopupVisible());
             EXPECT_TRUE (targets.hasKeyboardFocus (false));
             key (juce::KeyPress (juce::KeyPress::downKey));
             EXPECT_EQ (targets.getHighlightedIndex(), 1) << "closed, the keys do nothing";
         }},
        // Without a search field the dropdown itself takes the keys when its list
        // opens, and the keys alone choose.
        {"without a search field the keys alone choose",
         [this]
         {
             auto& sources = panel->sources;
             clickHeader (sources);
             ASSERT_TRUE (sources.isPopupVisible());
             EXPECT_TRUE (sources.hasKeyboardFocus (false));
             key (juce::KeyPress (juce::KeyPress::downKey));
             key (juce::KeyPress (juce::KeyPress::downKey));
             key (juce::KeyPress (juce::KeyPress::returnKey));
             ASSERT_EQ (panel->sourceChanges.size(), 1);
             EXPECT_EQ (panel->sourceChanges[0], juce::StringArray ("ENV2"));
             EXPECT_FALSE (sources.isPopupVisible());
             EXPECT_EQ (sources.getHeader().getButtonText(), "Envelope 2");
         }},
        // A click on a row chooses it and leaves the keys in the search field; a
        // press and drag on a row's knob moves its amount and chooses nothing; the
        // wheel over a knob scrolls the list and leaves the amount.
        {"rows and their knobs by mouse",
         [this]
         {
             auto& targets = panel->targets;
             clickHeader (targets);
             ASSERT_TRUE (targets.isPopupVisible());

             auto& row = targets.getRow (2);
             click (inWindow (row, {20.0f, row.getHeight() * 0.5f}));
             ASSERT_EQ (panel->targetChanges.size(), 1);
             EXPECT_EQ (panel->targetChanges[0], juce::StringArray ("VCO3_PITCH"));
             EXPECT_TRUE (targets.getSearchBox().hasKeyboardFocus (false));

             auto& knob = targets.getRow (4).knob;
             const auto start = inWindow (knob, {10.0f, knob.getHeight() * 0.5f});
             ASSERT_EQ (panel->getComponentAt (start.roundToInt()), &knob);
             press (start);
             for (int dy = 10; dy <= 60; dy += 10)
                 send (start - juce::Point<float> (0.0f, (float)dy),
                       juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
             release (start - juce::Point<float> (0.0f, 60.0f));
             MessagePump::runFor (20);
             EXPECT_GT (panel->host.amount ("VCF1CUT"), 0.1f);
             EXPECT_EQ (panel->targetChanges.size(), 1) << "the knob chose nothing";
             EXPECT_EQ (targets.getHighlightedIndex(), 2);
             EXPECT_TRUE (targets.isPopupVisible());

             const float amount = panel->host.amount ("VCF1CUT");
             juce::MouseWheelDetails wheel{};
             wheel.deltaY = -0.25f;
             const auto over = inWindow (knob, {10.0f, knob.getHeight() * 0.5f});
             send (over, {});
             peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, over, time += 20, wheel);
             EXPECT_GT (targets.getListViewport().getViewPositionY(), 0);
             EXPECT_EQ (panel->host.amount ("VCF1CUT"), amount);
         }},
    };
    for (const auto& s : scenarios)
    {
        SCOPED_TRACE (s.what);
        withKeyboardFocus (s.scenario);
        openWindow();
    }
}

// While the list is open, a press in the panel away from the header and
// the list closes it (and still reaches what was pressed); presses in the
// list or on the header leave it open, and the header's own click closes it.
TEST_F (DropdownWindow, PressesOutsideCloseTheList)
{
    auto& targets = panel->targets;
    const auto inTargets = [&] (juce::Point<float> at) { return inWindow (targets, at); };
    const struct
    {
        const char* what;
        juce::Point<float> where;
        bool staysOpen;
    } cases[] = {
        {"the panel's own control", inWindow (panel->control, {30.0f, 30.0f}), false},
        {"the panel's background", {120.0f, 5.0f}, false},
        {"the other dropdown's header", inWindow (panel->sources.getHeader(), {50.0f, 10.0f}), false},
        {"a row", inTargets ({30.0f, 120.0f}), true},
        {"the search field", inTargets ({40.0f, 40.0f}), true},
        {"the Clear button", inTargets ({330.0f, 40.0f}), true},
        {"the header", inTargets ({100.0f, 10.0f}), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (!targets.isPopupVisible())
            clickHeader (targets);
        ASSERT_TRUE (targets.isPopupVisible());
        const int controlDowns = panel->control.downs;
        press (c.where);
        EXPECT_EQ (targets.isPopupVisible(), c.staysOpen);
        EXPECT_EQ (panel->control.downs - controlDowns, c.where == cases[0].where ? 1 : 0)
            << "the press still reaches what it pressed";
        release (c.where);
        MessagePump::runFor (20);
        panel->sources.hidePopup();
    }
    EXPECT_FALSE (targets.isPopupVisible()) << "the header's click closed it";

    // Closed, the list's area is the panel's: a press there reaches it.
    const int panelDowns = panel->downs;
    click (inTargets ({100.0f, 300.0f}));
    EXPECT_EQ (panel->downs, panelDowns + 1);
}
