#pragma once

#include "gui/editor/layout/ArpLayout.h"
#include "gui/editor/layout/CanvasLayout.h"
#include "gui/editor/layout/FilterLayouts.h"
#include "gui/editor/layout/ModulationLayouts.h"
#include "gui/editor/layout/OscillatorLayouts.h"

#include <array>

// The main panel, in canvas units (2066 x 1308). Every child of the main
// panel is placed from here, and the artwork generator prints the frames,
// titles and marks of the background from the same numbers.
namespace PanelLayout
{
struct MainPanelLayout
{
    // Module panel slots. The instances of one module share a slot; the
    // selectors show one of them at a time.
    static constexpr CanvasRect oscillatorSlot = OscillatorLayout::panel; // 82, 104, 618, 455
    static constexpr CanvasRect filterSlot = FilterLayout::panel;         // 725, 104, 618, 455
    static constexpr CanvasRect envelopeSlot = EnvelopeLayout::panel;     // 1366, 104, 618, 455
    static constexpr CanvasRect noiseSlot = NoiseLayout::panel;           // 82, 583, 618, 455
    static constexpr CanvasRect lfoSlot = LfoLayout::panel;               // 725, 583, 618, 455
    static constexpr CanvasRect arpeggiatorSlot = ArpLayout::panel;       // 84, 1063, 776, 196
    static constexpr CanvasRect arpeggiatorDisplay = ArpLayout::display;  // 474, 1198, 360, 34

    // The preset browser, which draws its own closed bar and open window
    // inside this rectangle.
    static constexpr CanvasRect presetBrowser{516.0f, 28.0f, 1033.0f, 654.0f};

    // The live displays in the panels' top rows. The two filter responses
    // share a place (one is shown at a time) but sit 6 units apart.
    static constexpr CanvasRect oscillatorScope{499.0f, 118.0f, 187.0f, 49.0f};
    static constexpr CanvasRect filter1Response{1145.0f, 118.0f, 187.0f, 49.0f};
    static constexpr CanvasRect filter2Response{1145.0f, 112.0f, 187.0f, 49.0f};
    static constexpr CanvasRect envelopeScope{1785.0f, 120.0f, 187.0f, 49.0f};
    static constexpr CanvasRect noiseScope{499.0f, 598.0f, 187.0f, 49.0f};
    static constexpr CanvasRect lfoScope{1145.0f, 598.0f, 187.0f, 49.0f};

    // Panel selectors (segment keys: three for the oscillators and
    // envelopes, two for the filters and LFOs).
    static constexpr SliderPlace oscillatorSelector{{211.0f, 115.0f, 252.0f, 57.0f}};
    static constexpr SliderPlace filterSelector{{853.0f, 111.0f, 144.0f, 66.0f}};
    static constexpr SliderPlace envelopeSelector{{1480.0f, 111.0f, 216.0f, 66.0f}};
    static constexpr SliderPlace lfoSelector{{853.0f, 590.0f, 144.0f, 66.0f}};

    // Lamps over the oscillator selector's keys: lamp n lights while
    // oscillator n feeds a filter.
    static constexpr std::array<CanvasRect, 3> oscillatorLamps{{
        {283.0f, 116.0f, 19.0f, 55.0f},
        {367.0f, 116.0f, 19.0f, 55.0f},
        {451.0f, 116.0f, 19.0f, 55.0f},
    }};

    // The modulation matrix panel, collapsed and expanded, and its toggle.
    static constexpr CanvasRect matrixCollapsed{1365.0f, 585.0f, 502.0f, 590.0f};
    static constexpr CanvasRect matrixExpanded{1210.0f, 529.0f, 651.0f, 770.0f};
    static constexpr CanvasRect matrixToggle{1865.0f, 590.0f, 115.0f, 110.0f};

    // Global controls.
    static constexpr SliderPlace outputKnob{{915.0f, 1090.0f, 99.0f, 150.0f}};
    static constexpr SliderPlace playingModeSwitch{{1675.0f, 1041.0f, 110.0f, 90.0f}};
    static constexpr SliderPlace pitchBendRangeKnob{{1685.0f, 1161.0f, 99.0f, 150.0f}};
    static constexpr SliderPlace glideSwitch{{1858.0f, 1041.0f, 110.0f, 90.0f}};
    static constexpr SliderPlace glideCurveSwitch{{1858.0f, 920.0f, 110.0f, 90.0f}};
    static constexpr SliderPlace glideTimeKnob{{1869.0f, 1161.0f, 99.0f, 150.0f}};
    static constexpr CanvasRect unisonButton{1532.0f, 1042.0f, 102.0f, 50.0f};
    static constexpr SliderPlace masterTuneKnob{{1534.0f, 1161.0f, 99.0f, 150.0f}};
    static constexpr CanvasRect plateLamp{1349.0f, 1122.0f, 112.0f, 28.0f};
    static constexpr SliderPlace plateKnob{{1341.0f, 1161.0f, 99.0f, 150.0f}};
    static constexpr CanvasRect oversamplingButton{1214.0f, 1217.0f, 58.0f, 56.0f};

    // The top bar.
    static constexpr CanvasRect abSwitch{599.0f, 28.0f, 78.0f, 52.0f};
    static constexpr CanvasRect abCopyButton{1392.0f, 27.0f, 72.0f, 52.0f};
    static constexpr CanvasRect panicButton{75.0f, 13.0f, 45.0f, 45.0f};
};
} // namespace PanelLayout
