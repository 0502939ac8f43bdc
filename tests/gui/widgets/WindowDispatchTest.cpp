#include "gui/widgets/ButtonLAF.h"
#include "gui/widgets/MSlider.h"
#include "gui/widgets/MToggleButton.h"
#include "gui/widgets/SliderLAF.h"
#include "support/gui/FakeInputState.h"
#include "support/gui/MessagePump.h"
#include "tools/XlibSession.h"

#include <gtest/gtest.h>

// The controls in a real window (needs a display; scripts/test runs under
// Xvfb), with events handed to the window's peer: the framework's own
// dispatch finds the component under the pointer (hit tests included) and
// calls its handlers and then its mouse listeners, so these show that the
// look-and-feels bind to their controls when first drawn. The pointer and
// buttons are not the X server's: the input-state double says the same as
// the events, and other tests moving the real pointer cannot disturb these.

namespace
{
using LAFs::ButtonLAF;
using LAFs::SliderLAF;

struct Recorder : juce::Component
{
    void mouseDown (const juce::MouseEvent& e) override { downs.add (e.mods.isRightButtonDown() ? "right" : "left"); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    juce::StringArray downs;
    int wheels = 0;
};

// The main panel in a window: a stepped key, a knob, and a pass-through
// button lying over a component behind it.
struct Window : Recorder
{
    Window()
    {
        setName ("PGUI");
        setBounds (60, 50, 400, 200);
        behind.setBounds (200, 0, 200, 200);
        addAndMakeVisible (behind);

        key.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        key.setRange (0.0, 2.0, 1.0);
        keyLook.showTextBox = false;
        key.setLookAndFeel (&keyLook);
        key.setBounds (10, 10, 72, 66);
        keyLook.setImageBounds (72.0f, 66.0f);
        addAndMakeVisible (key);

        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setRange (0.0, 1.0, 0.01);
        knob.setLookAndFeel (&knobLook);
        knob.setBounds (100, 10, 62, 90);
        knobLook.setImageBounds (62.0f, 90.0f);
        addAndMakeVisible (knob);

        hold.setLookAndFeel (&holdLook);
        hold.rightClickPassThrough = true;
        hold.setBounds (250, 50, 54, 54);
        holdLook.setImageBounds (54.0f, 54.0f);
        addAndMakeVisible (hold);
    }
    ~Window() override
    {
        key.setLookAndFeel (nullptr);
        knob.setLookAndFeel (nullptr);
        hold.setLookAndFeel (nullptr);
    }

    Recorder behind;
    SliderLAF keyLook{20, SliderLAF::steppedSwitch};
    MSlider key{"step"};
    SliderLAF knobLook{3, SliderLAF::knob};
    MSlider knob{"cutoff"};
    ButtonLAF holdLook{31, false};
    MToggleButton hold{"hold"};
};

class WindowDispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!XlibSession::canOpenDisplay())
            GTEST_SKIP() << "no X display";
        window = std::make_unique<Window>();
        window->addToDesktop (0);
        window->setVisible (true);
        peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
        // Mapped and painted, so that the look-and-feels have bound.
        ASSERT_TRUE (MessagePump::runUntil ([this] { return window->knobLook.getValueLabel() != nullptr; }, 5000));
        MessagePump::runFor (100);
    }

    // Sends the peer a pointer at `at` (window coordinates) with these
    // buttons, the double saying the same.
    void send (juce::Point<float> at, juce::ModifierKeys mods)
    {
        input.pointer = at + window->getPosition().toFloat();
        input.modifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                nextTime());
    }

    void click (juce::Point<float> at, juce::ModifierKeys::Flags button)
    {
        send (at, {});
        send (at, juce::ModifierKeys (button));
        send (at, {});
    }

    juce::int64 nextTime() { return time += 20; }

    FakeInputState input;
    std::unique_ptr<Window> window;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

// A click on the stepped key reaches its look-and-feel, which steps it: up
// for a left click, down for a right one, wrapping.
TEST_F (WindowDispatch, ClicksStepTheSteppedKey)
{
    const struct
    {
        juce::ModifierKeys::Flags button;
        int value;
    } clicks[] = {{juce::ModifierKeys::leftButtonModifier, 1},
                  {juce::ModifierKeys::leftButtonModifier, 2},
                  {juce::ModifierKeys::leftButtonModifier, 0},
                  {juce::ModifierKeys::rightButtonModifier, 2}};
    for (const auto& c : clicks)
    {
        click ({40.0f, 40.0f}, c.button);
        EXPECT_EQ ((int)window->key.getValue(), c.value);
    }
}

// The pointer over the knob brings its value box in; away, it goes.
TEST_F (WindowDispatch, HoverFadesTheValueBox)
{
    send ({130.0f, 40.0f}, {});
    auto* box = window->knobLook.getValueLabel();
    ASSERT_TRUE (MessagePump::runUntil ([box] { return box->getAlpha() == 1.0f; }, 3000));
    send ({20.0f, 150.0f}, {});
    EXPECT_TRUE (MessagePump::runUntil ([box] { return box->getAlpha() == 0.0f; }, 5000));
}

// A right click on the pass-through button reaches the component behind it
// and leaves the button as it was; a left click toggles the button.
TEST_F (WindowDispatch, RightClickPassesThroughTheButton)
{
    click ({270.0f, 70.0f}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (window->behind.downs, juce::StringArray ("right"));
    EXPECT_FALSE (window->hold.getToggleState());

    click ({270.0f, 70.0f}, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (window->behind.downs.size(), 1);
    EXPECT_TRUE (window->hold.getToggleState());
}

// A wheel turn over the knob moves it and reaches the panel once.
TEST_F (WindowDispatch, WheelOverTheKnobReachesThePanelOnce)
{
    send ({130.0f, 40.0f}, {});
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.25f;
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, {130.0f, 40.0f}, nextTime(), wheel);
    EXPECT_GT (window->knob.getValue(), 0.0);
    EXPECT_EQ (window->wheels, 1);
}
