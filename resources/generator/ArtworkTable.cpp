/*
 * Lists the pictures to generate and turns one list entry into pixels. makeTable pairs a file
 * name, a picture size and a picture count with a drawer built by the factory functions, and the
 * small helpers before it fill option structs for those factories. render calls an entry's drawer
 * once per picture, on an empty image of its own, and stacks the results top to bottom. The panel
 * drawers keep a reference to the font, so the PixelFont given to makeTable must outlive the
 * returned entries.
 */
#include "Artwork.h"
#include "Drawers.h"
#include "PanelFace.h"
#include "PixelFont.h"
#include "PointerStops.h"
#include "Shading.h"

// Every picture the editor embeds: file name, width, height of one picture,
// number of pictures, and how they are drawn. The build reads the file names
// from this table (one "name.png" per entry), so an entry added here is
// generated and embedded without further steps.

namespace Artwork
{
namespace
{
    // Stop angles of the pointer knobs, in degrees clockwise from straight
    // up; the panel prints its marks at these angles.
    const std::vector<float> threeStops{-60.0f, 0.0f, 60.0f};
    // Stops 45 degrees apart and centred on straight up, so with an even number of them none
    // points straight up: -67.5 + 45 = -22.5, then +22.5 and +67.5.
    const std::vector<float> fourRangeStops{-67.5f, -22.5f, 22.5f, 67.5f};
    // The large knob's four-position variant spreads over the whole travel.
    const std::vector<float> bigKnobStops{knobTravelStart, -50.0f, 50.0f, knobTravelEnd};

    // Shape and mark keep their KeyOptions defaults, a square key showing its label. Tracking may
    // be negative to draw the characters closer together, as "UNISON" does with -2.
    KeyOptions labelled (const char* label, int tracking = 0)
    {
        KeyOptions options;
        options.label = label;
        options.tracking = tracking;
        return options;
    }

    // The label stays empty, so this suits the marks other than KeyMark::label.
    KeyOptions marked (KeyShape shape, KeyMark mark)
    {
        KeyOptions options;
        options.shape = shape;
        options.mark = mark;
        return options;
    }

    // One flag picks the lit and unlit colours together, so a white lamp cannot get the red lamp's
    // off colour. Centre and size are fractions of the picture: for LED_red_blk.png, 112 by 28, a
    // centreX of 0.875 lies at pixel 98 and a height of 0.5 is 14 pixels.
    LampOptions lampAt (LampShape shape, bool whiteLamp, bool darkRim, float centreX, float centreY, float width,
                        float height)
    {
        LampOptions options;
        options.shape = shape;
        options.lit = whiteLamp ? Palette::white : Palette::red;
        options.unlit = whiteLamp ? Palette::whiteOff : Palette::redOff;
        options.darkRim = darkRim;
        options.centreX = centreX;
        options.centreY = centreY;
        options.width = width;
        options.height = height;
        return options;
    }

    // The words matter for IconKind::text alone. One word serves an off/on pair, as "OS" does with
    // 2 pictures; otherwise there is one word per picture, as for the three oversampling types.
    IconOptions symbol (IconKind kind, juce::Colour lit = Palette::white, juce::StringArray words = {})
    {
        IconOptions options;
        options.kind = kind;
        options.lit = lit;
        options.words = std::move (words);
        return options;
    }
} // namespace

// The font is passed by reference into drawers that run later, possibly on several threads at
// once, so it must stay alive and unchanged until the last render is done.
std::vector<Entry> makeTable (const PixelFont& font)
{
    using Shape = LampShape;
    // The picture count must agree with the drawer. A knob with stops has one picture per stop, so
    // its count changes with its stop list; KNOB_chkn_range_6st.png has 5 pictures in spite of its
    // name. A knob without stops divides its 300 degrees by count - 1: 161 pictures turn it 1.875
    // degrees at a time.
    return {
        // Panel faces
        // The editor stretches each overlay from the top left corner over
        // (708, 568) or (1356, 572) canvas units.
        {"_TVR_background.png", 2066, 1308, 1, background (font)},
        {"_TVR_overlay_VCO2.png", 709, 569, 1, overlay (font, {2, 1}, oscillatorPatch(), {708.0f, 568.0f})},
        {"_TVR_overlay_VCO3.png", 709, 569, 1, overlay (font, {3, 1}, oscillatorPatch(), {708.0f, 568.0f})},
        {"_TVR_overlay_VCF2.png", 1356, 572, 1, overlay (font, {1, 2}, filterPatch(), {1356.0f, 572.0f})},
        {"_MM_background.png", 502, 183, 1, displayFrame()},
        {"logo.png", 512, 512, 1, logo()},

        // Knobs
        {"KNOB_mg_big.png", 125, 125, 161, knob (KnobLooks::silver())},
        {"KNOB_mg_big_4st.png", 125, 125, 4, knob (KnobLooks::silver(), bigKnobStops)},
        {"KNOB_mg_small.png", 99, 99, 141, knob (KnobLooks::silver())},
        {"KNOB_mg_small_blk.png", 99, 99, 141, knob (KnobLooks::black())},
        {"KNOB_screw.png", 51, 51, 81, trimmer (Palette::graphite)},
        {"KNOB_screw_PW.png", 51, 51, 81, trimmer (Palette::amber)},
        {"R763_uniKNOB.png", 60, 39, 101, scaleKnob (false)},
        {"R763_biKNOB.png", 60, 39, 101, scaleKnob (true)},
        {"KNOB_chkn_3st.png", 147, 147, 3, pointerKnob (threeStops)},
        {"KNOB_chkn_4st.png", 147, 147, 4, pointerKnob (PointerStops::fourPositions())},
        {"KNOB_chkn_range_4st.png", 147, 147, 4, pointerKnob (fourRangeStops)},
        {"KNOB_chkn_range_5st.png", 147, 147, 5, pointerKnob (PointerStops::fiveMarkRange())},
        {"KNOB_chkn_range_6st.png", 147, 147, 5, pointerKnob (PointerStops::sixMarkRange())},

        // Fader and switches
        {"FADER.png", 141, 398, 121, fader()},
        {"FLIP_wht_2st.png", 110, 90, 2, flipSwitch (false)},
        {"FLIP_wht_3st.png", 110, 90, 3, flipSwitch (false)},
        {"FLIP_blk_2st.png", 110, 90, 2, flipSwitch (true)},
        {"FLIP_blk_3st.png", 110, 90, 3, flipSwitch (true)},
        {"BTN_AB_switch.png", 78, 52, 2, abSwitch (font)},

        // Keys
        {"BTN_rstng_ARP.png", 72, 66, 3, key (font, marked (KeyShape::square, KeyMark::lamp))},
        {"BTN_sqr_1.png", 84, 57, 2, key (font, labelled ("1"))},
        {"BTN_sqr_2.png", 84, 57, 2, key (font, labelled ("2"))},
        {"BTN_sqr_3.png", 84, 57, 2, key (font, labelled ("3"))},
        {"BTN_sqr_1_reg.png", 72, 66, 2, key (font, labelled ("1"))},
        {"BTN_sqr_2_reg.png", 72, 66, 2, key (font, labelled ("2"))},
        {"BTN_sqr_3_reg.png", 72, 66, 2, key (font, labelled ("3"))},
        {"BTN_sqr_ON.png", 57, 57, 2, key (font, labelled ("ON"))},
        {"BTN_sqr_OS.png", 58, 56, 2, key (font, labelled ("OS"))},
        {"BTN_circ.png", 54, 54, 2, key (font, marked (KeyShape::round, KeyMark::centre))},
        {"BTN_circ_LOCK.png", 54, 54, 2, key (font, marked (KeyShape::round, KeyMark::padlock))},
        {"BTN_rstng_VCF1.png", 88, 48, 2, key (font, labelled ("VCF1"))},
        {"BTN_rstng_VCF2.png", 88, 48, 2, key (font, labelled ("VCF2"))},
        {"BTN_rstng_DAW.png", 88, 48, 2, key (font, labelled ("DAW"))},
        {"BTN_rstng_MONO.png", 96, 48, 2, key (font, labelled ("MONO"))},
        {"BTN_rstng_UNISON.png", 102, 50, 2, key (font, labelled ("UNISON", -2))},
        {"BTN_AB_copy.png", 72, 52, 4, abCopy (font)},

        // Lamps
        {"LED_red.png", 72, 34, 2, lamp (lampAt (Shape::round, false, false, 0.5f, 0.5f, 0.0f, 0.56f))},
        {"LED_wht.png", 72, 34, 2, lamp (lampAt (Shape::wideBar, true, false, 0.5f, 0.5f, 0.62f, 0.3f))},
        {"LED_blk.png", 19, 55, 2, lamp (lampAt (Shape::tallBar, true, true, 0.5f, 0.5f, 0.42f, 0.76f))},
        {"LED_red_blk.png", 112, 28, 2, lamp (lampAt (Shape::round, false, true, 0.875f, 0.5f, 0.0f, 0.5f))},
        {"BTN_arp_hold.png", 40, 100, 2, lamp (lampAt (Shape::tallBar, false, true, 0.5f, 0.5f, 0.36f, 0.66f))},

        // Top bar symbols
        {"BTN_gear.png", 45, 48, 2, icon (font, symbol (IconKind::gear))},
        {"BTN_panic.png", 45, 45, 2, icon (font, symbol (IconKind::panic, Palette::red))},
        {"ICON_20_menu.png", 62, 38, 2, icon (font, symbol (IconKind::menu))},
        {"ICON_Close_BTN.png", 58, 38, 2, icon (font, symbol (IconKind::close))},
        {"ICON_01_bypass.png", 60, 38, 2, icon (font, symbol (IconKind::bypass, Palette::red))},
        {"ICON_02_phase.png", 58, 38, 2, icon (font, symbol (IconKind::phase))},
        {"ICON_04_os.png", 60, 38, 2, icon (font, symbol (IconKind::text, Palette::white, {"OS"}))},
        {"ICON_05_os_type.png", 89, 34, 3, icon (font, symbol (IconKind::text, Palette::white, {"IIR", "FIR", "LIN"}))},
        {"ICON_07_arrow_LEFT.png", 22, 38, 2, icon (font, symbol (IconKind::arrowLeft))},
        {"ICON_09_arrow_RIGHT.png", 22, 38, 2, icon (font, symbol (IconKind::arrowRight))},
    };
}

// The result is one picture wide and pictureHeight * pictures high: KNOB_mg_big.png becomes 125 by
// 20125 pixels. It touches no shared state of its own, so different entries can be rendered on
// different threads.
juce::Image render (const Entry& entry)
{
    // Each picture is drawn on its own image: the same picture comes out
    // the same wherever it stands in a strip.
    juce::Image strip (juce::Image::ARGB, entry.width, entry.pictureHeight * entry.pictures, true);
    // Write-only access is enough because the loop below overwrites every row of the strip.
    juce::Image::BitmapData stripPixels (strip, juce::Image::BitmapData::writeOnly);
    for (int i = 0; i < entry.pictures; ++i)
    {
        // A new transparent image for each pass, so nothing of the previous picture shows through
        // where the drawer leaves pixels untouched.
        juce::Image single (juce::Image::ARGB, entry.width, entry.pictureHeight, true);
        {
            // The inner block ends the Graphics before the pixels are read back, so the drawing is
            // complete by then.
            juce::Graphics g (single);
            // The braces fill a Frame in member order: index, count, width, height. The drawer
            // sees one picture's height, not the strip's.
            entry.draw (g, {i, entry.pictures, entry.width, entry.pictureHeight});
        }
        const juce::Image::BitmapData pixels (single, juce::Image::BitmapData::readOnly);
        // Row y of picture i lands in strip row i * pictureHeight + y, so the third picture of a
        // strip with 90-pixel pictures starts at row 180. Rows are copied one at a time because an
        // image's rows may be padded. Both images are ARGB, so the byte count from one fits the
        // other.
        for (int y = 0; y < entry.pictureHeight; ++y)
            std::memcpy (stripPixels.getLinePointer (i * entry.pictureHeight + y), pixels.getLinePointer (y),
                         (size_t)(entry.width * pixels.pixelStride));
    }
    return strip;
}
} // namespace Artwork
