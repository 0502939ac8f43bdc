#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

// An embedded PNG: its bytes and their count, as BinaryData holds them.
struct EmbeddedImage
{
    const char* data = nullptr;
    int size = 0;
};

// The embedded image of a resource identifier (KNOB_mg_big_png and its size).
#define TAVRO_EMBEDDED_IMAGE(name)                                                                                     \
    EmbeddedImage                                                                                                      \
    {                                                                                                                  \
        BinaryData::name, BinaryData::name##Size                                                                       \
    }

// A film strip is one embedded PNG holding equal pictures stacked top to
// bottom; a control shows one of them at a time. Message thread only (the
// image cache is).
class FilmStrip
{
public:
    // The embedded image, decoded on first use through the image cache keyed
    // by its bytes, so that every control of one style shares one decoded
    // strip. A null image when there is none or it does not decode.
    static juce::Image load (const EmbeddedImage& image);

    // The strip cut into `count` pictures, top to bottom: sub-images that
    // share the strip's pixels. Rows left over below count x (height / count)
    // are dropped. A null strip gives `count` null pictures.
    static std::vector<juce::Image> cut (const juce::Image& strip, int count);
};
