#pragma once

#include "Artwork.h"

#include <vector>

namespace Artwork
{
class PixelFont;

// One drawer per family of pictures. Each returns a fresh drawer (with its
// own cache of the parts that do not move), so entries never share one.

// Knob travel, in degrees clockwise from straight up: 300 degrees, the
// minimum at lower left and the maximum at lower right.
constexpr float knobTravelStart = -150.0f;
constexpr float knobTravelEnd = 150.0f;

// A continuous knob's pointer angle for a picture of its strip.
float travelAngle (const Frame& frame);

struct KnobLook
{
    juce::Colour skirtLit, skirtShaded; // the knurled outer ring
    juce::Colour capLit, capShaded;     // the top
    juce::Colour pointer;               // the line on the top
    juce::Colour skirtMark;             // the index mark on the ring
};

namespace KnobLooks
{
    // Cream top on an aluminium ring, for the grey panel areas.
    KnobLook silver();
    // Cream top on a black ring, for the darkest areas.
    KnobLook black();
} // namespace KnobLooks

// A round knob. With no stops, the pointer turns evenly over the knob's
// travel from the first picture to the last; with stops, picture i points
// at stop i.
Drawer knob (KnobLook look, std::vector<float> stopAngles = {});

// A small knob with a printed scale arc lit up to the pointer: from the
// travel's start (one-sided) or from the top (two-sided).
Drawer scaleKnob (bool twoSided);

// A pointer ("chicken head") knob on a round base, picture i at stop i.
Drawer pointerKnob (std::vector<float> stopAngles);

// A screwdriver trimmer in a housing of the given colour.
Drawer trimmer (juce::Colour housing);

// A fader: the cap travels from the bottom (first picture) to the top.
Drawer fader();

// A lever switch in a round rim: two or three positions, from left to right.
Drawer flipSwitch (bool darkRim);

enum class KeyShape
{
    square,
    round
};

enum class KeyMark
{
    label,   // the label text, lit when on
    lamp,    // a lamp window: off, then brighter for each further picture
    centre,  // a lamp dot in the middle
    padlock, // a pixel padlock, lit when on
};

struct KeyOptions
{
    KeyShape shape = KeyShape::square;
    KeyMark mark = KeyMark::label;
    juce::String label;
    int tracking = 0; // extra pixels between label characters
};

// A push key: the first picture up and unlit, the others pressed and lit.
Drawer key (const PixelFont& font, KeyOptions options);

enum class LampShape
{
    round,
    wideBar,
    tallBar
};

struct LampOptions
{
    LampShape shape = LampShape::round;
    juce::Colour lit;
    juce::Colour unlit;
    bool darkRim = false;
    // The lens's centre and size as fractions of the picture.
    float centreX = 0.5f, centreY = 0.5f, width = 0.6f, height = 0.6f;
};

// An indicator lamp: the first picture off, the second lit with its glow.
Drawer lamp (LampOptions options);

enum class IconKind
{
    menu,
    close,
    bypass,
    phase,
    text, // one word per picture pair, or one word per picture (see `words`)
    arrowLeft,
    arrowRight,
    gear,
    panic
};

struct IconOptions
{
    IconKind kind = IconKind::menu;
    juce::Colour lit;
    // For text: one word for an off/on pair, or one word per picture,
    // each drawn lit.
    juce::StringArray words;
};

// A light symbol for the dark top bar: dim when off, lit when on.
Drawer icon (const PixelFont& font, IconOptions options);

// The A/B slide switch: the thumb on A, then on B.
Drawer abSwitch (const PixelFont& font);

// The A/B copy key: copy to B (off, on), then copy to A (off, on).
Drawer abCopy (const PixelFont& font);

// The modulation matrix's dark display with its bezel.
Drawer displayFrame();

// The maker's mark.
Drawer logo();
} // namespace Artwork
