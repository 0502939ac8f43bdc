#include "resources/ResourceManifest.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <set>

namespace
{
// The image cache runs a timer, so it wants a message manager.
class EmbeddedImagesTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

struct PngHeader
{
    juce::uint32 width = 0, height = 0;
    int bitDepth = -1, colourType = -1, interlace = -1;
};

// The PNG signature, then the IHDR chunk: length, "IHDR", width, height,
// bit depth, colour type, compression, filter, interlace.
PngHeader readHeader (const ImageResource& resource)
{
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* bytes = reinterpret_cast<const unsigned char*> (resource.data);
    PngHeader header;
    if (resource.size < 33 || std::memcmp (bytes, signature, 8) != 0 || std::memcmp (bytes + 12, "IHDR", 4) != 0)
        return header;
    header.width = juce::ByteOrder::bigEndianInt (bytes + 16);
    header.height = juce::ByteOrder::bigEndianInt (bytes + 20);
    header.bitDepth = bytes[24];
    header.colourType = bytes[25];
    header.interlace = bytes[28];
    return header;
}
} // namespace

TEST_F (EmbeddedImagesTest, EveryImageDecodesAtItsSizeAndDividesIntoItsPictures)
{
    for (const auto& resource : imageResources())
    {
        SCOPED_TRACE (resource.name);
        const auto image = decoded (resource);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), resource.width);
        EXPECT_EQ (image.getHeight(), resource.height);
        EXPECT_EQ (image.getHeight() % resource.pictures, 0);
        EXPECT_EQ (image.getHeight() / resource.pictures, resource.pictureHeight);
        EXPECT_EQ (image.getWidth(), resource.pictureWidth);
        EXPECT_TRUE (image.hasAlphaChannel());
    }
}

TEST_F (EmbeddedImagesTest, EveryImageIsEightBitRgbaAndNotInterlaced)
{
    for (const auto& resource : imageResources())
    {
        SCOPED_TRACE (resource.name);
        const auto header = readHeader (resource);
        EXPECT_EQ (header.width, (juce::uint32)resource.width);
        EXPECT_EQ (header.height, (juce::uint32)resource.height);
        EXPECT_EQ (header.bitDepth, 8);
        EXPECT_EQ (header.colourType, 6); // truecolour with alpha
        EXPECT_EQ (header.interlace, 0);
    }
}

TEST_F (EmbeddedImagesTest, EveryPictureOfEveryStripHasSomethingOnIt)
{
    // A drawer that leaves pictures empty (a wrong index, a clip in the
    // wrong place) shows as a control that vanishes at some values.
    for (const auto& resource : imageResources())
        for (int i = 0; i < resource.pictures; ++i)
        {
            SCOPED_TRACE (juce::String (resource.name) + " picture " + juce::String (i));
            const auto slice = picture (resource, i);
            const juce::Image::BitmapData pixels (slice, juce::Image::BitmapData::readOnly);
            int covered = 0;
            for (int y = 0; y < slice.getHeight(); ++y)
                for (int x = 0; x < slice.getWidth(); ++x)
                    covered +=
                        reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y))->getAlpha() > 128;
            EXPECT_GE (covered * 100, slice.getWidth() * slice.getHeight());
        }
}

TEST_F (EmbeddedImagesTest, TheManifestNamesEveryEmbeddedResource)
{
    std::set<juce::String> listed{"Unifont_otf"};
    for (const auto& resource : imageResources())
        EXPECT_TRUE (listed.insert (resource.name).second) << resource.name << " listed twice";

    std::set<juce::String> embedded;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        embedded.insert (BinaryData::namedResourceList[i]);
    EXPECT_EQ (embedded, listed);
    EXPECT_EQ (imageResources().size(), 57u);
}

TEST_F (EmbeddedImagesTest, ControlsOfOneStripShareOneDecodedImage)
{
    // Two knob styles draw the five-position range strip and two switch
    // styles the three-position light flip switch: each control asks the
    // cache for its strip, and all get the same pixels.
    for (const char* name : {"KNOB_chkn_range_5st_png", "FLIP_wht_3st_png", "KNOB_mg_big_png"})
    {
        SCOPED_TRACE (name);
        const auto& resource = imageResource (name);
        const auto first = decoded (resource);
        const auto second = decoded (resource);
        ASSERT_TRUE (first.isValid());
        EXPECT_EQ (first.getPixelData(), second.getPixelData());
    }
    EXPECT_NE (decoded (imageResource ("FLIP_wht_3st_png")).getPixelData(),
               decoded (imageResource ("FLIP_wht_2st_png")).getPixelData());
}
