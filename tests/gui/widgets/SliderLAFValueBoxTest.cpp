#include "WidgetTestSupport.h"
#include "gui/widgets/MSlider.h"
#include "gui/widgets/SliderLAF.h"
#include "support/gui/FakeInputState.h"
#include "support/gui/MessagePump.h"

#include <gtest/gtest.h>

// The value box fades in while the pointer is over the knob and out a second
// after it has left; these run the real timers. The framework's timer thread
// may fire the first tick of a timer up to one of its 100 ms waits early, and
// a loaded machine fires them late, so the times are checked loosely.

namespace
{
using LAFs::SliderLAF;

// The framework keeps a component's opacity in 8 bits.
constexpr float alphaTolerance = 1.0f / 255.0f;

struct ValueBoxRig
{
    ValueBoxRig()
    {
        panel.setName ("PGUI");
        panel.setBounds (0, 0, 1033, 654);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setRange (0.0, 1.0, 0.01);
        slider.setLookAndFeel (&laf);
        slider.setBounds (100, 100, 62, 90);
        laf.setImageBounds (62.0f, 90.0f);
        panel.addAndMakeVisible (slider);
        panel.setVisible (true);
        slider.createComponentSnapshot (slider.getLocalBounds()); // binds
        box = laf.getValueLabel();
    }
    ~ValueBoxRig() { slider.setLookAndFeel (nullptr); }

    float alpha() const { return box->getAlpha(); }
    void pointerOnKnob() { input.pointer = {130.0f, 130.0f}; }
    void pointerOnBox() { input.pointer = {130.0f, 180.0f}; }
    void pointerAway() { input.pointer = {600.0f, 500.0f}; }
    void enter() { laf.mouseEnter (mouseEventAt (slider, {30.0f, 30.0f})); }
    void exit() { laf.mouseExit (mouseEventAt (slider, {30.0f, 30.0f})); }

    // Pumps the message loop until the box's opacity is `target` (0 or 1,
    // where a fade ends exactly); returns the milliseconds taken, or -1 when
    // it was not within `timeoutMs`.
    double runUntilAlpha (float target, int timeoutMs)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const bool reached = MessagePump::runUntil ([this, target] { return alpha() == target; }, timeoutMs);
        return reached ? juce::Time::getMillisecondCounterHiRes() - start : -1.0;
    }

    FakeInputState input;
    SliderLAF laf{3, SliderLAF::knob};
    juce::Component panel;
    MSlider slider{"cutoff"};
    juce::Label* box = nullptr;
};
} // namespace

// In: five steps of 0.2 every 25 ms. Out: nothing for a second after the
// pointer leaves, then ten steps of 0.1 every 50 ms.
TEST (SliderLAFValueBox, FadesInWhileOverAndOutASecondAfterLeaving)
{
    ValueBoxRig rig;
    ASSERT_NE (rig.box, nullptr);
    ASSERT_EQ (rig.alpha(), 0.0f);

    rig.pointerOnKnob();
    rig.enter();
    const double fadeIn = rig.runUntilAlpha (1.0f, 3000);
    ASSERT_GE (fadeIn, 0.0) << "the box never faded in";
    EXPECT_GE (fadeIn, 3 * 25);
    EXPECT_FALSE (rig.laf.isTimerRunning (SliderLAF::fadeInTimer));

    rig.pointerAway();
    rig.exit();
    MessagePump::runFor (800);
    EXPECT_NEAR (rig.alpha(), 1.0f, alphaTolerance) << "faded before the second was up";
    const double fadeOut = rig.runUntilAlpha (0.0f, 5000);
    ASSERT_GE (fadeOut, 0.0) << "the box never faded out";
    EXPECT_GE (800 + fadeOut, 1000 - 100 + 8 * 50);
    EXPECT_FALSE (rig.laf.isTimerRunning (SliderLAF::fadeOutTimer));
    EXPECT_FALSE (rig.laf.isTimerRunning (SliderLAF::leaveCheckTimer));
    EXPECT_FALSE (rig.box->isEditable()) << "a box faded out cannot be clicked into";
}

// The steps themselves, tick by tick; the 8-bit opacity lands near each.
TEST (SliderLAFValueBox, FadeStepsByTick)
{
    ValueBoxRig rig;
    for (const float expected : {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f})
    {
        rig.laf.timerCallback (SliderLAF::fadeInTimer);
        EXPECT_NEAR (rig.alpha(), expected, alphaTolerance);
    }
    float previous = rig.alpha();
    int ticks = 0;
    while (rig.alpha() > 0.0f && ticks < 20)
    {
        rig.laf.timerCallback (SliderLAF::fadeOutTimer);
        EXPECT_NEAR (previous - rig.alpha(), 0.1f, 2.0f * alphaTolerance);
        previous = rig.alpha();
        ++ticks;
    }
    EXPECT_EQ (ticks, 10);
}

// Leaving the knob for its value box, or typing into the box, keeps it shown.
TEST (SliderLAFValueBox, StaysWhileThePointerIsOnTheBoxOrItsEditorIsOpen)
{
    {
        ValueBoxRig rig;
        rig.pointerOnKnob();
        rig.enter();
        ASSERT_GE (rig.runUntilAlpha (1.0f, 3000), 0.0);
        rig.pointerOnBox();
        rig.exit();
        MessagePump::runFor (1600);
        EXPECT_NEAR (rig.alpha(), 1.0f, alphaTolerance) << "pointer on the box";
        EXPECT_TRUE (rig.laf.isTimerRunning (SliderLAF::leaveCheckTimer)) << "still watching";
    }
    {
        ValueBoxRig rig;
        rig.pointerOnKnob();
        rig.enter();
        ASSERT_GE (rig.runUntilAlpha (1.0f, 3000), 0.0);
        rig.box->showEditor();
        ASSERT_NE (rig.box->getCurrentTextEditor(), nullptr);
        rig.pointerAway();
        rig.exit();
        MessagePump::runFor (1600);
        EXPECT_NEAR (rig.alpha(), 1.0f, alphaTolerance) << "editor open";
        rig.box->hideEditor (true);
        EXPECT_GE (rig.runUntilAlpha (0.0f, 4000), 0.0) << "fades once the editor has closed";
    }
}

// A box fading out with its editor open closes the editor at the end,
// keeping what was typed.
TEST (SliderLAFValueBox, FadingOutClosesTheEditorKeepingTheText)
{
    ValueBoxRig rig;
    rig.slider.setValue (0.5);
    rig.box->setAlpha (0.1f);
    rig.box->showEditor();
    auto* editor = rig.box->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ("0.25");
    rig.laf.timerCallback (SliderLAF::fadeOutTimer);
    rig.laf.timerCallback (SliderLAF::fadeOutTimer);
    EXPECT_EQ (rig.alpha(), 0.0f);
    EXPECT_EQ (rig.box->getCurrentTextEditor(), nullptr);
    EXPECT_DOUBLE_EQ (rig.slider.getValue(), 0.25);
}

// The box takes a single click (never a double click) exactly when its
// opacity is 0.01 or more; any tick sets that.
TEST (SliderLAFValueBox, ClickableOnlyOnceVisible)
{
    const struct
    {
        int alphaByte;
        bool clickable;
    } cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {128, true}, {255, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("opacity " + juce::String (c.alphaByte) + "/255");
        ValueBoxRig rig;
        rig.pointerOnKnob(); // the leave check then changes nothing but this
        rig.box->setAlpha ((float)c.alphaByte / 255.0f);
        rig.laf.timerCallback (SliderLAF::leaveCheckTimer);
        EXPECT_EQ (rig.box->isEditableOnSingleClick(), c.clickable);
        EXPECT_FALSE (rig.box->isEditableOnDoubleClick());
        EXPECT_FALSE (rig.box->doesLossOfFocusDiscardChanges());
    }
}

// A move over the knob restarts the fade in only when it is not running; an
// entry always does, and stops a fade out.
TEST (SliderLAFValueBox, EnterAndMoveStopTheFadeOut)
{
    ValueBoxRig rig;
    rig.laf.startTimer (SliderLAF::fadeOutTimer, 50);
    rig.laf.mouseMove (mouseEventAt (rig.slider, {10.0f, 10.0f}));
    EXPECT_FALSE (rig.laf.isTimerRunning (SliderLAF::fadeOutTimer));
    EXPECT_TRUE (rig.laf.isTimerRunning (SliderLAF::fadeInTimer));
    EXPECT_EQ (rig.laf.getTimerInterval (SliderLAF::fadeInTimer), 25);

    rig.laf.startTimer (SliderLAF::fadeOutTimer, 50);
    rig.enter();
    EXPECT_FALSE (rig.laf.isTimerRunning (SliderLAF::fadeOutTimer));
    rig.exit();
    EXPECT_EQ (rig.laf.getTimerInterval (SliderLAF::leaveCheckTimer), 1000);
}

// Style 0 has no box to fade: its timers stop at their first tick instead of
// ticking for ever.
TEST (SliderLAFValueBox, StyleZeroHasNothingToFade)
{
    FakeInputState input;
    SliderLAF laf (0, SliderLAF::knob);
    MSlider slider ("none");
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setLookAndFeel (&laf);
    slider.setBounds (0, 0, 60, 60);
    slider.createComponentSnapshot (slider.getLocalBounds());
    laf.mouseEnter (mouseEventAt (slider, {10.0f, 10.0f}));
    ASSERT_TRUE (laf.isTimerRunning (SliderLAF::fadeInTimer));
    EXPECT_TRUE (MessagePump::runUntil ([&laf] { return !laf.isTimerRunning (SliderLAF::fadeInTimer); }, 2000));
    ASSERT_NE (laf.getValueLabel(), nullptr);
    EXPECT_EQ (laf.getValueLabel()->getAlpha(), 0.0f);
    slider.setLookAndFeel (nullptr);
}
