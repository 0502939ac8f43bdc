// The AVX2 build of the lane step (compiled with -mavx2, without FMA; see
// dsp/CMakeLists.txt). Only called where the processor has AVX2.
#include "dsp/filters/SVFilterLanesKernel.h"

void SVFilterLanesKernel::runAvx2 (SVFilterLanes& lanes, int numLanes, int n) noexcept
{
#if defined(__AVX2__)
    runLanes (lanes, numLanes, n);
#else
    // A build without the flag (another architecture) never dispatches here.
    runBaseline (lanes, numLanes, n);
#endif
}
