#pragma once

#include "dsp/oscillators/OscillatorSection.h"

// The phase and jitter recurrence of up to maxLanes oscillator sections'
// steady runs (OscillatorSection::PhaseRun), stepped side by side, four lanes
// per vector. One section's run is a serial chain (the jitter smoother and the
// phase each wait for their last value); several chains at once overlap their
// latencies. Each lane repeats OscillatorSection::stepPhases' operations in
// the same order and precision (no multiply-add is fused in either build), so
// every phase, wrap mark and final state is bit for bit the scalar step's.
//
// Audio thread only; nothing allocates.
class OscillatorPhaseLanes
{
public:
    static constexpr int maxLanes = 16; // one oscillator of each of sixteen voices
    static constexpr int width = 4;     // lanes per vector

    // Which code steps the lanes: the one this processor runs best, or one
    // named (for the tests, which compare each with the scalar step).
    enum class Path
    {
        automatic,
        baseline, // SSE2
        avx2
    };

    // Runs wait until step(); they may differ in length. A run added while all
    // lanes are taken steps the waiting ones first. Not owned.
    void add (OscillatorSection::PhaseRun* run, Path path = Path::automatic) noexcept;
    // Steps every waiting run and frees the lanes.
    void step (Path path = Path::automatic) noexcept;
    int getWaiting() const noexcept { return used; }

private:
    OscillatorSection::PhaseRun* runs[maxLanes]{};
    int used = 0;
};

// The two builds of the step (the second compiled for AVX2): runs [0, count),
// count at most maxLanes.
namespace OscillatorPhaseLanesKernel
{
void stepBaseline (OscillatorSection::PhaseRun* const* runs, int count) noexcept;
void stepAvx2 (OscillatorSection::PhaseRun* const* runs, int count) noexcept;
} // namespace OscillatorPhaseLanesKernel
