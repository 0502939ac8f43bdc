/*
 * Reads the pixels of the embedded control pictures and checks that pointers, lamps, labels, fader
 * caps and levers look as their index says. Tests fetch a strip with imageResource and cut one
 * picture out of it by index. The helpers then scan a rectangle of that picture for differing
 * pixels, brightness or red light. Knob tests also turn an index into an angle, and the angle into
 * a point on the pointer. Results are compared between pictures or against fixed margins, so no
 * reference images are kept.
 */
#include "resources/ResourceManifest.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Checks on the drawn pixels that a broken drawer would fail: moving parts
// move and nothing else does, lamps light, keys carry legible labels.

namespace
{
class ArtworkPixelsTest : public ::testing::Test
{
protected:
    // The fixture is built anew for each test, so JUCE's message manager lives exactly as long as
    // one test body.
    juce::ScopedJuceInitialiser_GUI juce;
};

juce::PixelARGB pixelAt (const juce::Image::BitmapData& pixels, int x, int y)
{
    // The cast holds only for images stored as ARGB; another pixel format would be misread. The
    // colours are premultiplied by alpha.
    return *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
}

bool samePixel (juce::PixelARGB a, juce::PixelARGB b)
{
    // Compares the packed 32 bits, so a difference in alpha alone counts too.
    return a.getNativeARGB() == b.getNativeARGB();
}

float distanceToSegment (juce::Point<float> p, juce::Point<float> a, juce::Point<float> b)
{
    juce::Point<float> nearest;
    // The distance is to the segment, not to the endless line: past an end it is measured to that
    // end point. The call demands the nearest point as an output, which is not needed here.
    return juce::Line<float> (a, b).getDistanceFromPoint (p, nearest);
}

// Continuous knobs turn their pointer over 300 degrees, from 150 degrees
// left of straight up to 150 degrees right of it.
float knobAngle (const ImageResource& knob, int index)
{
    // Needs at least two pictures, or the divisor is zero. With 101 pictures, index 0 gives -150,
    // 50 gives 0 and 100 gives 150.
    return -150.0f + 300.0f * (float)index / (float)(knob.pictures - 1);
}

// Angles run clockwise from straight up. Image y grows downwards, hence the minus before the
// cosine: 90 degrees and distance 10 lead to 10 pixels right of the centre.
juce::Point<float> along (juce::Point<float> centre, float degrees, float distance)
{
    const float radians = juce::degreesToRadians (degrees);
    return centre + juce::Point<float> (std::sin (radians), -std::cos (radians)) * distance;
}

// Starts inside out, so the first pixel read replaces both bounds; an empty area leaves darkest
// above brightest.
struct Extremes
{
    float darkest = 1.0f, brightest = 0.0f;
};

// The area is not clipped, so it must lie within the image.
Extremes extremes (const juce::Image& image, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    Extremes e;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const float b = brightness (pixelAt (pixels, x, y));
            e.darkest = juce::jmin (e.darkest, b);
            e.brightest = juce::jmax (e.brightest, b);
        }
    return e;
}

bool hasRedLight (const juce::Image& image, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = pixelAt (pixels, x, y);
            // The green limit keeps white print out: 255, 255, 255 fails on green, while red 230
            // with green 60 passes.
            if (p.getRed() > 200 && p.getGreen() < 150)
                return true;
        }
    return false;
}

// Pixels are paired by the same coordinates, so the area has to fit inside both images.
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += !samePixel (pixelAt (pa, x, y), pixelAt (pb, x, y));
    return count;
}
} // namespace

TEST_F (ArtworkPixelsTest, KnobPicturesDifferOnlyWhereThePointerIs)
{
    // The light stays put while the knob turns: two pictures differ only
    // along the two pointers, from the axis to the rim.
    for (const char* name : {"KNOB_mg_big_png", "KNOB_mg_small_png", "KNOB_mg_small_blk_png"})
    {
        const auto& knob = imageResource (name);
        const float size = (float)knob.pictureWidth;
        const juce::Point<float> centre (0.5f * size, 0.5f * size);
        const float rim = 0.4f * size;           // the knob's radius in its picture
        const float reach = 0.04f * size + 0.5f; // the pointer's half width, its highlight and smoothing
        const int last = knob.pictures - 1;
        // Far and near turns: with 101 pictures the pairs are 0 and 100, 0 and 50, 25 and 75, 33
        // and 34. The last is a single step of 3 degrees.
        const std::pair<int, int> pairs[] = {
            {0, last}, {0, last / 2}, {last / 4, 3 * last / 4}, {last / 3, last / 3 + 1}};
        for (auto [i, j] : pairs)
        {
            SCOPED_TRACE (juce::String (name) + " pictures " + juce::String (i) + ", " + juce::String (j));
            const auto a = picture (knob, i), b = picture (knob, j);
            const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
            const auto tipA = along (centre, knobAngle (knob, i), rim);
            const auto tipB = along (centre, knobAngle (knob, j), rim);
            int differing = 0, strays = 0;
            for (int y = 0; y < knob.pictureHeight; ++y)
                for (int x = 0; x < knob.pictureWidth; ++x)
                {
                    if (samePixel (pixelAt (pa, x, y), pixelAt (pb, x, y)))
                        continue;
                    ++differing;
                    // Measures from the middle of the pixel, not its corner.
                    const juce::Point<float> p ((float)x + 0.5f, (float)y + 0.5f);
                    // A pixel near either pointer may change, since one picture has the pointer
                    // there and the other has plain knob.
                    if (distanceToSegment (p, centre, tipA) > reach && distanceToSegment (p, centre, tipB) > reach)
                        ++strays;
                }
            // Without this, two identical pictures would pass, having no strays.
            EXPECT_GT (differing, 0);
            EXPECT_EQ (strays, 0);
            // The pointer's mark near the rim is where the angle says.
            const auto mark = along (centre, knobAngle (knob, j), 0.88f * rim).toInt();
            EXPECT_FALSE (samePixel (pixelAt (pa, mark.x, mark.y), pixelAt (pb, mark.x, mark.y)));
        }
    }
}

TEST_F (ArtworkPixelsTest, TheSixMarkRangeKnobStartsOneMarkLower)
{
    // Its pictures 1 to 4 point where the five-mark knob's pictures 0 to 3 do.
    const auto& five = imageResource ("KNOB_chkn_range_5st_png");
    const auto& six = imageResource ("KNOB_chkn_range_6st_png");
    const juce::Rectangle<int> whole (five.pictureWidth, five.pictureHeight);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (differingPixels (picture (six, i + 1), picture (five, i), whole), 0) << i;
    // Picture 0 is the extra mark, so it must not repeat the five-mark knob's first position.
    EXPECT_GT (differingPixels (picture (six, 0), picture (five, 0), whole), 0);
}

TEST_F (ArtworkPixelsTest, LampsAreBrighterLit)
{
    for (const char* name : {"LED_red_png", "LED_wht_png", "LED_blk_png", "LED_red_blk_png", "BTN_arp_hold_png"})
    {
        SCOPED_TRACE (name);
        const auto& lamp = imageResource (name);
        const juce::Rectangle<int> whole (lamp.pictureWidth, lamp.pictureHeight);
        const float off = meanBrightness (picture (lamp, 0), whole);
        const float on = meanBrightness (picture (lamp, 1), whole);
        // The added 0.02 matters for a nearly black unlit lamp, where a factor alone asks for
        // almost nothing: 0.10 unlit needs more than 0.17 lit.
        EXPECT_GT (on, 1.5f * off + 0.02f);
        // The mean could also rise through a wide faint glow; this demands at least one really
        // bright pixel.
        EXPECT_GT (extremes (picture (lamp, 1), whole).brightest, 0.8f);
    }

    // The step key's three pictures: off, dim, bright.
    const auto& step = imageResource ("BTN_rstng_ARP_png");
    // Cuts a quarter of the width off all four sides, leaving the middle: 40 by 40 becomes 20 by
    // 20.
    const auto lampArea = juce::Rectangle<int> (step.pictureWidth, step.pictureHeight).reduced (step.pictureWidth / 4);
    const float levels[] = {meanBrightness (picture (step, 0), lampArea), meanBrightness (picture (step, 1), lampArea),
                            meanBrightness (picture (step, 2), lampArea)};
    EXPECT_LT (levels[0] + 0.02f, levels[1]);
    EXPECT_LT (levels[1] + 0.02f, levels[2]);
}

TEST_F (ArtworkPixelsTest, LabelledKeysShowTheirLabelsAndLightThem)
{
    const char* const keys[] = {"BTN_sqr_1_png",        "BTN_sqr_2_png",      "BTN_sqr_3_png",     "BTN_sqr_1_reg_png",
                                "BTN_sqr_2_reg_png",    "BTN_sqr_3_reg_png",  "BTN_sqr_ON_png",    "BTN_sqr_OS_png",
                                "BTN_rstng_VCF1_png",   "BTN_rstng_VCF2_png", "BTN_rstng_DAW_png", "BTN_rstng_MONO_png",
                                "BTN_rstng_UNISON_png", "BTN_circ_LOCK_png"};
    for (const char* name : keys)
    {
        SCOPED_TRACE (name);
        const auto& key = imageResource (name);
        // The label sits in the middle of the key face.
        const auto face = juce::Rectangle<int> (key.pictureWidth, key.pictureHeight)
                              .withSizeKeepingCentre (key.pictureWidth / 2, key.pictureHeight / 2);
        const auto off = extremes (picture (key, 0), face);
        EXPECT_GT (off.brightest, 0.7f); // light print
        EXPECT_LT (off.darkest, 0.25f);  // on a dark key
        // The unlit picture must have no red, or finding red in the lit one would prove nothing.
        EXPECT_FALSE (hasRedLight (picture (key, 0), face));
        EXPECT_TRUE (hasRedLight (picture (key, 1), face));
    }

    // Keys of one row differ by their labels.
    const auto& one = imageResource ("BTN_sqr_1_png");
    const juce::Rectangle<int> whole (one.pictureWidth, one.pictureHeight);
    EXPECT_GT (differingPixels (picture (one, 0), picture (imageResource ("BTN_sqr_2_png"), 0), whole), 20);
    EXPECT_GT (differingPixels (picture (imageResource ("BTN_rstng_VCF1_png"), 0),
                                picture (imageResource ("BTN_rstng_VCF2_png"), 0), {88, 48}),
               20);
}

TEST_F (ArtworkPixelsTest, TheFaderCapRisesFromBottomToTop)
{
    // The cap's light top is the brightest row near the middle of the picture.
    const auto& fader = imageResource ("FADER_png");
    auto capRow = [&] (int index)
    {
        const auto slice = picture (fader, index);
        int best = -1;
        float brightest = -1.0f;
        for (int y = 0; y < fader.pictureHeight; ++y)
        {
            // One row high and a third of the picture wide, centred, so the sides of the picture
            // stay out of the mean.
            const float b = meanBrightness (slice, {fader.pictureWidth / 3, y, fader.pictureWidth / 3, 1});
            // Strictly greater, so the topmost of equally bright rows wins.
            if (b > brightest)
            {
                brightest = b;
                best = y;
            }
        }
        return best;
    };
    // Rows count from the top, so a rising cap gives falling numbers; starting at the height lets
    // any first row pass.
    int previous = fader.pictureHeight;
    for (int index : {0, 30, 60, 90, 120})
    {
        const int row = capRow (index);
        EXPECT_LT (row, previous) << index;
        previous = row;
    }
    // Steady rising alone would accept a tiny travel. In a picture 200 high, the cap must go from
    // below row 150 to above row 50.
    EXPECT_GT (capRow (0), fader.pictureHeight * 3 / 4);
    EXPECT_LT (capRow (120), fader.pictureHeight / 4);
}

TEST_F (ArtworkPixelsTest, FlipSwitchLeversLeanLeftThenRight)
{
    for (const char* name : {"FLIP_wht_2st_png", "FLIP_wht_3st_png", "FLIP_blk_2st_png", "FLIP_blk_3st_png"})
    {
        SCOPED_TRACE (name);
        const auto& flip = imageResource (name);
        const int third = flip.pictureWidth / 3;
        // Right third minus left third: negative means the light side is on the left, positive on
        // the right.
        auto lean = [&] (int index)
        {
            const auto slice = picture (flip, index);
            return meanBrightness (slice, {2 * third, 0, third, flip.pictureHeight}) -
                   meanBrightness (slice, {0, 0, third, flip.pictureHeight});
        };
        EXPECT_LT (lean (0), -0.01f);
        // The last index is the far right position for both two and three position switches.
        EXPECT_GT (lean (flip.pictures - 1), 0.01f);
    }
}
