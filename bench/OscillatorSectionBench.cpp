#include "dsp/OscillatorSection.h"

#include <benchmark/benchmark.h>

// One sample of all four waves at 1 kHz and 44.1 kHz: a voice runs three of
// these per sample, sixteen voices at up to four times the host rate.
static void BM_OscillatorSectionProcessSample1kHz (benchmark::State& state)
{
    OscillatorSection section;
    section.prepare (44100);
    double saw = 0.0, triangle = 0.0, sine = 0.0, square = 0.0;
    for (auto _ : state)
    {
        section.processSample (1000.0f, saw, triangle, sine, square);
        benchmark::DoNotOptimize (saw);
        benchmark::DoNotOptimize (triangle);
        benchmark::DoNotOptimize (sine);
        benchmark::DoNotOptimize (square);
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_OscillatorSectionProcessSample1kHz);
