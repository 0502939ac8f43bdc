#pragma once

#include "gui/editor/layout/CanvasLayout.h"

#include <array>

// The three oscillator panels, in canvas units. They share one area of the
// main panel; the selector shows one at a time.
namespace PanelLayout
{
struct OscillatorLayout
{
    static constexpr CanvasRect panel{82.0f, 104.0f, 618.0f, 455.0f};

    static constexpr SliderPlace gainKnob{{116.0f, 201.0f, 125.0f, 170.0f}};
    static constexpr SliderPlace rangeKnob{{316.0f, 243.0f, 147.0f, 147.0f}};
    static constexpr SliderPlace tuneKnob{{118.0f, 383.0f, 125.0f, 170.0f}};
    // The wave knob of oscillators 1 and 2, the shape knob of oscillator 3.
    static constexpr SliderPlace waveKnob{{538.0f, 201.0f, 125.0f, 170.0f}};
    static constexpr CanvasRect toF1Button{294.0f, 455.0f, 88.0f, 48.0f};
    static constexpr CanvasRect toF2Button{388.0f, 455.0f, 88.0f, 48.0f};

    // The four wave symbols around the wave knob, which is continuous: the
    // symbols are points on its travel.
    static constexpr std::array<Mark, 4> waveMarks{{
        {{519.0f, 310.0f, 40.0f, 30.0f}, 0.0f, "sawtooth"},
        {{519.0f, 192.0f, 40.0f, 30.0f}, 0.33f, "rectangle"},
        {{637.0f, 192.0f, 40.0f, 30.0f}, 0.66f, "triangle"},
        {{637.0f, 310.0f, 40.0f, 30.0f}, 1.0f, "sine"},
    }};

    // The range marks 32, 16, 8, 4 and 2 (feet) around the range knob.
    static constexpr std::array<Mark, 5> rangeMarks{{
        {{275.0f, 300.0f, 40.0f, 45.0f}, 0.0f, "32"},
        {{285.0f, 250.0f, 40.0f, 45.0f}, 1.0f, "16"},
        {{320.0f, 223.0f, 37.0f, 35.0f}, 2.0f, "8"},
        {{365.0f, 210.0f, 45.0f, 35.0f}, 3.0f, "4"},
        {{420.0f, 225.0f, 35.0f, 35.0f}, 4.0f, "2"},
    }};
};

struct Vco1Layout : OscillatorLayout
{
    static constexpr SliderPlace widthKnob = trimmerAt ({465.0f, 230.0f, 76.0f, 100.0f}, 100.0f);
    static constexpr SliderPlace fmSwitch{{501.0f, 454.0f, 110.0f, 90.0f}};
    static constexpr SliderPlace fmAmountKnob = trimmerAt ({611.0f, 454.0f, 76.0f, 100.0f}, 100.0f);
};

struct Vco2Layout : OscillatorLayout
{
    static constexpr SliderPlace widthKnob = Vco1Layout::widthKnob;
    static constexpr CanvasRect trigButton{605.0f, 377.0f, 54.0f, 54.0f};
    static constexpr CanvasRect syncButton{605.0f, 433.0f, 54.0f, 54.0f};
    static constexpr CanvasRect keyOffButton{605.0f, 489.0f, 54.0f, 54.0f};
};

struct Vco3Layout : OscillatorLayout
{
    static constexpr CanvasRect trigButton{605.0f, 441.0f, 54.0f, 54.0f};

    // The shape knob has four steps, one per symbol.
    static constexpr std::array<Mark, 4> shapeMarks{{
        {waveMarks[0].rect, 0.0f, "sawtooth"},
        {waveMarks[1].rect, 1.0f, "rectangle"},
        {waveMarks[2].rect, 2.0f, "triangle"},
        {waveMarks[3].rect, 3.0f, "sine"},
    }};

    // The third oscillator's overlay adds a mark 64 below the others; its
    // five-step knob then cannot reach the mark 2, whose area does nothing.
    static constexpr std::array<Mark, 6> rangeMarks{{
        {{285.0f, 350.0f, 40.0f, 45.0f}, 0.0f, "64"},
        {{275.0f, 300.0f, 40.0f, 45.0f}, 1.0f, "32"},
        {{285.0f, 250.0f, 40.0f, 45.0f}, 2.0f, "16"},
        {{320.0f, 223.0f, 37.0f, 35.0f}, 3.0f, "8"},
        {{365.0f, 210.0f, 45.0f, 35.0f}, 4.0f, "4"},
        {{420.0f, 225.0f, 50.0f, 35.0f}, 0.0f, "2", false},
    }};
};
} // namespace PanelLayout
