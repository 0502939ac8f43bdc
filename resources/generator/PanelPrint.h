#pragma once

#include "PixelFont.h"
#include "gui/editor/layout/CanvasLayout.h"

#include <juce_graphics/juce_graphics.h>
#include <vector>

// What the panel face prints: labels, scales and small symbols, each placed
// in canvas units. The canvas is twice the editor's design size, so the
// pixel font is printed at twice its design size (one font pixel on one
// screen pixel at the design size) and on even canvas positions.
namespace Artwork::Print
{
inline constexpr int labelScale = 2;
inline constexpr int titleScale = 4;

juce::Rectangle<float> toRect (PanelLayout::CanvasRect r);

// The geometry of the pictures the controls draw inside their rectangles.
struct KnobPlace
{
    juce::Point<float> centre;
    float rim = 0.0f;           // the knob's radius
    float pictureBottom = 0.0f; // where the value strip below it starts
};
// A film-strip knob drawn across the slider's width, at its top.
KnobPlace roundKnob (PanelLayout::SliderPlace place);
// A trimmer drawn at its own width, at its pivot.
KnobPlace trimmerKnob (PanelLayout::SliderPlace place);
// A pointer knob filling its square.
KnobPlace pointerKnob (PanelLayout::SliderPlace place);

// The angle, in degrees clockwise from straight up, from `from` to `to`.
float angleTowards (juce::Point<float> from, juce::Point<float> to);

enum class Align
{
    centre,
    left,  // the ink starts at the point
    right, // the ink ends at the point
};

// Prints one line of text, its ink centred vertically on `at`.
void text (juce::Graphics& g, const PixelFont& font, const juce::String& line, juce::Point<float> at,
           juce::Colour colour, int scale = labelScale, Align align = Align::centre);

// Tick marks from radius `inner` to `outer` at each angle.
void ticks (juce::Graphics& g, juce::Point<float> centre, float inner, float outer, const std::vector<float>& angles,
            juce::Colour colour, float thickness);

// A continuous knob's scale: `count` marks evenly over its travel, the ends
// (and the middle of a two-sided knob) longer.
void knobScale (juce::Graphics& g, const KnobPlace& knob, int count, bool twoSided, juce::Colour colour);

enum class Symbol
{
    sawtooth,
    rectangle,
    triangle,
    sine,
    square,
    random,
    lowPass,
    bandPass,
    highPass,
    notch,
    arrowUp,
    arrowDown,
    arrowUpDown,
};

// A small line drawing of the symbol centred in `box`.
void symbol (juce::Graphics& g, Symbol kind, juce::Rectangle<float> box, juce::Colour colour);
} // namespace Artwork::Print
