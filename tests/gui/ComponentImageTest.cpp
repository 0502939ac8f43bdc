#include "support/gui/ComponentImage.h"

#include "support/TestOutput.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
const juce::Colour background (0xffd02010);
const juce::Colour patch (0xff1040e0);

struct Fill : juce::Component
{
    explicit Fill (juce::Colour c) : colour (c) { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};

// A background with a child patch at a known place: what the picture must
// show is the child, painted at the right place and scale.
const juce::Rectangle<int> patchArea{10, 6, 20, 12};

struct Swatch : Fill
{
    Swatch() : Fill (background)
    {
        child.setBounds (patchArea);
        addAndMakeVisible (child);
    }
    Fill child{patch};
};

// Points TAVRO_TEST_OUTPUT at a fresh folder for one test.
struct OutputFolder
{
    OutputFolder()
    {
        folder = juce::File (juce::String (std::getenv ("HOME"))).getNonexistentChildFile ("output", "");
        setenv ("TAVRO_TEST_OUTPUT", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~OutputFolder() { unsetenv ("TAVRO_TEST_OUTPUT"); }
    juce::File folder;
};
} // namespace

// The picture has the size times the scale, and the patch's edges fall on the
// scaled pixels: the first and last pixel inside it and the first outside, at
// an odd size, at 1x and at 2x.
TEST (ComponentImage, RendersChildrenAtTheScaledPlace)
{
    for (const float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE (scale);
        Swatch swatch;
        const auto image = ComponentImage::render (swatch, 37, 23, scale);
        const int s = (int)scale;
        ASSERT_EQ (image.getWidth(), 37 * s);
        ASSERT_EQ (image.getHeight(), 23 * s);

        const auto area = patchArea * s;
        const struct
        {
            juce::Point<int> at;
            juce::Colour colour;
        } samples[] = {
            {area.getTopLeft(), patch},
            {area.getBottomRight() - juce::Point<int> (1, 1), patch},
            {area.getTopLeft() - juce::Point<int> (1, 0), background},
            {area.getTopLeft() - juce::Point<int> (0, 1), background},
            {{area.getRight(), area.getBottom() - 1}, background},
            {{area.getRight() - 1, area.getBottom()}, background},
            {{0, 0}, background},
            {{image.getWidth() - 1, image.getHeight() - 1}, background},
        };
        for (auto& sample : samples)
            EXPECT_TRUE (ComponentImage::pixelIs (image, sample.at, sample.colour));
    }
}

// What the writer stores reads back pixel for pixel, transparency included.
TEST (ComponentImage, PngReadsBackAsWritten)
{
    juce::Image image (juce::Image::ARGB, 3, 2, true);
    const juce::Colour colours[] = {juce::Colours::red,        juce::Colours::lime,       juce::Colours::blue,
                                    juce::Colour (0x80ffffff), juce::Colour (0xff123456), juce::Colour()};
    for (int i = 0; i < 6; ++i)
        image.setPixelAt (i % 3, i / 3, colours[i]);

    const OutputFolder output;
    const auto file = output.folder.getChildFile ("deeper/written.png");
    ASSERT_TRUE (ComponentImage::writePng (image, file));

    const auto loaded = juce::ImageFileFormat::loadFrom (file);
    ASSERT_EQ (loaded.getWidth(), 3);
    ASSERT_EQ (loaded.getHeight(), 2);
    for (int i = 0; i < 6; ++i)
    {
        // Opaque and clear pixels come back exact; a half-transparent one goes
        // through premultiplied alpha on the way in and out, which rounds by up
        // to 2 each time at this opacity.
        const int tolerance = colours[i].isOpaque() || colours[i].isTransparent() ? 0 : 4;
        EXPECT_TRUE (ComponentImage::pixelIs (loaded, {i % 3, i / 3}, colours[i], tolerance));
    }

    EXPECT_FALSE (ComponentImage::writePng ({}, output.folder.getChildFile ("empty.png")));
}

// A pixel check that fails leaves the picture for the running test, named in
// the failure message; one that passes leaves nothing.
TEST (ComponentImage, FailedPixelCheckSavesThePicture)
{
    const OutputFolder output;
    Swatch swatch;
    const auto image = ComponentImage::render (swatch, 40, 20, 1.0f);

    EXPECT_TRUE (ComponentImage::pixelIs (image, {0, 0}, background));
    EXPECT_FALSE (output.folder.exists());

    const auto expectedFile = TestOutput::fileForCurrentTest ({}, ".png");
    EXPECT_EQ (expectedFile.getParentDirectory(), output.folder);
    EXPECT_EQ (expectedFile.getFileName(), "ComponentImage.FailedPixelCheckSavesThePicture.png");

    const struct
    {
        juce::Point<int> at;
        juce::Colour colour;
    } misses[] = {
        {{0, 0}, patch},
        {{0, 0}, background.withAlpha (0.5f)},
        {{40, 0}, background},
        {{0, -1}, background},
    };
    for (auto& miss : misses)
    {
        expectedFile.deleteFile();
        const auto result = ComponentImage::pixelIs (image, miss.at, miss.colour);
        EXPECT_FALSE (result);
        EXPECT_TRUE (juce::String (result.message()).contains (expectedFile.getFullPathName())) << result.message();

        const auto saved = juce::ImageFileFormat::loadFrom (expectedFile);
        ASSERT_TRUE (saved.isValid());
        EXPECT_EQ (saved.getBounds(), image.getBounds());
        EXPECT_EQ (saved.getPixelAt (15, 10), patch);
    }
}
