#include "dsp/oscillators/OscillatorSection.h"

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

// A new frequency every 44-sample chunk (a glide or vibrato), at 44.1 and
// 176.4 kHz: the sub-table search runs once per chunk.
static void BM_OscillatorSectionGlidingChunk (benchmark::State& state)
{
    OscillatorSection section;
    section.prepare (static_cast<int> (state.range (0)));
    double saw = 0.0, triangle = 0.0, sine = 0.0, square = 0.0;
    float hz = 100.0f;
    for (auto _ : state)
    {
        hz = hz > 8000.0f ? 100.0f : hz * 1.01f;
        for (int i = 0; i < 44; ++i)
        {
            section.processSample (hz, saw, triangle, sine, square);
            benchmark::DoNotOptimize (saw);
            benchmark::DoNotOptimize (triangle);
            benchmark::DoNotOptimize (sine);
            benchmark::DoNotOptimize (square);
        }
    }
    state.SetItemsProcessed (state.iterations() * 44);
}
BENCHMARK (BM_OscillatorSectionGlidingChunk)->Arg (44100)->Arg (176400);

// A held pitch through the chunk path, 44 samples a call, at 88.2 kHz: the
// sawtooth alone (the usual patch) or all four waves.
static void BM_OscillatorSectionHeldChunk (benchmark::State& state)
{
    OscillatorSection section;
    section.prepare (88200);
    const uint32_t waves = state.range (0) != 0 ? OscillatorSection::allWaves : OscillatorSection::sawtoothWave;
    double saw[44], triangle[44], sine[44], square[44];
    bool wrapped[44];
    for (auto _ : state)
    {
        section.processChunk (220.0f, waves, 44, saw, triangle, sine, square, wrapped);
        benchmark::DoNotOptimize (saw);
        benchmark::DoNotOptimize (triangle);
        benchmark::DoNotOptimize (sine);
        benchmark::DoNotOptimize (square);
    }
    state.SetItemsProcessed (state.iterations() * 44);
}
BENCHMARK (BM_OscillatorSectionHeldChunk)->Arg (0)->Arg (1);
