#pragma once

#include "gui/editor/layout/ArpLayout.h"

#include <array>

// The arpeggiator panel's controls as the face printer reads them: plain
// rectangles taken from the panel's own table.
namespace Artwork::ArpeggiatorPlaces
{
using PanelLayout::CanvasRect;
using Layout = PanelLayout::ArpLayout;

inline constexpr CanvasRect onSwitch = Layout::onButton;
inline constexpr CanvasRect keyHoldSwitch = Layout::keyHoldButton;
inline constexpr CanvasRect syncSwitch = Layout::syncButton;
inline constexpr CanvasRect rateKnob = Layout::rateKnob.rect;
inline constexpr CanvasRect lastStepSelector = Layout::lastStepSelector.rect;
inline constexpr CanvasRect modeSwitch = Layout::modeSwitch.rect;

// The three zones over the mode switch, by mode value.
inline constexpr std::array<CanvasRect, 3> modeZones{
    {Layout::modeZones[0].rect, Layout::modeZones[1].rect, Layout::modeZones[2].rect}};

// The step switches side by side.
inline constexpr float firstStepX = Layout::stepSwitches[0].rect.x, stepY = Layout::stepSwitches[0].rect.y,
                       stepWidth = Layout::stepWidth, stepHeight = Layout::stepSwitches[0].rect.h;
} // namespace Artwork::ArpeggiatorPlaces
