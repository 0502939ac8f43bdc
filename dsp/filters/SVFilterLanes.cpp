/*
 * Pads the taken lanes to whole vectors, then steps them all through one chunk with the AVX2 or
 * the baseline build.
 */
#include "dsp/filters/SVFilterLanes.h"

#include "dsp/core/CpuFeatures.h"
#include "dsp/filters/SVFilterLanesKernel.h"

#include <algorithm>

void SVFilterLanes::run (int n, Path path) noexcept
{
    n = std::clamp (n, 0, maxSamples);
    if (used == 0 || n == 0)
        return;

    // The spare lanes of the last vector run silence through a stopped filter.
    const int numLanes = (used + width - 1) / width * width;
    // With 5 lanes taken, numLanes is 8 and lanes 5 to 7 are filled.
    for (int lane = used; lane < numLanes; ++lane)
    {
        for (int i = 0; i < n; ++i)
            signal[i][lane] = a1[i][lane] = a2[i][lane] = a3[i][lane] = k[i][lane] = 0.0;
        ic1[lane] = ic2[lane] = x[lane] = b[lane] = l[lane] = dcState[lane] = dcCoefficient[lane] = 0.0;
        inputGain[lane] = 0.0;
        mode[lane] = 0;
        // A larger value would push the whole group, real lanes included, onto the per-sample
        // coefficient path.
        steadyFrom[lane] = 1;
    }

    const bool avx2 = path == Path::avx2 || (path == Path::automatic && CpuFeatures::hasAvx2());
    // Tested again because a caller may name avx2 on a processor without it; that request runs the
    // baseline.
    if (avx2 && CpuFeatures::hasAvx2())
        SVFilterLanesKernel::runAvx2 (*this, numLanes, n);
    else
        SVFilterLanesKernel::runBaseline (*this, numLanes, n);
}

void SVFilterLanesKernel::runBaseline (SVFilterLanes& lanes, int numLanes, int n) noexcept
{
    runLanes (lanes, numLanes, n);
}
