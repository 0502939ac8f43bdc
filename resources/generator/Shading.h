#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Artwork
{
// The colours of the panel and its parts, shared by every drawer so the
// pictures read as one instrument.
namespace Palette
{
    const juce::Colour panel{0xff1f2023};
    const juce::Colour panelLight{0xff2a2c30};
    const juce::Colour panelDark{0xff151618};
    const juce::Colour panelLine{0xff34363b};

    const juce::Colour creamLight{0xfff4efe3};
    const juce::Colour cream{0xffdcd4c2};
    const juce::Colour creamDark{0xff9d9482};

    const juce::Colour silverLight{0xffeceef1};
    const juce::Colour silver{0xffa9adb3};
    const juce::Colour silverDark{0xff4e5157};

    const juce::Colour graphiteLight{0xff55585e};
    const juce::Colour graphite{0xff303236};
    const juce::Colour graphiteDark{0xff141517};

    const juce::Colour ink{0xff17171a};
    const juce::Colour label{0xffe9e2d0};
    const juce::Colour labelDim{0xff8d8f94};

    const juce::Colour redOff{0xff4a1713};
    const juce::Colour red{0xffff3d26};
    const juce::Colour redHot{0xffffd9c4};

    const juce::Colour whiteOff{0xff4a4c50};
    const juce::Colour white{0xfffff8ea};
    const juce::Colour whiteGlow{0xffffecc8};

    const juce::Colour amber{0xffe38a2a};
} // namespace Palette

// The one light of every picture: from the top left, at 45 degrees. Only
// pointers, levers and caps move between pictures; the light never does.
namespace Light
{
    // A linear gradient over `area` from its lit corner (top left) to
    // its shaded corner (bottom right).
    juce::ColourGradient across (juce::Rectangle<float> area, juce::Colour lit, juce::Colour shaded);

    // A soft shadow of `shape`, cast down and to the right.
    void castShadow (juce::Graphics& g, const juce::Path& shape, float blurRadius, juce::Point<float> offset,
                     float opacity);

    // A coloured halo around `shape`, as a lit lamp throws on its bezel.
    void glow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float blurRadius);

    // Strokes `outline` with a highlight on its lit side and a shade on the
    // other, the edge of a raised (or, with raised false, sunken) part.
    void bevel (juce::Graphics& g, const juce::Path& outline, float thickness, float highlight, float shade,
                bool raised = true);

    // A soft white spot, the reflection of the light on a curved top.
    void sheen (juce::Graphics& g, juce::Point<float> centre, float radius, float opacity);
} // namespace Light

// Unit vector of a pointer at `degrees` clockwise from straight up.
juce::Point<float> pointerDirection (float degrees);

juce::Path circle (juce::Point<float> centre, float radius);
} // namespace Artwork

#include "Artwork.h"

namespace Artwork
{
// The parts of a strip's pictures that never move, painted once at the
// picture size and laid under every picture: identical pixels in every
// picture, and each strip drawn in a fraction of the time.
class StillLayer
{
public:
    template <typename Paint> void draw (juce::Graphics& g, const Frame& frame, Paint&& paint)
    {
        if (!image.isValid() || image.getWidth() != frame.width || image.getHeight() != frame.height)
        {
            image = juce::Image (juce::Image::ARGB, frame.width, frame.height, true);
            juce::Graphics layer (image);
            paint (layer);
        }
        g.drawImageAt (image, 0, 0);
    }

private:
    juce::Image image;
};
} // namespace Artwork
