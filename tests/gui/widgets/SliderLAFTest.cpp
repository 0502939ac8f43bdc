#include "gui/widgets/SliderLAF.h"

#include "WidgetTestSupport.h"
#include "gui/widgets/MSlider.h"
#include "support/gui/ComponentImage.h"
#include "support/gui/FakeInputState.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
using LAFs::SliderLAF;

// The strip an embedded resource decodes to through the image cache, as the
// look-and-feel loads it.
juce::Image cachedStrip (const char* resourceName)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (resourceName, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

// True when `picture` is the slice `index` of `strip`, sharing its pixels.
bool isSliceOf (const juce::Image& picture, const juce::Image& strip, int index, int pictureHeight)
{
    if (!picture.isValid() || !strip.isValid())
        return false;
    const juce::Image::BitmapData own (picture, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData whole (strip, juce::Image::BitmapData::readOnly);
    return own.data == whole.getPixelPointer (0, index * pictureHeight) && picture.getWidth() == strip.getWidth() &&
           picture.getHeight() == pictureHeight;
}

// A rotary film-strip slider with its look-and-feel, in a panel named as the
// main panel, at the design size.
struct SliderRig
{
    SliderRig (int style, int mode, int width = 62, int height = 90) : laf (style, mode)
    {
        panel.setName ("PGUI");
        panel.setBounds (0, 0, 1033, 654);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setLookAndFeel (&laf);
        slider.setBounds (0, 0, width, height);
        laf.setImageBounds ((float)width, (float)height);
        panel.addAndMakeVisible (slider);
        panel.setVisible (true);
    }
    ~SliderRig() { slider.setLookAndFeel (nullptr); }

    // Paints the slider (which binds the look-and-feel) and returns the picture.
    juce::Image draw() { return slider.createComponentSnapshot (slider.getLocalBounds(), true, 1.0f); }

    SliderLAF laf;
    juce::Component panel;
    MSlider slider{"amount"};
};

// Records what a host's parameter attachment hears from a slider.
struct GestureLog : juce::Slider::Listener
{
    void sliderDragStarted (juce::Slider*) override { events += "["; }
    void sliderValueChanged (juce::Slider* s) override { events += juce::String ((int)s->getValue()); }
    void sliderDragEnded (juce::Slider*) override { events += "]"; }
    juce::String events;
};

const struct StyleCase
{
    int style;
    const char* resource; // null: no strip
    int pictures, pictureWidth, pictureHeight;
} sliderStyles[] = {
    {0, nullptr, 100, 0, 0},
    {1, "R763_uniKNOB_png", 101, 60, 39},
    {2, "R763_biKNOB_png", 101, 60, 39},
    {3, "KNOB_mg_big_png", 161, 125, 125},
    {4, "KNOB_mg_small_png", 141, 99, 99},
    {5, "KNOB_mg_small_blk_png", 141, 99, 99},
    {6, "KNOB_chkn_range_5st_png", 5, 147, 147},
    {7, "KNOB_screw_png", 81, 51, 51},
    {8, "KNOB_screw_PW_png", 81, 51, 51},
    {9, "FLIP_wht_2st_png", 2, 110, 90},
    {10, "FLIP_wht_3st_png", 3, 110, 90},
    {11, "FLIP_blk_2st_png", 2, 110, 90},
    {12, "FLIP_blk_3st_png", 3, 110, 90},
    {13, "FLIP_wht_3st_png", 3, 110, 90},
    {14, "KNOB_chkn_3st_png", 3, 147, 147},
    {15, "KNOB_chkn_4st_png", 4, 147, 147},
    {16, "KNOB_chkn_range_4st_png", 4, 147, 147},
    {17, "KNOB_chkn_range_5st_png", 5, 147, 147},
    {18, "KNOB_chkn_range_6st_png", 5, 147, 147},
    {19, "FADER_png", 121, 141, 398},
    {20, "BTN_rstng_ARP_png", 3, 72, 66},
    {21, nullptr, 100, 0, 0},
    {22, nullptr, 100, 0, 0},
    {23, nullptr, 100, 0, 0},
    {24, nullptr, 100, 0, 0},
    {25, nullptr, 100, 0, 0},
    {-1, nullptr, 100, 0, 0},
};

const struct SegmentCase
{
    int style;
    std::vector<const char*> resources;
} segmentStyles[] = {
    {21, {"LED_red_png", "LED_red_png", "LED_red_png", "LED_red_png", "LED_red_png"}},
    {22, {"BTN_sqr_1_png", "BTN_sqr_2_png", "BTN_sqr_3_png"}},
    {23, {"BTN_sqr_1_reg_png", "BTN_sqr_2_reg_png", "BTN_sqr_3_reg_png"}},
    {24, {"BTN_sqr_1_reg_png", "BTN_sqr_2_reg_png"}},
};
} // namespace

// Each style shows the pictures of its strip, cut into its count: the frames
// are slices of the one decoded strip in the image cache (so styles 6 and 17,
// or 10 and 13, share it). Styles without a strip have no pictures.
TEST (SliderLAF, EveryStyleCutsItsStripIntoItsPictures)
{
    for (const auto& c : sliderStyles)
    {
        SCOPED_TRACE ("style " + juce::String (c.style));
        const SliderLAF laf (c.style, SliderLAF::knob);
        EXPECT_EQ (laf.getStyle(), c.style);
        EXPECT_EQ (laf.getFrameCount(), c.pictures);
        if (c.resource == nullptr)
        {
            EXPECT_TRUE (laf.getFrames().empty());
            continue;
        }
        const auto strip = cachedStrip (c.resource);
        ASSERT_EQ ((int)laf.getFrames().size(), c.pictures);
        for (int i = 0; i < c.pictures; ++i)
            ASSERT_TRUE (isSliceOf (laf.getFrames()[(size_t)i], strip, i, c.pictureHeight)) << "picture " << i;
        EXPECT_EQ (laf.getFrames().front().getWidth(), c.pictureWidth);
    }
}

// The selectors take one two-picture image per segment: off above, on below.
TEST (SliderLAF, SelectorStylesCutEverySegmentIntoOffAndOn)
{
    for (const auto& c : segmentStyles)
    {
        SCOPED_TRACE ("style " + juce::String (c.style));
        const SliderLAF laf (c.style, SliderLAF::segmentSelector);
        for (int k = 0; k < 5; ++k)
        {
            const auto& images = laf.getSegmentImages (k);
            if (k >= (int)c.resources.size())
            {
                EXPECT_TRUE (images.empty()) << "segment " << k;
                continue;
            }
            const auto strip = cachedStrip (c.resources[(size_t)k]);
            ASSERT_EQ (images.size(), 2u);
            EXPECT_TRUE (isSliceOf (images[0], strip, 0, strip.getHeight() / 2)) << "segment " << k;
            EXPECT_TRUE (isSliceOf (images[1], strip, 1, strip.getHeight() / 2)) << "segment " << k;
        }
    }
}

// Reloading switches the pictures (the matrix rows' one- and two-sided
// knobs) without changing the style, which still decides the layout.
TEST (SliderLAF, LoadKnobImageSwitchesPicturesButNotStyle)
{
    SliderLAF laf (1, SliderLAF::knob);
    laf.loadKnobImage (2);
    EXPECT_EQ (laf.getStyle(), 1);
    EXPECT_TRUE (isSliceOf (laf.getFrames()[5], cachedStrip ("R763_biKNOB_png"), 5, 39));
    laf.loadKnobImage (21);
    EXPECT_TRUE (laf.getFrames().empty());
    EXPECT_EQ (laf.getSegmentImages (4).size(), 2u);
}

// Mode 0 draws the picture nearest the proportional position, which follows
// the slider's skew; halves round away from zero.
TEST (SliderLAF, KnobDrawsThePictureOfItsPositionThroughTheSkew)
{
    const struct
    {
        int style;
        double skew, value;
        int picture;
    } cases[] = {
        {1, 1.0, 0.0, 0},   {1, 1.0, 1.0, 100}, {1, 1.0, 0.5, 50},  {1, 1.0, 0.125, 13}, {1, 1.0, 0.124, 12},
        {1, 0.5, 0.25, 50}, {1, 2.0, 0.5, 25},  {1, 0.5, 0.01, 10}, {3, 1.0, 0.5, 80},   {3, 1.0, 1.0, 160},
        {9, 1.0, 0.49, 0},  {9, 1.0, 0.5, 1},   {10, 1.0, 0.25, 1}, {10, 1.0, 0.24, 0},  {19, 1.0, 0.7, 84},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("style " + juce::String (c.style) + " skew " + juce::String (c.skew) + " value " +
                      juce::String (c.value));
        // Sized so that the picture is drawn at its own size, pixel for pixel.
        const SliderLAF probe (c.style, SliderLAF::knob);
        const auto& first = probe.getFrames().front();
        const bool icon = c.style == 1;
        SliderRig rig (c.style, SliderLAF::knob, icon ? 110 : first.getWidth(), first.getHeight() + (icon ? 0 : 20));
        rig.laf.showTextBox = false;
        rig.slider.setRange (0.0, 1.0);
        rig.slider.setSkewFactor (c.skew);
        rig.slider.setValue (c.value);
        EXPECT_EQ (shownPicture (rig.draw(), {0, 0}, rig.laf.getFrames()), c.picture);
    }
}

// The picture is stretched into the slider's width (icons: its height), from
// the size the owner last gave, with the picture's own proportions.
TEST (SliderLAF, PicturesAreFittedToTheGivenWidthOrHeight)
{
    const struct
    {
        int style;
        float width, height;
        juce::Rectangle<float> area;
    } cases[] = {
        {1, 100.0f, 39.0f, {0.0f, 0.0f, 60.0f, 39.0f}},
        {2, 100.0f, 20.0f, {0.0f, 0.0f, 20.0f * 60.0f / 39.0f, 20.0f}},
        {3, 60.0f, 90.0f, {0.0f, 0.0f, 60.0f, 60.0f}},
        {19, 70.0f, 250.0f, {0.0f, 0.0f, 70.0f, 70.0f * 398.0f / 141.0f}},
        {9, 55.0f, 60.0f, {0.0f, 0.0f, 55.0f, 45.0f}},
        {20, 36.0f, 40.0f, {0.0f, 0.0f, 36.0f, 33.0f}},
        {0, 60.0f, 60.0f, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("style " + juce::String (c.style));
        SliderRig rig (c.style, SliderLAF::knob, (int)c.width, (int)c.height);
        rig.draw();
        const auto area = rig.laf.getPictureArea();
        EXPECT_FLOAT_EQ (area.getX(), c.area.getX());
        EXPECT_FLOAT_EQ (area.getY(), c.area.getY());
        EXPECT_FLOAT_EQ (area.getWidth(), c.area.getWidth());
        EXPECT_FLOAT_EQ (area.getHeight(), c.area.getHeight());
    }
}

// A trimmer is placed by its own picture width and pivot, not stretched to
// the slider; a pivot left out is derived once and kept, and a later call
// with 0 keeps what was set.
TEST (SliderLAF, TrimmerStandsAtItsPivot)
{
    const struct
    {
        const char* what;
        int style;
        float width, secondWidth, secondHeight, pivotX, pivotY;
        juce::Rectangle<float> area;
        juce::Point<float> pivot;
    } cases[] = {
        {"the panels' pivot", 7, 60.0f, 40.0f, 0.0f, 0.75f, 0.5f, {10.0f, 0.0f, 40.0f, 40.0f}, {0.75f, 0.5f}},
        {"pivot derived", 8, 80.0f, 40.0f, 40.0f, 0.0f, 0.0f, {-10.0f, 0.0f, 40.0f, 40.0f}, {0.25f, 0.5f}},
        {"any style", 3, 60.0f, 30.0f, 0.0f, 0.5f, 0.5f, {0.0f, 0.0f, 30.0f, 30.0f}, {0.5f, 0.5f}},
        {"no picture width", 7, 60.0f, 0.0f, 0.0f, 0.75f, 0.5f, {}, {0.75f, 0.5f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SliderRig rig (c.style, SliderLAF::knob, (int)c.width, 80);
        rig.laf.setImageBounds (c.width, 80.0f, c.secondWidth, c.secondHeight, c.pivotX, c.pivotY);
        rig.draw();
        EXPECT_EQ (rig.laf.getPictureArea(), c.area);
        EXPECT_EQ (rig.laf.getPivot(), c.pivot);

        rig.laf.setImageBounds (c.width, 80.0f);
        rig.draw();
        EXPECT_EQ (rig.laf.getPictureArea(), c.area) << "after a call with 0 for the trimmer values";
        EXPECT_EQ (rig.laf.getPivot(), c.pivot);
    }
}

// The trimmer's picture is drawn where its area says, at its own size.
TEST (SliderLAF, TrimmerPictureIsDrawnAtItsArea)
{
    SliderRig rig (7, SliderLAF::knob, 68, 60);
    rig.laf.showTextBox = false;
    rig.laf.setImageBounds (68.0f, 60.0f, 51.0f, 0.0f, 0.75f, 0.5f);
    rig.slider.setRange (0.0, 1.0);
    rig.slider.setValue (0.5);
    const auto image = rig.draw();
    // (0.75 - 0.5) * 51 = 12.75: the picture starts between pixels 12 and 13.
    EXPECT_TRUE (isEmpty (image, {0, 0, 12, 51}));
    EXPECT_TRUE (isEmpty (image, {64, 0, 4, 51}));
    EXPECT_TRUE (isEmpty (image, {0, 52, 68, 8}));
    EXPECT_GT (maxAlpha (image, {13, 0, 51, 51}), 200);
}

// Mode 2 draws the picture of the integer value; a left click steps up, a
// right click down, wrapping at the picture count, each as one gesture.
TEST (SliderLAF, SteppedSwitchClicksThroughItsPicturesAndWraps)
{
    const struct
    {
        const char* what;
        bool left;
        std::vector<int> values;
    } cases[] = {
        {"left clicks", true, {1, 2, 0, 1}},
        {"right clicks", false, {2, 1, 0, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FakeInputState input;
        SliderRig rig (20, SliderLAF::steppedSwitch, 72, 66);
        rig.laf.showTextBox = false;
        rig.slider.setRange (0.0, 2.0, 1.0);
        rig.slider.setValue (0.0);
        EXPECT_EQ (shownPicture (rig.draw(), {0, 0}, rig.laf.getFrames()), 0);

        GestureLog log;
        rig.slider.addListener (&log);
        juce::String expected;
        for (const int value : c.values)
        {
            const auto mods = c.left ? leftButton() : rightButton();
            press (rig.slider, rig.laf, {30.0f, 30.0f}, mods);
            release (rig.slider, rig.laf, {30.0f, 30.0f}, mods);
            EXPECT_EQ ((int)rig.slider.getValue(), value);
            EXPECT_EQ (shownPicture (rig.draw(), {0, 0}, rig.laf.getFrames()), value);
            expected << "[" << value << "]";
        }
        // The first press found the slider enabled and opened its own drag
        // gesture, which the click's change joined; the drag start then
        // disabled the slider's own dragging.
        EXPECT_EQ (log.events, expected);
        EXPECT_FALSE (rig.slider.isEnabled());
        rig.slider.removeListener (&log);
    }
}

// A value that is not an integer is truncated for drawing, and a click steps
// from the truncated value.
TEST (SliderLAF, SteppedSwitchTruncatesItsValue)
{
    SliderRig rig (20, SliderLAF::steppedSwitch, 72, 66);
    rig.laf.showTextBox = false;
    rig.slider.setRange (0.0, 2.0);
    rig.slider.setValue (1.7);
    EXPECT_EQ (shownPicture (rig.draw(), {0, 0}, rig.laf.getFrames()), 1);
    press (rig.slider, rig.laf, {30.0f, 30.0f}, leftButton());
    EXPECT_DOUBLE_EQ (rig.slider.getValue(), 2.0);
}

// A drag on a stepped control changes nothing: its start disables the
// slider's own dragging, and only the click steps the value.
TEST (SliderLAF, SteppedSwitchIgnoresDrags)
{
    SliderRig rig (10, SliderLAF::steppedSwitch, 110, 90);
    rig.slider.setRange (0.0, 2.0, 1.0);
    rig.draw();
    press (rig.slider, rig.laf, {50.0f, 50.0f}, leftButton());
    rig.slider.mouseDrag (mouseEventAt (rig.slider, {50.0f, -200.0f}, leftButton()));
    release (rig.slider, rig.laf, {50.0f, -200.0f}, leftButton());
    EXPECT_DOUBLE_EQ (rig.slider.getValue(), 1.0);
}

// Mode 1 lays its segments side by side over the given size; a plain left
// click on segment k sets k + 1 (left and top edges inside, right and bottom
// outside, the position rounded to whole pixels).
TEST (SliderLAF, SegmentSelectorClickPicksTheSegmentUnderIt)
{
    const struct
    {
        juce::Point<float> at;
        int value; // 0: no segment hit, the value stays
    } cases[] = {
        {{0.0f, 0.0f}, 1},   {{35.0f, 16.0f}, 1}, {{36.0f, 8.0f}, 2},  {{35.6f, 8.0f}, 2},
        {{35.4f, 8.0f}, 1},  {{100.0f, 8.0f}, 3}, {{179.0f, 8.0f}, 5}, {{180.0f, 8.0f}, 0},
        {{90.0f, 17.0f}, 0}, {{90.0f, 16.4f}, 3}, {{-0.6f, 8.0f}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.at.x) + ", " + juce::String (c.at.y));
        SliderRig rig (21, SliderLAF::segmentSelector, 200, 30);
        rig.laf.setImageBounds (180.0f, 17.0f);
        rig.slider.setRange (0.0, 5.0, 1.0);
        rig.slider.setValue (0.0);
        rig.draw();
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (rig.laf.getSegmentArea (k), juce::Rectangle<float> (36.0f * (float)k, 0.0f, 36.0f, 17.0f));
        EXPECT_TRUE (rig.laf.getSegmentArea (5).isEmpty());

        GestureLog log;
        rig.slider.addListener (&log);
        rig.slider.setEnabled (false); // as after the first drag start: only the click acts
        press (rig.slider, rig.laf, c.at, leftButton());
        EXPECT_EQ ((int)rig.slider.getValue(), c.value);
        EXPECT_EQ (log.events, c.value > 0 ? "[" + juce::String (c.value) + "]" : juce::String());
        rig.slider.removeListener (&log);
    }
}

// Any other button or a modifier key makes the click change nothing.
TEST (SliderLAF, SegmentSelectorRefusesAnythingButAPlainLeftClick)
{
    const struct
    {
        const char* what;
        juce::ModifierKeys mods;
    } cases[] = {
        {"shift", leftButton (juce::ModifierKeys::shiftModifier)},
        {"ctrl", leftButton (juce::ModifierKeys::ctrlModifier)},
        {"alt", leftButton (juce::ModifierKeys::altModifier)},
        {"right button", rightButton()},
        {"left and right", leftButton (juce::ModifierKeys::rightButtonModifier)},
        {"middle", juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SliderRig rig (22, SliderLAF::segmentSelector, 126, 29);
        rig.slider.setRange (0.0, 3.0, 1.0);
        rig.slider.setValue (1.0);
        rig.draw();
        rig.slider.setEnabled (false);
        press (rig.slider, rig.laf, {100.0f, 10.0f}, c.mods);
        EXPECT_EQ ((int)rig.slider.getValue(), 1);
    }
}

// Every segment is drawn off, then the one of the value on over it; a value
// outside 1 .. N lights none.
TEST (SliderLAF, SegmentSelectorLightsTheSegmentOfItsValue)
{
    for (const int value : {0, 1, 3, 5, 6, -1})
    {
        SCOPED_TRACE ("value " + juce::String (value));
        // Five 72 x 34 lamps at their own size.
        SliderRig rig (21, SliderLAF::segmentSelector, 360, 34);
        rig.slider.setRange (-1.0, 10.0, 1.0);
        rig.slider.setValue (value);
        const auto image = rig.draw();
        for (int k = 0; k < 5; ++k)
        {
            const auto& images = rig.laf.getSegmentImages (k);
            juce::Image lit (juce::Image::ARGB, 72, 34, true);
            {
                juce::Graphics g (lit);
                g.drawImageAt (images[0], 0, 0);
                g.drawImageAt (images[1], 0, 0);
            }
            EXPECT_EQ (shownPicture (image, {72 * k, 0}, {images[0], lit}), k == value - 1 ? 1 : 0) << "segment " << k;
        }
    }
}

// Mode 1 with a strip style draws as a knob.
TEST (SliderLAF, SegmentModeWithAStripStyleDrawsAsAKnob)
{
    SliderRig rig (1, SliderLAF::segmentSelector, 110, 39);
    rig.slider.setRange (0.0, 1.0);
    rig.slider.setValue (0.3);
    EXPECT_EQ (shownPicture (rig.draw(), {0, 0}, rig.laf.getFrames()), 30);
}

// A right drag or a Ctrl + left drag moves the value finely; a plain left
// drag keeps the slider's own drag.
TEST (SliderLAF, RightOrCtrlDragAdjustsFinely)
{
    const struct
    {
        const char* what;
        juce::ModifierKeys mods;
        bool fine;
    } cases[] = {
        {"left drag", leftButton(), false},
        {"right drag", rightButton(), true},
        {"ctrl + left drag", leftButton (juce::ModifierKeys::ctrlModifier), true},
        {"ctrl + right drag", rightButton (juce::ModifierKeys::ctrlModifier), true},
        {"shift + left drag", leftButton (juce::ModifierKeys::shiftModifier), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SliderRig rig (3, SliderLAF::knob);
        rig.slider.setRange (0.0, 1.0);
        rig.slider.setValue (0.5);
        rig.draw();
        press (rig.slider, rig.laf, {30.0f, 30.0f}, c.mods);
        for (int step = 1; step <= 10; ++step)
            rig.slider.mouseDrag (mouseEventAt (rig.slider, {30.0f, 30.0f - 2.0f * (float)step}, c.mods));
        release (rig.slider, rig.laf, {30.0f, 10.0f}, c.mods);

        EXPECT_DOUBLE_EQ (rig.slider.getVelocitySensitivity(), 0.01);
        EXPECT_EQ (rig.slider.getVelocityThreshold(), 0);
        EXPECT_DOUBLE_EQ (rig.slider.getVelocityOffset(), 0.1);
        EXPECT_TRUE (rig.slider.getVelocityModeIsSwappable());
        // 20 pixels up: 20 / 250 of the range by the plain drag.
        const double moved = rig.slider.getValue() - 0.5;
        if (c.fine)
        {
            EXPECT_GT (moved, 0.0);
            EXPECT_LT (moved, 0.01);
        }
        else
            EXPECT_NEAR (moved, 20.0 / 250.0, 1e-9);
    }
}

// The value box: a label the size of a fraction of the main panel (or of the
// topmost ancestor without one), centred under the picture (the fader's a
// little higher, the icons' beside it), in the pixel font at 0.9 of its
// height squeezed to 80 %, white on translucent black.
TEST (SliderLAF, ValueBoxIsSizedFromTheMainPanel)
{
    const struct
    {
        const char* what;
        int style;
        const char* parentName;
        int parentWidth, parentHeight;
        bool grandparent; // a larger unnamed component, 2500 x 2000, around the parent
        int width, height;
        juce::Rectangle<int> box;
    } cases[] = {
        {"design size", 3, "PGUI", 1033, 654, true, 62, 90, {1, 71, 61, 19}},
        {"named in lower case", 3, "pgui", 1033, 654, true, 62, 90, {1, 71, 61, 19}},
        {"twice the size", 3, "PGUI", 2066, 1308, true, 124, 180, {1, 141, 123, 39}},
        {"odd size", 4, "PGUI", 1200, 760, true, 57, 80, {-8, 58, 72, 22}},
        {"no main panel: the topmost ancestor", 3, "panel", 1033, 654, true, 62, 90, {-44, 30, 150, 60}},
        {"no main panel, no grandparent", 3, "panel", 800, 400, false, 62, 90, {7, 78, 48, 12}},
        {"the fader", 19, "PGUI", 1033, 654, true, 70, 250, {5, 225, 61, 19}},
        {"an icon", 1, "PGUI", 1033, 654, true, 67, 20, {30, 0, 36, 20}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SliderLAF laf (c.style, SliderLAF::knob);
        juce::Component top, parent (c.parentName);
        top.setBounds (0, 0, 2500, 2000);
        parent.setBounds (0, 0, c.parentWidth, c.parentHeight);
        if (c.grandparent)
            top.addAndMakeVisible (parent);
        MSlider slider ("cutoff");
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setLookAndFeel (&laf);
        slider.setBounds (0, 0, c.width, c.height);
        laf.setImageBounds ((float)c.width, (float)c.height);
        parent.addAndMakeVisible (slider);
        slider.createComponentSnapshot (slider.getLocalBounds());

        auto* box = laf.getValueLabel();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getBounds(), c.box);
        EXPECT_FLOAT_EQ (box->getFont().getHeight(), 0.9f * (float)c.box.getHeight());
        EXPECT_FLOAT_EQ (box->getFont().getHorizontalScale(), 0.8f);
        EXPECT_FALSE (box->getFont().isBold());
        EXPECT_EQ (box->getFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
        EXPECT_EQ (box->findColour (juce::Label::textColourId), juce::Colour (0xffffffff));
        EXPECT_EQ (box->findColour (juce::Label::textWhenEditingColourId), juce::Colour (0xffffffff));
        EXPECT_EQ (box->findColour (juce::Label::backgroundColourId), juce::Colour (0x99000000));
        EXPECT_EQ (box->findColour (juce::Label::backgroundWhenEditingColourId), juce::Colour (0xff000000));
        EXPECT_EQ (box->findColour (juce::Label::outlineColourId), juce::Colour (0x00000000));
        slider.setLookAndFeel (nullptr);
    }
}

// A slider with no parent takes a box 100 pixels square.
TEST (SliderLAF, ValueBoxWithoutAParentIsAHundredSquare)
{
    SliderLAF laf (3, SliderLAF::knob);
    MSlider slider ("cutoff");
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setLookAndFeel (&laf);
    slider.setBounds (0, 0, 120, 200);
    slider.createComponentSnapshot (slider.getLocalBounds());
    ASSERT_NE (laf.getValueLabel(), nullptr);
    EXPECT_EQ (laf.getValueLabel()->getBounds(), juce::Rectangle<int> (10, 100, 100, 100));
    slider.setLookAndFeel (nullptr);
}

// Shown, the box is translucent black behind white text; its in-place editor
// centres the typed text in the box's font and draws no background of its
// own, so the box's black shows.
TEST (SliderLAF, ValueBoxDrawsAndEditsInItsColours)
{
    ScopedPixelFont pixelFont;
    SliderRig rig (3, SliderLAF::knob);
    rig.slider.setRange (0.0, 1.0, 0.01);
    rig.slider.setValue (0.5);
    rig.draw();
    auto* box = rig.laf.getValueLabel();
    ASSERT_NE (box, nullptr);
    box->setAlpha (1.0f);
    const auto image = rig.draw();
    EXPECT_TRUE (
        ComponentImage::pixelIs (image, box->getPosition() + juce::Point<int> (1, 1), juce::Colour (0x99000000), 1));
    const auto textArea = box->getBounds().reduced (2);
    EXPECT_EQ (image.getPixelAt (31, 31).getAlpha(), 255) << "the knob's picture";
    EXPECT_GT (maxAlpha (image, textArea), 0x99);

    box->showEditor();
    auto* editor = box->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    const auto editing = rig.draw();
    EXPECT_EQ (editor->getJustificationType(), juce::Justification::centred);
    EXPECT_FLOAT_EQ (editor->getFont().getHeight(), rig.laf.getValueFont().getHeight());
    EXPECT_FLOAT_EQ (editor->getFont().getHorizontalScale(), 0.8f);
    EXPECT_TRUE (
        ComponentImage::pixelIs (editing, box->getPosition() + juce::Point<int> (1, 1), juce::Colour (0x99000000), 1));
    box->hideEditor (true);
}

// Binding happens once per setImageBounds: drawing again makes no new value
// box, and a box the slider deletes reads as gone (the timers then have
// nothing to fade and stop).
TEST (SliderLAF, BindingIsIdempotentAndSurvivesTheBoxGoing)
{
    SliderRig rig (3, SliderLAF::knob);
    rig.draw();
    juce::Component::SafePointer<juce::Label> first (rig.laf.getValueLabel());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (rig.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (rig.slider.isTextBoxEditable());
    rig.draw();
    rig.laf.setImageBounds (62.0f, 90.0f);
    rig.draw();
    EXPECT_EQ (rig.laf.getValueLabel(), first.getComponent());
    EXPECT_EQ (rig.slider.getNumChildComponents(), 1);

    rig.slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    EXPECT_EQ (first, nullptr);
    EXPECT_EQ (rig.laf.getValueLabel(), nullptr);
    rig.laf.startTimer (SliderLAF::fadeInTimer, 25);
    rig.laf.timerCallback (SliderLAF::fadeInTimer);
    EXPECT_FALSE (rig.laf.isTimerRunning (SliderLAF::fadeInTimer));
}

// Without a value box the knob has none; stepped and selector controls hide
// theirs. Every box starts invisible.
TEST (SliderLAF, BindingSetsUpTheValueBoxByMode)
{
    const struct
    {
        int style, mode;
        bool showTextBox;
        bool hasBox, visible;
    } cases[] = {
        {3, SliderLAF::knob, true, true, true},
        {3, SliderLAF::knob, false, false, false},
        {20, SliderLAF::steppedSwitch, true, true, false},
        {22, SliderLAF::segmentSelector, true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("style " + juce::String (c.style) + " mode " + juce::String (c.mode));
        SliderRig rig (c.style, c.mode);
        rig.laf.showTextBox = c.showTextBox;
        rig.draw();
        auto* box = rig.laf.getValueLabel();
        ASSERT_EQ (box != nullptr, c.hasBox);
        if (box == nullptr)
            continue;
        EXPECT_EQ (box->isVisible(), c.visible);
        EXPECT_EQ (box->getAlpha(), 0.0f);
        EXPECT_FALSE (box->isEditable());
    }
}
