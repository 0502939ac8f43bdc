#include "gui/widgets/ButtonLAF.h"

#include "WidgetTestSupport.h"
#include "gui/widgets/MToggleButton.h"
#include "support/gui/ComponentImage.h"
#include "support/gui/FakeInputState.h"
#include "support/gui/MessagePump.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
using LAFs::ButtonLAF;

// A toggle button with its look-and-feel, bound by a first drawing.
struct ButtonRig
{
    explicit ButtonRig (int style, bool momentary = false, int width = 60, int height = 20) : laf (style, momentary)
    {
        button.setLookAndFeel (&laf);
        button.setBounds (0, 0, width, height);
        button.onClick = [this] { ++clicks; };
        button.setVisible (true);
        draw();
    }
    ~ButtonRig() { button.setLookAndFeel (nullptr); }

    juce::Image draw() { return button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f); }

    // A click as the framework makes it: the button toggles and tells its
    // owner on the release, then its listeners hear the release.
    void click()
    {
        laf.mouseDown (mouseEventAt (button, {5.0f, 5.0f}, leftButton()));
        button.setToggleState (!button.getToggleState(), juce::sendNotificationSync);
        laf.mouseUp (mouseEventAt (button, {5.0f, 5.0f}));
    }

    ButtonLAF laf;
    MToggleButton button{"Init"};
    int clicks = 0;
};

juce::Image cachedStrip (const char* resourceName)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (resourceName, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

// The pixels of slice `index` of a strip, for comparing with what was drawn.
juce::Image slice (const char* resourceName, int index, int pictures)
{
    const auto strip = cachedStrip (resourceName);
    const int height = strip.getHeight() / pictures;
    return strip.getClippedImage ({0, index * height, strip.getWidth(), height});
}

bool sharesPixelsWith (const juce::Image& picture, const juce::Image& strip, int y)
{
    if (!picture.isValid() || !strip.isValid())
        return false;
    const juce::Image::BitmapData own (picture, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData whole (strip, juce::Image::BitmapData::readOnly);
    return own.data == whole.getPixelPointer (0, y);
}

const struct StyleCase
{
    int style;
    const char* resource; // null: no strip
    int pictures, width, height;
} buttonStyles[] = {
    {0, nullptr, 2, 0, 0},
    {1, "ICON_Close_BTN_png", 2, 58, 38},
    {2, nullptr, 2, 0, 0},
    {3, "ICON_01_bypass_png", 2, 60, 38},
    {6, "BTN_sqr_OS_png", 2, 58, 56},
    {9, "BTN_AB_switch_png", 2, 78, 52},
    {10, "BTN_AB_copy_png", 4, 72, 52},
    {11, "ICON_20_menu_png", 2, 62, 38},
    {15, nullptr, 2, 0, 0},
    {16, nullptr, 2, 0, 0},
    {17, nullptr, 2, 0, 0},
    {21, nullptr, 2, 0, 0},
    {22, nullptr, 2, 0, 0},
    {23, nullptr, 2, 0, 0},
    {24, "BTN_rstng_VCF1_png", 2, 88, 48},
    {25, "BTN_rstng_VCF2_png", 2, 88, 48},
    {26, "BTN_circ_png", 2, 54, 54},
    {27, "BTN_rstng_DAW_png", 2, 88, 48},
    {28, "BTN_rstng_MONO_png", 2, 96, 48},
    {29, "BTN_sqr_ON_png", 2, 57, 57},
    {30, "BTN_rstng_UNISON_png", 2, 102, 50},
    {31, "BTN_circ_LOCK_png", 2, 54, 54},
    {32, "BTN_gear_png", 2, 45, 48},
    {33, "BTN_panic_png", 2, 45, 45},
    {34, nullptr, 2, 0, 0},
    {35, "LED_red_blk_png", 2, 112, 28},
    {36, "LED_blk_png", 2, 19, 55},
    {37, "BTN_arp_hold_png", 2, 40, 100},
    {38, nullptr, 2, 0, 0},
    {-3, nullptr, 2, 0, 0},
};
} // namespace

// Each strip style cuts its strip (shared through the image cache) into its
// pictures, off first and on second; the others load nothing.
TEST (ButtonLAF, EveryStyleCutsItsStripIntoItsPictures)
{
    for (const auto& c : buttonStyles)
    {
        SCOPED_TRACE ("style " + juce::String (c.style));
        const ButtonLAF laf (c.style, false);
        EXPECT_EQ (laf.getFrameCount(), c.pictures);
        if (c.resource == nullptr)
        {
            EXPECT_FALSE (laf.getOffImage().isValid());
            EXPECT_FALSE (laf.getOnImage().isValid());
            continue;
        }
        const auto strip = cachedStrip (c.resource);
        ASSERT_EQ ((int)laf.getFrames().size(), c.pictures);
        for (int i = 0; i < c.pictures; ++i)
        {
            const auto& frame = laf.getFrames()[(size_t)i];
            EXPECT_EQ (frame.getWidth(), c.width);
            EXPECT_EQ (frame.getHeight(), c.height);
            EXPECT_TRUE (sharesPixelsWith (frame, strip, i * c.height)) << "picture " << i;
        }
        EXPECT_TRUE (sharesPixelsWith (laf.getOffImage(), strip, 0));
        EXPECT_TRUE (sharesPixelsWith (laf.getOnImage(), strip, c.height));
    }
}

// The picture of the toggle state, stretched over the whole button.
TEST (ButtonLAF, StripStylesDrawThePictureOfTheirState)
{
    for (const int style : {1, 6, 9, 26, 30, 33, 36, 37})
    {
        SCOPED_TRACE ("style " + juce::String (style));
        const ButtonLAF probe (style, false);
        const auto size = probe.getOffImage().getBounds();
        ButtonRig rig (style, false, size.getWidth(), size.getHeight());
        EXPECT_TRUE (showsPicture (rig.draw(), {0, 0}, rig.laf.getOffImage()));
        rig.button.setToggleState (true, juce::dontSendNotification);
        EXPECT_TRUE (showsPicture (rig.draw(), {0, 0}, rig.laf.getOnImage()));

        // At twice the size the picture still covers the button, corner to corner.
        rig.button.setSize (size.getWidth() * 2, size.getHeight() * 2);
        const auto big = rig.draw();
        EXPECT_EQ (maxAlpha (big, {0, 0, 2, 2}) > 0, maxAlpha (rig.laf.getOnImage(), {0, 0, 1, 1}) > 0);
        EXPECT_GT (maxAlpha (big, big.getBounds().reduced (big.getWidth() / 3, big.getHeight() / 3)), 0);
    }
}

// The A/B copy key shows copy-to-B (pictures 0 and 1), or copy-to-A (2 and 3)
// once the second pair is chosen; choosing again keeps four pictures.
TEST (ButtonLAF, SelectImageSetPicksThePairOfTheCopyKey)
{
    ButtonRig rig (10, true, 72, 52);
    const struct
    {
        bool secondPair, on;
        int picture;
    } cases[] = {{false, false, 0}, {false, true, 1}, {true, false, 2}, {true, true, 3}, {false, true, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.secondPair ? "second" : "first") + " pair, " + (c.on ? "on" : "off"));
        rig.laf.selectImageSet (c.secondPair);
        rig.laf.selectImageSet (c.secondPair);
        EXPECT_EQ (rig.laf.getFrames().size(), 4u);
        rig.button.setToggleState (c.on, juce::dontSendNotification);
        EXPECT_TRUE (showsPicture (rig.draw(), {0, 0}, slice ("BTN_AB_copy_png", c.picture, 4)));
    }

    // Other styles ignore it.
    ButtonLAF circle (26, false);
    const auto off = circle.getOffImage();
    circle.selectImageSet (true);
    EXPECT_EQ (circle.getOffImage(), off);
    EXPECT_EQ (circle.getFrames().size(), 2u);
}

// With the state taken from the mouse, the on picture shows only while a
// mouse button is held on the button, whatever its toggle state.
TEST (ButtonLAF, StateFromMouseButtonFollowsAHeldButton)
{
    FakeInputState input;
    ButtonRig rig (26, false, 54, 54);
    rig.laf.setStateFromMouseButton();
    const struct
    {
        const char* what;
        bool toggled;
        juce::Point<float> pointer;
        juce::ModifierKeys mods;
        bool on;
    } cases[] = {
        {"held on it", false, {20.0f, 20.0f}, leftButton(), true},
        {"held on it, toggled on", true, {20.0f, 20.0f}, rightButton(), true},
        {"over it, no button", true, {20.0f, 20.0f}, {}, false},
        {"held elsewhere", true, {200.0f, 20.0f}, leftButton(), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        input.pointer = c.pointer;
        input.modifiers = c.mods;
        rig.button.setToggleState (c.toggled, juce::dontSendNotification);
        EXPECT_TRUE (showsPicture (rig.draw(), {0, 0}, c.on ? rig.laf.getOnImage() : rig.laf.getOffImage()));
    }
}

// The styles that draw nothing draw nothing, yet their clicks toggle the
// button and reach its owner.
TEST (ButtonLAF, InvisibleStylesStillClick)
{
    for (const int style : {0, 17, 34, 99})
    {
        SCOPED_TRACE ("style " + juce::String (style));
        ButtonRig rig (style);
        rig.button.setToggleState (true, juce::dontSendNotification);
        EXPECT_TRUE (isEmpty (rig.draw(), {0, 0, 60, 20}));
        rig.button.setToggleState (false, juce::dontSendNotification);
        rig.button.triggerClick();
        MessagePump::runUntil ([&rig] { return rig.clicks > 0; }, 2000);
        EXPECT_EQ (rig.clicks, 1);
        EXPECT_TRUE (rig.button.getToggleState());
    }
}

// The box styles: their fill colours (over nothing), the rounded corner left
// empty, and the text: black, or black at 0.4 when the button or a parent is
// disabled.
TEST (ButtonLAF, BoxStylesFillAndDimWhenDisabled)
{
    ScopedPixelFont pixelFont;
    const struct
    {
        const char* what;
        int style;
        bool selected;
        juce::Colour fill;
    } cases[] = {
        {"grey box", 21, false, juce::Colour (0xe6d3d3d3)},
        {"grey box, selected", 21, true, juce::Colour (0xe6808080)},
        {"white box", 23, false, juce::Colour (0xb2ffffff)},
        {"white box, selected", 23, true, juce::Colour (0xb2ffffff)},
    };
    // On black, the text darkens the box by its coverage times its alpha.
    struct Black : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Black parent;
        parent.setBounds (0, 0, 120, 20);
        ButtonRig rig (c.style, false, 120, 20);
        parent.addAndMakeVisible (rig.button);
        rig.button.setButtonText ("WWWW");
        rig.laf.selected = c.selected;
        const auto image = rig.draw();
        // Left of the text, halfway down: inside the fill; the corner pixels
        // are outside the rounded corners.
        // (Premultiplied and back: a few steps of rounding.)
        EXPECT_TRUE (ComponentImage::pixelIs (image, {2, 10}, c.fill, 3));
        EXPECT_TRUE (ComponentImage::pixelIs (image, {0, 0}, juce::Colour (0x00000000)));
        EXPECT_TRUE (ComponentImage::pixelIs (image, {119, 19}, juce::Colour (0x00000000)));

        const auto onBlack = [&parent] { return parent.createComponentSnapshot (parent.getLocalBounds()); };
        const auto textArea = image.getBounds().reduced (30, 2);
        const float box = onBlack().getPixelAt (2, 10).getBrightness();
        const float dark = box - minBrightness (onBlack(), textArea);
        ASSERT_GT (dark, 0.5f * box) << "no text drawn";
        for (const bool parentOff : {false, true})
        {
            rig.button.setEnabled (parentOff);
            parent.setEnabled (!parentOff);
            const float dimmed = box - minBrightness (onBlack(), textArea);
            EXPECT_NEAR (dimmed / dark, 0.4f, 0.03f) << (parentOff ? "parent disabled" : "button disabled");
        }
    }
}

// The white text styles: white, at 0.7 while pressed and full again on the
// release, disabled or not; no background.
TEST (ButtonLAF, WhiteTextStylesDimWhilePressed)
{
    ScopedPixelFont pixelFont;
    for (const int style : {22, 15, 16})
    {
        SCOPED_TRACE ("style " + juce::String (style));
        ButtonRig rig (style, false, 60, 20);
        rig.button.setButtonText ("Save");
        const auto normal = rig.draw();
        const int full = maxAlpha (normal, normal.getBounds());
        ASSERT_GT (full, 100) << "no text drawn";
        EXPECT_TRUE (isEmpty (normal, {0, 0, 2, 20})) << "no background";
        // The brightest pixel is white.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 60; ++x)
            {
                const auto pixel = normal.getPixelAt (x, y);
                EXPECT_TRUE (pixel.getAlpha() < full || pixel.withAlpha ((juce::uint8)255) == juce::Colours::white);
            }

        for (const bool enabled : {true, false})
        {
            rig.button.setEnabled (enabled);
            rig.laf.mouseDown (mouseEventAt (rig.button, {5.0f, 5.0f}, leftButton()));
            EXPECT_FLOAT_EQ (rig.laf.getPressAlpha(), 0.7f);
            const auto pressed = rig.draw();
            EXPECT_NEAR ((float)maxAlpha (pressed, pressed.getBounds()), 0.7f * (float)full, 2.0f);
            rig.laf.mouseUp (mouseEventAt (rig.button, {5.0f, 5.0f}));
            EXPECT_EQ (maxAlpha (rig.draw(), normal.getBounds()), full);
        }
    }
}

// "<" and ">" draw their sign whatever the button's text: the same pixels for
// any text, and different ones from each other.
TEST (ButtonLAF, ArrowStylesDrawTheirSign)
{
    ScopedPixelFont pixelFont;
    ButtonRig previous (15, false, 20, 20), next (16, false, 20, 20);
    const auto left = previous.draw();
    previous.button.setButtonText ("something else");
    EXPECT_TRUE (showsPicture (previous.draw(), {0, 0}, left));
    EXPECT_FALSE (showsPicture (next.draw(), {0, 0}, left));
}

// Text styles follow the button's size at every drawing, whatever
// setImageBounds last said.
TEST (ButtonLAF, TextFollowsTheButtonsSize)
{
    ScopedPixelFont pixelFont;
    ButtonRig rig (21, false, 60, 14);
    rig.laf.setImageBounds (300.0f, 300.0f);
    rig.button.setButtonText ("A");
    const auto small = rig.draw();
    rig.button.setSize (120, 28);
    const auto big = rig.draw();
    const auto inked = [] (const juce::Image& image)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                count += pixel.getAlpha() > 0 && pixel.getBrightness() < 0.3f ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT (inked (big), 3 * inked (small));
    EXPECT_GT (inked (small), 0);
}

// A momentary button: the click turns it on and tells the owner once; it
// turns itself off silently the release delay after the last release.
TEST (ButtonLAF, MomentaryButtonSwitchesOffAfterTheReleaseDelay)
{
    const struct
    {
        int delayMs; // 0: the default
        int expectedMs;
    } cases[] = {{0, 300}, {100, 100}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("release after " + juce::String (c.expectedMs) + " ms");
        ButtonRig rig (33, true, 45, 45);
        if (c.delayMs > 0)
            rig.laf.releaseDelayMs = c.delayMs;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        rig.click();
        EXPECT_TRUE (rig.button.getToggleState());
        EXPECT_EQ (rig.laf.getTimerInterval (ButtonLAF::releaseTimer), c.expectedMs);
        ASSERT_TRUE (MessagePump::runUntil ([&rig] { return !rig.button.getToggleState(); }, 5000));
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, c.expectedMs - 5);
        EXPECT_FALSE (rig.laf.isTimerRunning (ButtonLAF::releaseTimer));
        EXPECT_EQ (rig.clicks, 1);
    }
}

// Released again within the delay, the button goes off a full delay after the
// second release.
TEST (ButtonLAF, SecondReleaseRestartsTheDelay)
{
    ButtonRig rig (32, true, 45, 48);
    rig.click();
    MessagePump::runFor (200);
    ASSERT_TRUE (rig.button.getToggleState());
    rig.laf.mouseUp (mouseEventAt (rig.button, {5.0f, 5.0f}));
    const auto second = juce::Time::getMillisecondCounterHiRes();
    MessagePump::runFor (200);
    EXPECT_TRUE (rig.button.getToggleState()) << "went off on the first release's time";
    ASSERT_TRUE (MessagePump::runUntil ([&rig] { return !rig.button.getToggleState(); }, 5000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - second, 295);
    EXPECT_EQ (rig.clicks, 1);
}

// A button that is not momentary stays as clicked; other timer ids do nothing.
TEST (ButtonLAF, LatchingButtonStaysOn)
{
    ButtonRig rig (26, false, 54, 54);
    rig.click();
    EXPECT_FALSE (rig.laf.isTimerRunning (ButtonLAF::releaseTimer));
    rig.laf.timerCallback (0);
    MessagePump::runFor (400);
    EXPECT_TRUE (rig.button.getToggleState());
}
