// The AVX2 build of the modulated glide lanes (compiled with -mavx2, without
// FMA; see dsp/CMakeLists.txt). Only called where the processor has AVX2.
#include "dsp/stk/ModulatedGlideLanesKernel.h"

namespace stk::ModulatedGlideLanesKernel
{
#if defined(__AVX2__)
void stepAvx2 (ModulatedGlideLanes::Lanes& lanes, double depth, const double* table, size_t n) noexcept
{
    stepLanes (lanes, depth, table, n);
}
#else
// A build without the flag (another architecture) never dispatches here.
void stepAvx2 (ModulatedGlideLanes::Lanes& lanes, double depth, const double* table, size_t n) noexcept
{
    stepBaseline (lanes, depth, table, n);
}
#endif
} // namespace stk::ModulatedGlideLanesKernel
