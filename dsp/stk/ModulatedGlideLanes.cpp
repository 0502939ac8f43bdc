/*
 * Chooses at run time between the two builds of the lane steps and holds the baseline one.
 */
#include "dsp/stk/ModulatedGlideLanes.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/core/ParameterSmoother.h"
#include "dsp/stk/ModulatedGlideLanesKernel.h"
#include "dsp/stk/SineWave.h"

namespace stk
{
// The kernels wrap and settle by their own copies of these constants; a mismatch would part them
// from the scalar steps.
static_assert (ModulatedGlideLanes::tableSize == SineWave::tableSize);
static_assert (ModulatedGlideLanes::settleDistance == static_cast<double> (ParameterSmoother::epsilon));

void ModulatedGlideLanes::step (Lanes& lanes, double depth, const double* table, size_t n, Path path) noexcept
{
    // Automatic and avx2 choose alike: without AVX2, even a named avx2 runs the baseline.
    if (path != Path::baseline && CpuFeatures::hasAvx2())
        ModulatedGlideLanesKernel::stepAvx2 (lanes, depth, table, n);
    else
        ModulatedGlideLanesKernel::stepBaseline (lanes, depth, table, n);
}

namespace ModulatedGlideLanesKernel
{
    void stepBaseline (ModulatedGlideLanes::Lanes& lanes, double depth, const double* table, size_t n) noexcept
    {
        // Internal linkage gives this unit its own stepLanes, built with its own flags.
        stepLanes (lanes, depth, table, n);
    }
} // namespace ModulatedGlideLanesKernel
} // namespace stk
