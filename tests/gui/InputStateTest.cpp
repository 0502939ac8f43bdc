#include "gui/widgets/InputState.h"

#include "support/gui/FakeInputState.h"
#include "support/gui/MessagePump.h"
#include "support/gui/RealInput.h"
#include "tools/XlibSession.h"

#include <gtest/gtest.h>

namespace
{
// A 200 x 100 panel with a control at (50, 20), 60 x 40, and a part of the
// control at (10, 10) in it, 20 x 20; a second control hangs over the panel's
// right edge.
struct Panel : juce::Component
{
    Panel()
    {
        setBounds (0, 0, 200, 100);
        control.setBounds (50, 20, 60, 40);
        part.setBounds (10, 10, 20, 20);
        overhang.setBounds (180, 80, 60, 40);
        control.addAndMakeVisible (part);
        addAndMakeVisible (control);
        addAndMakeVisible (overhang);
        setVisible (true);
    }
    juce::Component control, part, overhang;
};
} // namespace

// Widgets see the double's pointer in their own coordinates, over what
// actually shows under it, and its modifier keys and buttons.
TEST (InputState, ReturnsTheDoublesValues)
{
    Panel panel;
    FakeInputState fake;
    const auto& state = InputState::current();
    ASSERT_EQ (&state, &fake);

    const struct
    {
        const char* what;
        juce::Point<float> pointer;
        juce::Point<float> inControl, inPart;
        bool overPanel, overControl, overPart, overOverhang;
    } cases[] = {
        {"on the part", {65.0f, 35.0f}, {15.0f, 15.0f}, {5.0f, 5.0f}, true, true, true, false},
        {"on the control beside the part", {100.5f, 25.25f}, {50.5f, 5.25f}, {40.5f, -4.75f}, true, true, false, false},
        {"on the panel only", {45.0f, 35.0f}, {-5.0f, 15.0f}, {-15.0f, 5.0f}, true, false, false, false},
        {"on the overhang inside the panel",
         {190.0f, 90.0f},
         {140.0f, 70.0f},
         {130.0f, 60.0f},
         true,
         false,
         false,
         true},
        {"on the overhang past the panel's edge",
         {190.0f, 110.0f},
         {140.0f, 90.0f},
         {130.0f, 80.0f},
         false,
         false,
         false,
         false},
    };
    for (auto& c : cases)
    {
        fake.pointer = c.pointer;
        EXPECT_EQ (state.getMousePosition (panel.control), c.inControl) << c.what;
        EXPECT_EQ (state.getMousePosition (panel.part), c.inPart) << c.what;
        EXPECT_EQ (state.isMouseOver (panel), c.overPanel) << c.what;
        EXPECT_EQ (state.isMouseOver (panel.control), c.overControl) << c.what;
        EXPECT_EQ (state.isMouseOver (panel.part), c.overPart) << c.what;
        EXPECT_EQ (state.isMouseOver (panel.overhang), c.overOverhang) << c.what;
    }

    fake.pointer = {65.0f, 35.0f};
    panel.control.setVisible (false);
    EXPECT_FALSE (state.isMouseOver (panel.part)) << "a hidden parent hides the part";

    fake.modifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (state.getModifiers().isShiftDown());
    EXPECT_FALSE (state.getModifiers().isCtrlDown());
    EXPECT_TRUE (state.isAnyMouseButtonDown());
    fake.modifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    EXPECT_FALSE (state.isAnyMouseButtonDown());
}

// The state in use is the innermost living double; with none the live one
// answers again.
TEST (InputState, DoublesNest)
{
    const auto* live = &InputState::current();
    {
        FakeInputState outer;
        {
            FakeInputState inner;
            EXPECT_EQ (&InputState::current(), &inner);
        }
        EXPECT_EQ (&InputState::current(), &outer);
    }
    EXPECT_EQ (&InputState::current(), live);
}

// The live state in a real window (needs a display; scripts/test runs under
// Xvfb): after a real pointer move, the window system's answer reaches the
// widget in its own coordinates, and JUCE knows what lies under the pointer.
TEST (InputState, LiveStateFollowsTheRealPointer)
{
    if (!XlibSession::canOpenDisplay())
        GTEST_SKIP() << "no X display";

    struct Heard : juce::MouseListener
    {
        void mouseEnter (const juce::MouseEvent& event) override { last = event.eventComponent; }
        void mouseMove (const juce::MouseEvent& event) override { last = event.eventComponent; }
        juce::Component* last = nullptr;
    } heard;

    Panel window;
    window.setTopLeftPosition (40, 30);
    window.addMouseListener (&heard, true);
    window.addToDesktop (0);
    window.setVisible (true);
    // Mapped and painted; a pointer move before that would find no window.
    MessagePump::runFor (200);

    ASSERT_TRUE (RealInput::movePointer ({40 + 65, 30 + 35})) << "xdotool is missing (scripts/setup installs it)";
    ASSERT_TRUE (MessagePump::runUntil ([&heard, &window] { return heard.last == &window.part; }, 5000));

    const auto& live = InputState::current();
    EXPECT_EQ (live.getMousePosition (window.control), juce::Point<float> (15.0f, 15.0f));
    EXPECT_EQ (live.getMousePosition (window), juce::Point<float> (65.0f, 35.0f));
    EXPECT_TRUE (live.isMouseOver (window.part));
    EXPECT_TRUE (live.isMouseOver (window));
    EXPECT_FALSE (live.isMouseOver (window.overhang));
    EXPECT_FALSE (live.isAnyMouseButtonDown());
    window.removeMouseListener (&heard);
}
