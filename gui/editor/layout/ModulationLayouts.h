#pragma once

#include "gui/editor/layout/CanvasLayout.h"

#include <array>

// The envelope, noise and LFO panels, in canvas units.
namespace PanelLayout
{
// The three envelope panels share one area; four faders side by side.
struct EnvelopeLayout
{
    static constexpr CanvasRect panel{1366.0f, 104.0f, 618.0f, 455.0f};

    static constexpr SliderPlace attackFader{{1396.0f, 175.0f, 141.0f, 398.0f}};
    static constexpr SliderPlace decayFader{{1537.0f, 175.0f, 141.0f, 398.0f}};
    static constexpr SliderPlace sustainFader{{1678.0f, 175.0f, 141.0f, 398.0f}};
    static constexpr SliderPlace releaseFader{{1819.0f, 175.0f, 141.0f, 398.0f}};
};

struct NoiseLayout
{
    static constexpr CanvasRect panel{82.0f, 583.0f, 618.0f, 455.0f};

    static constexpr SliderPlace lowPassKnob{{116.0f, 681.0f, 125.0f, 170.0f}};
    static constexpr SliderPlace highPassKnob{{116.0f, 863.0f, 125.0f, 170.0f}};
    static constexpr SliderPlace typeKnob{{316.0f, 768.0f, 147.0f, 147.0f}};
    static constexpr SliderPlace panKnob{{538.0f, 681.0f, 125.0f, 170.0f}};
    static constexpr SliderPlace levelKnob{{536.0f, 863.0f, 125.0f, 170.0f}};
    static constexpr SliderPlace lowPassResKnob = trimmerAt ({261.0f, 680.0f, 76.0f, 80.0f}, 80.0f);
    static constexpr SliderPlace highPassResKnob = trimmerAt ({261.0f, 944.0f, 76.0f, 80.0f}, 80.0f);

    // The type names printed around the type knob.
    static constexpr std::array<Mark, 4> typeMarks{{
        {{265.0f, 850.0f, 50.0f, 40.0f}, 0.0f, "WHT"},
        {{300.0f, 747.0f, 50.0f, 37.0f}, 1.0f, "PINK"},
        {{420.0f, 745.0f, 70.0f, 40.0f}, 2.0f, "ETHER"},
        {{460.0f, 850.0f, 60.0f, 40.0f}, 3.0f, "FRAY"},
    }};
};

// The two LFO panels share one area.
struct LfoLayout
{
    static constexpr CanvasRect panel{725.0f, 583.0f, 618.0f, 455.0f};

    static constexpr SliderPlace rateKnob{{765.0f, 681.0f, 125.0f, 170.0f}};
    static constexpr SliderPlace shapeKnob{{961.0f, 768.0f, 147.0f, 147.0f}};
    static constexpr SliderPlace delayKnob{{1181.0f, 681.0f, 125.0f, 170.0f}};
    static constexpr SliderPlace depthKnob{{1181.0f, 863.0f, 125.0f, 170.0f}};
    static constexpr CanvasRect trigButton{764.0f, 905.0f, 54.0f, 54.0f};
    static constexpr CanvasRect syncButton{764.0f, 961.0f, 54.0f, 54.0f};
    // The second LFO only.
    static constexpr CanvasRect monoButton{988.0f, 965.0f, 96.0f, 48.0f};

    // The shape symbols around the shape knob, by value.
    static constexpr std::array<Mark, 4> shapeMarks{{
        {{915.0f, 850.0f, 50.0f, 40.0f}, 0.0f, "triangle"},
        {{945.0f, 750.0f, 50.0f, 40.0f}, 1.0f, "sine"},
        {{1075.0f, 750.0f, 50.0f, 40.0f}, 2.0f, "square"},
        {{1110.0f, 850.0f, 50.0f, 40.0f}, 3.0f, "random"},
    }};
};
} // namespace PanelLayout
