#pragma once

#include "gui/editor/layout/CanvasLayout.h"

#include <array>

// The two filter panels, in canvas units. They share one area of the main
// panel; the selector shows one at a time.
namespace PanelLayout
{
struct FilterLayout
{
    static constexpr CanvasRect panel{725.0f, 104.0f, 618.0f, 455.0f};

    static constexpr SliderPlace typeKnob{{963.0f, 243.0f, 147.0f, 147.0f}};
    static constexpr SliderPlace freqKnob{{763.0f, 201.0f, 125.0f, 170.0f}};
    static constexpr SliderPlace resKnob{{763.0f, 383.0f, 125.0f, 170.0f}};
    static constexpr SliderPlace keyboardKnob = trimmerAt ({1249.0f, 454.0f, 76.0f, 100.0f}, 100.0f);
    static constexpr SliderPlace envKnob = trimmerAt ({1164.0f, 454.0f, 76.0f, 100.0f}, 100.0f);
    static constexpr SliderPlace panKnob{{1183.0f, 201.0f, 125.0f, 170.0f}};

    // The response symbols around the type knob: 0 low-pass, 1 band-pass,
    // 2 high-pass, 3 notch.
    static constexpr std::array<Mark, 4> typeMarks{{
        {{915.0f, 320.0f, 50.0f, 40.0f}, 0.0f, "low-pass"},
        {{945.0f, 225.0f, 50.0f, 40.0f}, 1.0f, "band-pass"},
        {{1075.0f, 225.0f, 50.0f, 40.0f}, 2.0f, "high-pass"},
        {{1110.0f, 320.0f, 50.0f, 40.0f}, 3.0f, "notch"},
    }};
};

struct Vcf1Layout : FilterLayout
{
    // Filter 1 into filter 2; its printed positions read, left to right,
    // off, follow and serial.
    static constexpr SliderPlace routingSwitch{{979.0f, 454.0f, 110.0f, 90.0f}};
};

struct Vcf2Layout : FilterLayout
{
};
} // namespace PanelLayout
