/*
 * Lists each embedded picture with its expected whole size and strip layout, and gives tests the
 * means to find, decode, cut and measure them. A test takes an entry from the table, directly or
 * by name, and passes it to the decoding functions, which turn its bytes into an image or into one
 * picture of a strip. The brightness functions then reduce pixels to numbers that can be compared.
 * The table is the only state held here and is never changed once built; decoded images live in
 * JUCE's cache.
 */
#include "resources/ResourceManifest.h"

#include <BinaryData.h>
#include <stdexcept>

// Builds one table entry from a bare identifier, so the name, the data and the byte count cannot
// come from different resources. For logo it yields the string "logo_png" with
// BinaryData::logo_png and BinaryData::logo_pngSize; an identifier that is not embedded therefore
// stops the build instead of failing at run time.
#define TAVRO_IMAGE(id, width, height, pictures, pictureWidth, pictureHeight)                                          \
    ImageResource                                                                                                      \
    {                                                                                                                  \
#id "_png", BinaryData::id##_png, BinaryData::id##_pngSize, width, height, pictures, pictureWidth,             \
            pictureHeight                                                                                              \
    }

// The table is built on the first call and then lives as long as the process, so references to its
// entries stay valid and callers may keep them.
const std::vector<ImageResource>& imageResources()
{
    // Strips are stacked vertically: the width equals the picture width, and the height is the
    // number of pictures times the picture height. KNOB_mg_big has 161 pictures of 125 rows, hence
    // 20125. A new entry has to keep this relation, because cutting out a picture relies on it.
    static const std::vector<ImageResource> table{
        TAVRO_IMAGE (_TVR_background, 2066, 1308, 1, 2066, 1308),
        TAVRO_IMAGE (_TVR_overlay_VCO2, 709, 569, 1, 709, 569),
        TAVRO_IMAGE (_TVR_overlay_VCO3, 709, 569, 1, 709, 569),
        TAVRO_IMAGE (_TVR_overlay_VCF2, 1356, 572, 1, 1356, 572),
        TAVRO_IMAGE (_MM_background, 502, 183, 1, 502, 183),
        TAVRO_IMAGE (logo, 512, 512, 1, 512, 512),
        TAVRO_IMAGE (KNOB_mg_big, 125, 20125, 161, 125, 125),
        TAVRO_IMAGE (KNOB_mg_small, 99, 13959, 141, 99, 99),
        TAVRO_IMAGE (KNOB_mg_small_blk, 99, 13959, 141, 99, 99),
        TAVRO_IMAGE (KNOB_screw, 51, 4131, 81, 51, 51),
        TAVRO_IMAGE (KNOB_screw_PW, 51, 4131, 81, 51, 51),
        TAVRO_IMAGE (R763_uniKNOB, 60, 3939, 101, 60, 39),
        TAVRO_IMAGE (R763_biKNOB, 60, 3939, 101, 60, 39),
        TAVRO_IMAGE (FADER, 141, 48158, 121, 141, 398),
        TAVRO_IMAGE (KNOB_chkn_3st, 147, 441, 3, 147, 147),
        TAVRO_IMAGE (KNOB_chkn_4st, 147, 588, 4, 147, 147),
        TAVRO_IMAGE (KNOB_chkn_range_4st, 147, 588, 4, 147, 147),
        TAVRO_IMAGE (KNOB_chkn_range_5st, 147, 735, 5, 147, 147),
        TAVRO_IMAGE (KNOB_chkn_range_6st, 147, 735, 5, 147, 147),
        TAVRO_IMAGE (FLIP_wht_2st, 110, 180, 2, 110, 90),
        TAVRO_IMAGE (FLIP_wht_3st, 110, 270, 3, 110, 90),
        TAVRO_IMAGE (FLIP_blk_2st, 110, 180, 2, 110, 90),
        TAVRO_IMAGE (FLIP_blk_3st, 110, 270, 3, 110, 90),
        TAVRO_IMAGE (BTN_rstng_ARP, 72, 198, 3, 72, 66),
        TAVRO_IMAGE (BTN_sqr_1, 84, 114, 2, 84, 57),
        TAVRO_IMAGE (BTN_sqr_2, 84, 114, 2, 84, 57),
        TAVRO_IMAGE (BTN_sqr_3, 84, 114, 2, 84, 57),
        TAVRO_IMAGE (BTN_sqr_1_reg, 72, 132, 2, 72, 66),
        TAVRO_IMAGE (BTN_sqr_2_reg, 72, 132, 2, 72, 66),
        TAVRO_IMAGE (BTN_sqr_3_reg, 72, 132, 2, 72, 66),
        TAVRO_IMAGE (LED_red, 72, 68, 2, 72, 34),
        TAVRO_IMAGE (LED_wht, 72, 68, 2, 72, 34),
        TAVRO_IMAGE (LED_blk, 19, 110, 2, 19, 55),
        TAVRO_IMAGE (LED_red_blk, 112, 56, 2, 112, 28),
        TAVRO_IMAGE (BTN_arp_hold, 40, 200, 2, 40, 100),
        TAVRO_IMAGE (BTN_sqr_ON, 57, 114, 2, 57, 57),
        TAVRO_IMAGE (BTN_sqr_OS, 58, 112, 2, 58, 56),
        TAVRO_IMAGE (BTN_circ, 54, 108, 2, 54, 54),
        TAVRO_IMAGE (BTN_circ_LOCK, 54, 108, 2, 54, 54),
        TAVRO_IMAGE (BTN_rstng_VCF1, 88, 96, 2, 88, 48),
        TAVRO_IMAGE (BTN_rstng_VCF2, 88, 96, 2, 88, 48),
        TAVRO_IMAGE (BTN_rstng_DAW, 88, 96, 2, 88, 48),
        TAVRO_IMAGE (BTN_rstng_MONO, 96, 96, 2, 96, 48),
        TAVRO_IMAGE (BTN_rstng_UNISON, 102, 100, 2, 102, 50),
        TAVRO_IMAGE (BTN_AB_switch, 78, 104, 2, 78, 52),
        TAVRO_IMAGE (BTN_AB_copy, 72, 208, 4, 72, 52),
        TAVRO_IMAGE (BTN_gear, 45, 96, 2, 45, 48),
        TAVRO_IMAGE (BTN_panic, 45, 90, 2, 45, 45),
        TAVRO_IMAGE (ICON_20_menu, 62, 76, 2, 62, 38),
        TAVRO_IMAGE (ICON_Close_BTN, 58, 76, 2, 58, 38),
        TAVRO_IMAGE (ICON_01_bypass, 60, 76, 2, 60, 38),
        // Embedded, used by no part of the editor.
        TAVRO_IMAGE (ICON_02_phase, 58, 76, 2, 58, 38),
        TAVRO_IMAGE (ICON_04_os, 60, 76, 2, 60, 38),
        TAVRO_IMAGE (ICON_05_os_type, 89, 102, 3, 89, 34),
        TAVRO_IMAGE (ICON_07_arrow_LEFT, 22, 76, 2, 22, 38),
        TAVRO_IMAGE (ICON_09_arrow_RIGHT, 22, 76, 2, 22, 38),
        TAVRO_IMAGE (KNOB_mg_big_4st, 125, 500, 4, 125, 125),
    };
    return table;
}

// Finds an entry by its full name, including the "_png" suffix that the macro adds: "logo_png"
// matches, "logo" does not.
const ImageResource& imageResource (const juce::String& name)
{
    // A linear search is enough for a table this short; the comparison is case-sensitive.
    for (const auto& resource : imageResources())
        if (name == resource.name)
            return resource;
    // Throwing puts the misspelt name in the test's failure message, and spares callers a null
    // check.
    throw std::invalid_argument (("no embedded image " + name).toStdString());
}

// Repeated calls for one resource can share the same cached pixels, so treat the result as
// read-only: drawing into it could change what later callers get.
juce::Image decoded (const ImageResource& resource)
{
    return juce::ImageCache::getFromMemory (resource.data, resource.size);
}

// Cuts by row offset alone. Index 2 of KNOB_chkn_3st starts at row 2 * 147 = 294 and ends at the
// strip's last row, 440. Indices run from 0 to pictures - 1; one past the end selects no rows and
// gives an invalid image.
juce::Image picture (const ImageResource& resource, int index)
{
    return decoded (resource).getClippedImage (
        {0, index * resource.pictureHeight, resource.pictureWidth, resource.pictureHeight});
}

float brightness (juce::PixelARGB pixel)
{
    // Premultiplied: the channels already show the pixel over black. The
    // strongest channel, so that a red lamp counts as bright as a white one.
    return (float)juce::jmax (pixel.getRed(), pixel.getGreen(), pixel.getBlue()) / 255.0f;
}

// The area must lie inside the image, since the pixel pointers are not bounds-checked. The image
// must also be in ARGB format, because each pixel is read as a PixelARGB.
float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += brightness (*reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y)));
    // An empty area divides by 1 instead of 0 and gives 0. One white and one black pixel give (1 +
    // 0) / 2 = 0.5.
    return (float)(sum / (double)juce::jmax (1, area.getWidth() * area.getHeight()));
}
