#include "gui/widgets/ToastMessage.h"

#include "WidgetTestSupport.h"
#include "support/gui/ComponentImage.h"
#include "support/gui/MessagePump.h"

#include <gtest/gtest.h>

// The toast: its box, its fade, and that it never takes a click.

namespace
{
// The message's width in the framework's default font, measured here.
float textWidth (const juce::String& text)
{
    return juce::Font().getStringWidthFloat (text);
}

void tick (ToastMessage& toast, int timerId, int times = 1)
{
    for (int i = 0; i < times; ++i)
        toast.timerCallback (timerId);
}
} // namespace

// Twice the text wide, 25 pixels high, centred (coordinates truncated);
// an empty message gives a box of no width.
TEST (ToastMessage, BoxIsCentredAndTwiceTheTextWide)
{
    ScopedPixelFont pixelFont;
    const struct
    {
        juce::String text;
        int width, height;
        int y;
    } cases[] = {
        {"Preset saved", 400, 100, 37},
        {"Preset saved", 301, 75, 25},
        {"A", 1033, 654, 314},
        {"", 400, 100, 37},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text + " in " + juce::String (c.width) + "x" + juce::String (c.height));
        ToastMessage toast;
        toast.show (c.text);
        tick (toast, ToastMessage::fadeInTimer, 5);
        const auto image = ComponentImage::render (toast, c.width, c.height);
        const auto box = toast.getBox();
        const float tw = textWidth (c.text);
        EXPECT_NEAR (box.getX(), c.width * 0.5f - tw, 1.0f);
        EXPECT_EQ (box.getY(), c.y);
        EXPECT_NEAR (box.getWidth(), 2.0f * tw, 1.0f);
        EXPECT_EQ (box.getHeight(), 25);
        if (c.text.isEmpty())
        {
            EXPECT_EQ (box.getWidth(), 0);
            EXPECT_TRUE (isEmpty (image, image.getBounds()));
            continue;
        }
        // At full level the box is black at 0.8; around it nothing.
        const juce::Point<int> inBox (box.getX() + 1, box.getCentreY());
        EXPECT_TRUE (ComponentImage::pixelIs (image, inBox, juce::Colour (0xcc000000), 1));
        EXPECT_TRUE (isEmpty (image, image.getBounds().withBottom (box.getY())));
        EXPECT_TRUE (isEmpty (image, image.getBounds().withTop (box.getBottom())));
        EXPECT_GT (maxAlpha (image, box.reduced (box.getWidth() / 4, 4)), 0xcc) << "white text over the box";
    }
}

// Hidden, it draws nothing, whatever the message.
TEST (ToastMessage, HiddenDrawsNothing)
{
    ToastMessage toast;
    EXPECT_FALSE (toast.isMessageShowing());
    EXPECT_TRUE (isEmpty (ComponentImage::render (toast, 300, 80), {0, 0, 300, 80}));
    toast.show ("Copied");
    tick (toast, ToastMessage::fadeInTimer, 5);
    tick (toast, ToastMessage::holdTimer);
    tick (toast, ToastMessage::fadeOutTimer, 5);
    EXPECT_TRUE (isEmpty (ComponentImage::render (toast, 300, 80), {0, 0, 300, 80}));
}

// Tick by tick: five steps of 0.2 up to exactly 1, the hold, five steps
// down (the fourth leaves about 0.2), hidden with its text cleared.
// Other timer ids change nothing.
TEST (ToastMessage, FadeLevelsTickByTick)
{
    ToastMessage toast;
    toast.show ("Copied to B", 40);
    EXPECT_TRUE (toast.isMessageShowing());
    EXPECT_EQ (toast.getFadeLevel(), 0.0f);
    EXPECT_TRUE (toast.isTimerRunning (ToastMessage::fadeInTimer));
    EXPECT_EQ (toast.getTimerInterval (ToastMessage::fadeInTimer), 40);

    for (const float level : {0.2f, 0.4f, 0.6f, 0.8f})
    {
        tick (toast, ToastMessage::fadeInTimer);
        EXPECT_NEAR (toast.getFadeLevel(), level, 1.0e-5f);
        EXPECT_TRUE (toast.isTimerRunning (ToastMessage::fadeInTimer));
    }
    tick (toast, ToastMessage::fadeInTimer);
    EXPECT_EQ (toast.getFadeLevel(), 1.0f);
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::fadeInTimer));
    EXPECT_EQ (toast.getTimerInterval (ToastMessage::holdTimer), 1000);

    for (const int ignored : {0, 3, 8})
        tick (toast, ignored);
    EXPECT_EQ (toast.getFadeLevel(), 1.0f);
    EXPECT_TRUE (toast.isTimerRunning (ToastMessage::holdTimer));

    tick (toast, ToastMessage::holdTimer);
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::holdTimer));
    EXPECT_EQ (toast.getTimerInterval (ToastMessage::fadeOutTimer), 25);
    for (const float level : {0.8f, 0.6f, 0.4f, 0.2f})
    {
        tick (toast, ToastMessage::fadeOutTimer);
        EXPECT_NEAR (toast.getFadeLevel(), level, 1.0e-5f);
        EXPECT_TRUE (toast.isMessageShowing());
    }
    tick (toast, ToastMessage::fadeOutTimer);
    EXPECT_FALSE (toast.isMessageShowing());
    EXPECT_EQ (toast.getFadeLevel(), 0.0f);
    EXPECT_TRUE (toast.getMessage().isEmpty());
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::fadeOutTimer));
}

// On the real timers: in within a few fade steps, held about a second, out
// in about an eighth of a second. Timer thread jitter gets wide margins.
TEST (ToastMessage, FadesInHoldsAndFadesOutOnItsTimers)
{
    ToastMessage toast;
    const double start = juce::Time::getMillisecondCounterHiRes();
    toast.show ("Preset saved", 20);
    ASSERT_TRUE (MessagePump::runUntil ([&] { return toast.getFadeLevel() == 1.0f; }, 2000));
    const double fullAt = juce::Time::getMillisecondCounterHiRes();
    EXPECT_GE (fullAt - start, 50.0) << "five steps of 20 ms";
    EXPECT_LT (fullAt - start, 1000.0);

    ASSERT_TRUE (MessagePump::runUntil ([&] { return toast.getFadeLevel() < 1.0f; }, 3000));
    const double fadingAt = juce::Time::getMillisecondCounterHiRes();
    EXPECT_GE (fadingAt - fullAt, 850.0) << "held for a second";
    EXPECT_TRUE (toast.isMessageShowing());

    ASSERT_TRUE (MessagePump::runUntil ([&] { return !toast.isMessageShowing(); }, 2000));
    const double hiddenAt = juce::Time::getMillisecondCounterHiRes();
    EXPECT_LT (hiddenAt - fadingAt, 800.0) << "four more steps of 25 ms";
    EXPECT_EQ (toast.getFadeLevel(), 0.0f);
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::fadeOutTimer));
}

// Shown again while fading out, it starts over from invisible.
TEST (ToastMessage, ShowingAgainStartsOver)
{
    ToastMessage toast;
    toast.show ("One");
    tick (toast, ToastMessage::fadeInTimer, 5);
    tick (toast, ToastMessage::holdTimer);
    tick (toast, ToastMessage::fadeOutTimer, 2);
    toast.show ("Two");
    EXPECT_EQ (toast.getFadeLevel(), 0.0f);
    EXPECT_EQ (toast.getMessage(), "Two");
    EXPECT_FALSE (toast.isTimerRunning (ToastMessage::fadeOutTimer));
    EXPECT_TRUE (toast.isTimerRunning (ToastMessage::fadeInTimer));
}

// Over a panel, a click anywhere on the toast, its centre included, finds
// the control behind it.
TEST (ToastMessage, ClicksReachTheComponentBehind)
{
    juce::Component panel, behind;
    panel.setBounds (0, 0, 400, 200);
    panel.setVisible (true);
    behind.setBounds (100, 50, 200, 100);
    panel.addAndMakeVisible (behind);
    ToastMessage toast;
    toast.setBounds (panel.getLocalBounds());
    panel.addAndMakeVisible (toast);
    toast.show ("Preset saved");
    tick (toast, ToastMessage::fadeInTimer, 5);
    ComponentImage::render (panel, 400, 200);

    ASSERT_TRUE (toast.getBox().contains (200, 100));
    EXPECT_EQ (panel.getComponentAt (200, 100), &behind);
    EXPECT_EQ (panel.getComponentAt (10, 10), &panel);
    bool self = true, children = false;
    toast.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}
