#pragma once

#include <functional>
#include <juce_graphics/juce_graphics.h>
#include <vector>

namespace Artwork
{
// One picture of a strip, as its drawer sees it: it draws into an image
// of exactly the picture's size.
struct Frame
{
    int index = 0;
    int count = 1;
    int width = 0;
    int height = 0;

    // 0 for the first picture, 1 for the last.
    float position() const { return count > 1 ? (float)index / (float)(count - 1) : 0.0f; }
    juce::Rectangle<float> bounds() const { return {0.0f, 0.0f, (float)width, (float)height}; }
};

using Drawer = std::function<void (juce::Graphics&, const Frame&)>;

// One embedded picture file: a single picture or a strip of `pictures`
// equal pictures stacked top to bottom.
struct Entry
{
    const char* fileName;
    int width;
    int pictureHeight;
    int pictures;
    Drawer draw;
};

class PixelFont;

// Every picture the editor embeds, in one table.
std::vector<Entry> makeTable (const PixelFont& font);

// Draws every picture of an entry into one image, each at its final size.
juce::Image render (const Entry& entry);
} // namespace Artwork
