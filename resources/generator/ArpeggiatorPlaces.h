#pragma once

#include "gui/editor/layout/MainPanelLayout.h"

#include <array>

// The arpeggiator panel's controls, in canvas units, for printing their
// labels. The panel has no layout table of its own yet; when it gets one,
// these rectangles move there and this file goes.
namespace Artwork::ArpeggiatorPlaces
{
using PanelLayout::CanvasRect;

inline constexpr CanvasRect onSwitch{215.0f, 1075.0f, 57.0f, 57.0f};
inline constexpr CanvasRect keyHoldSwitch{434.0f, 1132.0f, 40.0f, 100.0f};
inline constexpr CanvasRect syncSwitch{254.0f, 1185.0f, 54.0f, 54.0f};
inline constexpr CanvasRect rateKnob{321.0f, 1090.0f, 99.0f, 150.0f};
inline constexpr CanvasRect lastStepSelector{474.0f, 1098.0f, 360.0f, 34.0f};
inline constexpr CanvasRect modeSwitch{122.0f, 1187.0f, 110.0f, 90.0f};

// The three zones over the mode switch: up, down, up and down.
inline constexpr std::array<CanvasRect, 3> modeZones{{
    {113.0f, 1158.0f, 35.0f, 32.0f},
    {147.0f, 1158.0f, 65.0f, 32.0f},
    {210.0f, 1158.0f, 35.0f, 32.0f},
}};

// The five step switches side by side, 72 units apart.
inline constexpr float firstStepX = 474.0f, stepY = 1132.0f, stepWidth = 72.0f, stepHeight = 66.0f;
} // namespace Artwork::ArpeggiatorPlaces
