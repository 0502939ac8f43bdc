/*
 * Paints components into off-screen images and compares their pixels, so that a test can check
 * what was drawn. A test renders first and then asks about one pixel, or compares two renders over
 * an area. A pixel check that misses goes through the PNG writer before it returns, because its
 * message has to say whether the picture was saved and where.
 */
#include "support/gui/ComponentImage.h"

#include "support/TestOutput.h"

#include <cstdlib>

juce::Image ComponentImage::render (juce::Component& component, int width, int height, float scale)
{
    component.setSize (width, height);
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

bool ComponentImage::writePng (const juce::Image& image, const juce::File& file)
{
    if (!image.isValid() || !file.getParentDirectory().createDirectory().wasOk())
        return false;
    // An output stream on an existing file starts at its end, so without this a second run would
    // put its PNG behind the old one and viewers would go on showing the old picture.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

bool ComponentImage::differs (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // An area wholly outside a's bounds leaves nothing to compare and counts as no difference.
    area = area.getIntersection (a.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return true;
    return false;
}

testing::AssertionResult ComponentImage::pixelIs (const juce::Image& image, juce::Point<int> at, juce::Colour expected,
                                                  int tolerance)
{
    const bool inside = image.getBounds().contains (at);
    const auto actual = inside ? image.getPixelAt (at.x, at.y) : juce::Colour();
    // The limit is inclusive on both sides: with tolerance 2, an expected 100 accepts 98 to 102.
    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int)a - (int)b) <= tolerance; };
    if (inside && near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen()) &&
        near (actual.getBlue(), expected.getBlue()) && near (actual.getAlpha(), expected.getAlpha()))
        return testing::AssertionSuccess();

    const auto file = TestOutput::fileForCurrentTest ({}, ".png");
    const bool saved = writePng (image, file);
    auto failure = testing::AssertionFailure();
    if (inside)
        failure << "pixel (" << at.x << ", " << at.y << ") is #" << actual.toDisplayString (true) << ", not #"
                << expected.toDisplayString (true) << " (tolerance " << tolerance << ")";
    else
        failure << "pixel (" << at.x << ", " << at.y << ") lies outside the " << image.getWidth() << "x"
                << image.getHeight() << " image";
    failure << (saved ? "; image saved as " + file.getFullPathName() : "; the image could not be saved");
    return failure;
}
