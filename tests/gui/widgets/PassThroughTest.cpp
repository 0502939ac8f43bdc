#include "WidgetTestSupport.h"
#include "gui/widgets/MSlider.h"
#include "gui/widgets/MToggleButton.h"
#include "support/gui/FakeInputState.h"

#include <gtest/gtest.h>

// Right clicks through controls, and the slider's wheel handed on.

namespace
{
// A panel with a control lying over a component behind it.
struct Panel : juce::Component
{
    Panel()
    {
        setBounds (0, 0, 200, 100);
        behind.setBounds (0, 0, 200, 100);
        addAndMakeVisible (behind);
        button.setBounds (20, 20, 60, 40);
        slider.setBounds (120, 20, 60, 40);
        addAndMakeVisible (button);
        addAndMakeVisible (slider);
        setVisible (true);
    }
    juce::Component behind;
    MToggleButton button{"Hold"};
    MSlider slider{"rate"};
};

// Counts the wheel movements it is handed and where they arrive.
struct WheelCatcher : juce::Component
{
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&) override
    {
        ++count;
        lastPosition = e.position;
        lastComponent = e.eventComponent;
    }
    int count = 0;
    juce::Point<float> lastPosition;
    juce::Component* lastComponent = nullptr;
};

// One notch of a mouse wheel; up by default.
juce::MouseWheelDetails notch (float deltaY = 0.25f)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

MSlider& makeKnob (MSlider& slider)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setRange (0.0, 1.0, 0.01);
    slider.setValue (0.5);
    return slider;
}
} // namespace

// With pass-through set, a control is not there for the mouse while the right
// button is held: the click finds the component behind it. Otherwise, and for
// any other button, it is hit as usual.
TEST (PassThrough, RightClicksFallThroughToWhatLiesBehind)
{
    const struct
    {
        const char* what;
        bool passThrough;
        juce::ModifierKeys mods;
        bool reachesBehind;
    } cases[] = {
        {"right click, pass-through", true, rightButton(), true},
        {"right click with Ctrl, pass-through", true, rightButton (juce::ModifierKeys::ctrlModifier), true},
        {"left and right held, pass-through", true, leftButton (juce::ModifierKeys::rightButtonModifier), true},
        {"left click, pass-through", true, leftButton(), false},
        {"no button, pass-through", true, {}, false},
        {"middle click, pass-through", true, juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier), false},
        {"right click, no pass-through", false, rightButton(), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FakeInputState input;
        input.modifiers = c.mods;
        Panel panel;
        panel.button.rightClickPassThrough = c.passThrough;
        panel.slider.rightClickPassThrough = c.passThrough;
        EXPECT_EQ (panel.getComponentAt (50, 40), c.reachesBehind ? &panel.behind : (juce::Component*)&panel.button);
        EXPECT_EQ (panel.getComponentAt (150, 40), c.reachesBehind ? &panel.behind : (juce::Component*)&panel.slider);
        // Every point of the control's bounds, corners included.
        EXPECT_EQ (panel.button.hitTest (0, 0), !c.reachesBehind);
        EXPECT_EQ (panel.slider.hitTest (59, 39), !c.reachesBehind);
    }
}

// A control that ignores clicks still does, pass-through or not.
TEST (PassThrough, KeepsTheFrameworksClickInterception)
{
    FakeInputState input;
    Panel panel;
    panel.button.setInterceptsMouseClicks (false, false);
    EXPECT_EQ (panel.getComponentAt (50, 40), &panel.behind);
}

// The two constructors of the button: the name is its text too.
TEST (PassThrough, ToggleButtonNameIsItsText)
{
    const MToggleButton named ("Unison");
    EXPECT_EQ (named.getName(), "Unison");
    EXPECT_EQ (named.getButtonText(), "Unison");
    const MToggleButton unnamed;
    EXPECT_TRUE (unnamed.getButtonText().isEmpty());
    EXPECT_EQ (MSlider ("cutoff").getName(), "cutoff");
}

// Outside any viewport the wheel reaches the slider's parent once, in the
// parent's coordinates, whether or not the slider took it.
TEST (SliderWheel, ReachesTheParentOnce)
{
    const struct
    {
        const char* what;
        bool wheelMovesValue, enabled, scrollWheelEnabled;
        bool valueMoves;
    } cases[] = {
        {"the slider takes it", true, true, true, true},
        {"the slider does not move by wheel", false, true, true, false},
        {"the slider is disabled", true, false, true, false},
        {"the framework's wheel is off", true, true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WheelCatcher panel, outer;
        outer.setBounds (0, 0, 400, 400);
        panel.setBounds (10, 10, 300, 200);
        outer.addAndMakeVisible (panel);
        MSlider slider ("rate");
        makeKnob (slider);
        slider.setBounds (40, 30, 60, 60);
        panel.addAndMakeVisible (slider);
        slider.wheelMovesValue = c.wheelMovesValue;
        slider.setEnabled (c.enabled);
        slider.setScrollWheelEnabled (c.scrollWheelEnabled);

        slider.mouseWheelMove (mouseEventAt (slider, {5.0f, 6.0f}), notch());
        EXPECT_EQ (slider.getValue() > 0.5, c.valueMoves);
        EXPECT_EQ (panel.count, 1);
        EXPECT_EQ (panel.lastPosition, juce::Point<float> (45.0f, 36.0f));
        EXPECT_EQ (outer.count, 0) << "the parent passes nothing on by itself here";
    }
}

// Inside a scrolling list the wheel goes to the viewport (past the list's
// rows), once: the list scrolls by exactly one notch, as if the wheel had
// been turned over the list itself.
TEST (SliderWheel, ScrollsTheEnclosingViewportByOneNotch)
{
    for (const bool sliderTakesIt : {true, false})
    {
        SCOPED_TRACE (sliderTakesIt ? "the slider moves too" : "the slider is disabled");
        const auto makeList = [] (juce::Viewport& viewport, WheelCatcher& rows)
        {
            rows.setBounds (0, 0, 300, 3000);
            viewport.setBounds (0, 0, 300, 400);
            viewport.setViewedComponent (&rows, false);
        };
        juce::Viewport viewport, reference;
        WheelCatcher rows, referenceRows;
        makeList (viewport, rows);
        makeList (reference, referenceRows);
        MSlider slider ("amount");
        makeKnob (slider);
        slider.setBounds (20, 100, 60, 60);
        rows.addAndMakeVisible (slider);
        slider.setEnabled (sliderTakesIt);

        // Down, so that the list can move.
        reference.mouseWheelMove (mouseEventAt (reference, {50.0f, 130.0f}), notch (-0.25f));
        ASSERT_GT (reference.getViewPositionY(), 0) << "the reference list did not scroll";

        slider.mouseWheelMove (mouseEventAt (slider, {30.0f, 30.0f}), notch (-0.25f));
        EXPECT_EQ (viewport.getViewPositionY(), reference.getViewPositionY());
        EXPECT_EQ (rows.count, 0) << "handed to the viewport, not to the rows";
        EXPECT_EQ (slider.getValue() < 0.5, sliderTakesIt);
    }
}
