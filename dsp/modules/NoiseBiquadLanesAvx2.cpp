// The AVX2 build of the noise lanes (compiled with -mavx2, without FMA; see
// dsp/CMakeLists.txt). Only called where the processor has AVX2.
#include "dsp/modules/NoiseBiquadLanesKernel.h"

void NoiseBiquadLanesKernel::shelfAvx2 (NoiseBiquadLanes& lanes, int numLanes, int n, double dcA,
                                        double dcOneMinusA) noexcept
{
#if defined(__AVX2__)
    shelfLanes (lanes, numLanes, n, dcA, dcOneMinusA);
#else
    shelfBaseline (lanes, numLanes, n, dcA, dcOneMinusA);
#endif
}

void NoiseBiquadLanesKernel::outputAvx2 (NoiseBiquadLanes& lanes, int numLanes, int n) noexcept
{
#if defined(__AVX2__)
    outputLanes (lanes, numLanes, n);
#else
    outputBaseline (lanes, numLanes, n);
#endif
}
