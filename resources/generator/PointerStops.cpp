/*
 * Turns the panels' layout tables into pointer angles by measuring from a knob's centre to its
 * marks, and maps continuous values linearly.
 */
#include "PointerStops.h"

#include "PanelPrint.h"
#include "gui/editor/layout/FilterLayouts.h"
#include "gui/editor/layout/ModulationLayouts.h"
#include "gui/editor/layout/OscillatorLayouts.h"

namespace Artwork::PointerStops
{
namespace
{
    using namespace PanelLayout;

    // Marks that set no value are skipped, so an index here can differ from the mark's index in
    // the table.
    template <size_t N> std::vector<float> anglesOf (SliderPlace knob, const std::array<Mark, N>& marks)
    {
        const auto centre = Print::pointerKnob (knob).centre;
        std::vector<float> angles;
        for (const auto& mark : marks)
            if (mark.setsValue)
                angles.push_back (Print::angleTowards (centre, Print::toRect (mark.rect).getCentre()));
        return angles;
    }
} // namespace

// With maximum 10, value 0 gives -150, 5 gives 0 and 10 gives 150; nothing is clamped, and maximum
// must not be zero.
float travelAngle (float value, float maximum)
{
    // Continuous knobs turn over 300 degrees, centred on straight up.
    return -150.0f + 300.0f * value / maximum;
}

std::vector<float> fourPositions()
{
    const auto filter = anglesOf (FilterLayout::typeKnob, FilterLayout::typeMarks);
    const auto noise = anglesOf (NoiseLayout::typeKnob, NoiseLayout::typeMarks);
    const auto lfo = anglesOf (LfoLayout::shapeKnob, LfoLayout::shapeMarks);
    std::vector<float> mean;
    // The filter's count bounds the loop, so the other two tables need at least as many
    // value-setting marks, in matching order.
    for (size_t i = 0; i < filter.size(); ++i)
        mean.push_back ((filter[i] + noise[i] + lfo[i]) / 3.0f);
    return mean;
}

std::vector<float> fiveMarkRange()
{
    return anglesOf (OscillatorLayout::rangeKnob, OscillatorLayout::rangeMarks);
}

std::vector<float> sixMarkRange()
{
    // These marks are measured from OscillatorLayout's knob, so both tables must share its
    // coordinates.
    return anglesOf (OscillatorLayout::rangeKnob, Vco3Layout::rangeMarks);
}
} // namespace Artwork::PointerStops
