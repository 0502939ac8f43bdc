/*
 * Collects runs and steps them together, through the scalar step when only one waits. Results are
 * written back into the runs, so each must stay valid until it has been stepped.
 */
#include "dsp/oscillators/OscillatorPhaseLanes.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/oscillators/OscillatorPhaseLanesKernel.h"

void OscillatorPhaseLanes::add (OscillatorSection::PhaseRun* run, Path path) noexcept
{
    if (run == nullptr)
        return;
    // A seventeenth run steps the first sixteen, then takes slot 0.
    if (used == maxLanes)
        step (path);
    runs[used++] = run;
}

void OscillatorPhaseLanes::step (Path path) noexcept
{
    // A lone run gains nothing from the lanes.
    if (used == 1)
        OscillatorSection::stepPhases (*runs[0]);
    else if (used > 1)
    {
        if (path != Path::baseline && CpuFeatures::hasAvx2())
            OscillatorPhaseLanesKernel::stepAvx2 (runs, used);
        else
            OscillatorPhaseLanesKernel::stepBaseline (runs, used);
    }
    // Forgets the pointers, so no run is stepped twice.
    used = 0;
}

namespace OscillatorPhaseLanesKernel
{
void stepBaseline (OscillatorSection::PhaseRun* const* runs, int count) noexcept
{
    stepLanes (runs, count);
}
} // namespace OscillatorPhaseLanesKernel
