// The AVX2 build of the phase lanes (compiled with -mavx2, without FMA; see
// dsp/CMakeLists.txt). Only called where the processor has AVX2.
#include "dsp/oscillators/OscillatorPhaseLanesKernel.h"

namespace OscillatorPhaseLanesKernel
{
#if defined(__AVX2__)
void stepAvx2 (OscillatorSection::PhaseRun* const* runs, int count) noexcept
{
    stepLanes (runs, count);
}
#else
// A build without the flag (another architecture) never dispatches here.
void stepAvx2 (OscillatorSection::PhaseRun* const* runs, int count) noexcept
{
    stepBaseline (runs, count);
}
#endif
} // namespace OscillatorPhaseLanesKernel
