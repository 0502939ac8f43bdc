#pragma once

#include <juce_graphics/juce_graphics.h>

// The light and shade the displays share: white ink at a few strengths over
// a translucent black that lets the panel show through.
namespace DisplayColours
{
inline const juce::Colour shade{0x4c000000};        // black at 0.3, over the whole display
inline const juce::Colour curve{0xe6ffffff};        // white at 0.9
inline const juce::Colour centreLine{0xb2ffffff};   // white at 0.7
inline const juce::Colour baseLine{0x4cffffff};     // white at 0.3
inline const juce::Colour envelopeArea{0x14ffffff}; // white at 0.08
inline constexpr float curveWidth = 1.5f;           // pixels
} // namespace DisplayColours
