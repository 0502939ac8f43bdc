#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Pictures of components for pixel checks, without a window or a display.
class ComponentImage
{
public:
    // The component laid out at width x height and painted, with its
    // children, at `scale` (2 for a high-density screen): an image of
    // width * scale by height * scale pixels.
    static juce::Image render (juce::Component& component, int width, int height, float scale = 1.0f);

    // Whether any pixel of `area` (clipped to a's bounds) differs between
    // the two images.
    static bool differs (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);

    // Writes the image as PNG, making the folder; false when it cannot.
    static bool writePng (const juce::Image& image, const juce::File& file);

    // A pixel check: the pixel at `at` is `expected` within `tolerance` on
    // each channel (alpha included). A miss saves the image as PNG for the
    // running test in TestOutput's folder and names the file in the message.
    static testing::AssertionResult pixelIs (const juce::Image& image, juce::Point<int> at, juce::Colour expected,
                                             int tolerance = 0);
};
