#pragma once

#include "gui/editor/layout/CanvasLayout.h"

#include <array>

// The arpeggiator panel and its step display, in canvas units.
namespace PanelLayout
{
struct ArpLayout
{
    static constexpr CanvasRect panel{84.0f, 1063.0f, 776.0f, 196.0f};

    static constexpr CanvasRect onButton{215.0f, 1075.0f, 57.0f, 57.0f};
    static constexpr CanvasRect keyHoldButton{434.0f, 1132.0f, 40.0f, 100.0f};
    static constexpr CanvasRect syncButton{254.0f, 1185.0f, 54.0f, 54.0f};
    static constexpr SliderPlace rateKnob{{321.0f, 1090.0f, 99.0f, 150.0f}};
    // A row of five lamps right above the step keys, spanning all of them.
    static constexpr SliderPlace lastStepSelector{{474.0f, 1098.0f, 360.0f, 34.0f}};
    static constexpr SliderPlace modeSwitch{{122.0f, 1187.0f, 110.0f, 90.0f}};

    // The mode names above the mode switch, by the mode's value (0 up,
    // 1 up and down, 2 down); neighbours overlap by a unit or two, the later
    // one on top.
    static constexpr std::array<Mark, 3> modeZones{{
        {{113.0f, 1158.0f, 35.0f, 32.0f}, 0.0f, "UP"},
        {{147.0f, 1158.0f, 65.0f, 32.0f}, 1.0f, "UP/DN"},
        {{210.0f, 1158.0f, 35.0f, 32.0f}, 2.0f, "DOWN"},
    }};

    // One key per step, 72 units apart.
    static constexpr int numSteps = 5;
    static constexpr float stepWidth = 72.0f;
    static constexpr std::array<SliderPlace, numSteps> stepSwitches{{
        {{474.0f, 1132.0f, stepWidth, 66.0f}},
        {{546.0f, 1132.0f, stepWidth, 66.0f}},
        {{618.0f, 1132.0f, stepWidth, 66.0f}},
        {{690.0f, 1132.0f, stepWidth, 66.0f}},
        {{762.0f, 1132.0f, stepWidth, 66.0f}},
    }};

    // The step display, a sibling of the panel in the main panel: one lamp
    // of 72 x 34 units right under each step key.
    static constexpr CanvasRect display{474.0f, 1198.0f, 360.0f, 34.0f};
};
} // namespace PanelLayout
