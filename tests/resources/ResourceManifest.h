#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

// The pictures the editor embeds, as the editor expects them: identifier,
// whole size, and how a strip divides into pictures. Written out here, apart
// from the generator's own table, so that a wrong size there fails a test.
struct ImageResource
{
    const char* name; // the identifier, as in BinaryData
    const char* data;
    int size;
    int width, height;
    int pictures;
    int pictureWidth, pictureHeight;
};

const std::vector<ImageResource>& imageResources();
const ImageResource& imageResource (const juce::String& name);

// The resource decoded through the framework's image cache, as the editor does.
juce::Image decoded (const ImageResource& resource);

// Picture `index` of a strip (a sub-image sharing the strip's pixels).
juce::Image picture (const ImageResource& resource, int index);

// 0 (black or transparent) to 1 (a full colour), as the pixel shows on black.
float brightness (juce::PixelARGB pixel);

// Mean brightness of `area` of an image.
float meanBrightness (const juce::Image& image, juce::Rectangle<int> area);
