#include "ArpTestSupport.h"
#include "support/gui/MessagePump.h"
#include "tools/XlibSession.h"

#include <functional>

// The arpeggiator panel in a real window (needs a display; skips without
// one), with presses handed to the window's peer, so that the framework's own
// dispatch finds the control under the pointer (hit tests included) and the
// look-and-feels that step the keys and pick the last step hear the mouse as
// they do in the editor. The main panel is a stand-in that, like the real
// one, hears every press on its children.

namespace
{
struct MainPanelStandIn : juce::Component
{
    explicit MainPanelStandIn (ARP_GUI& p) : juce::Component ("PGUI"), panel (p)
    {
        setBounds (40, 40, 1033, 654);
        addAndMakeVisible (panel);
        layOutForEditor (panel, getWidth(), getHeight());
        addMouseListener (this, true);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        presses.push_back ({e.mods.isRightButtonDown(), e.eventComponent});
    }

    struct Press
    {
        bool right;
        juce::Component* component;
    };
    ARP_GUI& panel;
    std::vector<Press> presses;
};

class ArpWindowTest : public PanelTest
{
protected:
    void SetUp() override
    {
        if (!XlibSession::canOpenDisplay())
            GTEST_SKIP() << "no X display";
        panel = makeArp (processor);
        window = std::make_unique<MainPanelStandIn> (*panel);
        window->addToDesktop (0);
        window->setVisible (true);
        peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        // Mapped and painted, so that the look-and-feels have bound and the
        // selector knows where its lamps are.
        ASSERT_TRUE (MessagePump::runUntil ([this] { return !panel->lastStepLAF.getSegmentArea (4).isEmpty(); }, 5000));
        MessagePump::runFor (100);
    }

    void TearDown() override
    {
        window.reset();
        panel.reset();
    }

    // A press and release with this button at the control's point
    // (fractions of its size), the input-state double saying the same.
    void click (juce::Component& control, juce::Point<float> where, juce::ModifierKeys::Flags button)
    {
        const auto at =
            window->getLocalPoint (&control, control.getLocalBounds().toFloat().getRelativePoint (where.x, where.y));
        send (at, {});
        send (at, juce::ModifierKeys (button));
        send (at, {});
    }

    void send (juce::Point<float> at, juce::ModifierKeys mods)
    {
        input.pointer = at + window->getPosition().toFloat();
        input.modifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time += 300);
    }

    std::unique_ptr<ARP_GUI> panel;
    std::unique_ptr<MainPanelStandIn> window;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

// A right press on the mode switch, a mode zone or the key-hold key operates
// none of them and reaches the main panel with the arpeggiator panel as the
// pressed component; a left click operates each.
TEST_F (ArpWindowTest, RightPressesReachTheMainPanelAndLeftClicksOperate)
{
    constexpr auto right = juce::ModifierKeys::rightButtonModifier;
    constexpr auto left = juce::ModifierKeys::leftButtonModifier;
    const struct
    {
        const char* what;
        juce::Component& control;
        juce::Point<float> where;
        const char* id;
        float rightValue, leftValue;
    } cases[] = {
        {"mode switch", panel->modeSwitch, {0.5f, 0.6f}, "ol_tvr_arpmode_s", 0.0f, 0.0f},
        {"mode zone UP/DN", panel->modeButtons[1], {0.5f, 0.5f}, "ol_tvr_arpmode_s", 0.0f, 1.0f},
        {"mode zone DOWN", panel->modeButtons[2], {0.7f, 0.5f}, "ol_tvr_arpmode_s", 1.0f, 2.0f},
        {"mode zone UP", panel->modeButtons[0], {0.3f, 0.5f}, "ol_tvr_arpmode_s", 2.0f, 0.0f},
        {"key hold", panel->keyHoldButton, {0.5f, 0.5f}, "ol_tvr_arpkhold_b", 0.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        window->presses.clear();
        click (c.control, c.where, right);
        MessagePump::runFor (20);
        ASSERT_EQ (window->presses.size(), 1u);
        EXPECT_TRUE (window->presses[0].right);
        EXPECT_EQ (window->presses[0].component, panel.get());
        EXPECT_EQ (plainValue (c.id), c.rightValue) << "the right press changed it";

        click (c.control, c.where, left);
        MessagePump::runFor (20);
        ASSERT_EQ (window->presses.size(), 2u);
        EXPECT_EQ (window->presses[1].component, &c.control);
        EXPECT_EQ (plainValue (c.id), c.leftValue);
    }
}

// The step keys step through silent, half and full, up with a left click
// and down with a right one (no pass-through here); a click on a lamp of
// the last-step row picks that step.
TEST_F (ArpWindowTest, StepKeysStepAndTheLampRowPicksTheLastStep)
{
    constexpr auto right = juce::ModifierKeys::rightButtonModifier;
    constexpr auto left = juce::ModifierKeys::leftButtonModifier;
    const struct
    {
        const char* what;
        std::function<juce::Component&(ARP_GUI&)> control;
        juce::Point<float> where;
        juce::ModifierKeys::Flags button;
        const char* id;
        float expected;
    } clicks[] = {
        {"step 2 up",
         [] (ARP_GUI& p) -> juce::Component& { return p.stepSwitches[1]; },
         {0.5f, 0.5f},
         left,
         "ol_tvr_arpstep2_s",
         1.0f},
        {"step 2 up again",
         [] (ARP_GUI& p) -> juce::Component& { return p.stepSwitches[1]; },
         {0.5f, 0.5f},
         left,
         "ol_tvr_arpstep2_s",
         2.0f},
        {"step 2 wraps",
         [] (ARP_GUI& p) -> juce::Component& { return p.stepSwitches[1]; },
         {0.5f, 0.5f},
         left,
         "ol_tvr_arpstep2_s",
         0.0f},
        {"step 5 down wraps",
         [] (ARP_GUI& p) -> juce::Component& { return p.stepSwitches[4]; },
         {0.5f, 0.5f},
         right,
         "ol_tvr_arpstep5_s",
         2.0f},
        {"lamp 4",
         [] (ARP_GUI& p) -> juce::Component& { return p.lastStepSelector; },
         {0.7f, 0.5f},
         left,
         "ol_tvr_arplaststep_s",
         4.0f},
        {"lamp 2",
         [] (ARP_GUI& p) -> juce::Component& { return p.lastStepSelector; },
         {0.3f, 0.5f},
         left,
         "ol_tvr_arplaststep_s",
         2.0f},
    };
    for (const auto& c : clicks)
    {
        SCOPED_TRACE (c.what);
        click (c.control (*panel), c.where, c.button);
        MessagePump::runFor (20);
        EXPECT_EQ (plainValue (c.id), c.expected);
    }
}
