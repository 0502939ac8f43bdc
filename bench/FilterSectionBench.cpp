#include "dsp/filters/FilterSection.h"

#include <benchmark/benchmark.h>
#include <vector>

// The voices' filter: the state-variable model through the full section
// (smoothers, DC blocker, gain), one 44-sample chunk per iteration.
namespace
{
constexpr int chunk = 44;

FilterSection& prepared (FilterSection& section, double rate, int mode)
{
    section.prepare ({rate, chunk, 1});
    section.setFilterModel (R_527C::stateVariableModel);
    section.setFilterMode (mode);
    section.setCutoff (2000.0f);
    section.setResonance (0.7f);
    section.reset();
    return section;
}

std::vector<double> noiseChunk()
{
    std::vector<double> input (chunk);
    unsigned seed = 1;
    for (auto& x : input)
    {
        seed = seed * 1664525u + 1013904223u; // LCG: cheap, fixed test signal
        x = static_cast<double> (seed >> 8) / 16777216.0 - 0.5;
    }
    return input;
}
} // namespace

// Settled cutoff and resonance: the coefficients stay cached.
static void BM_FilterSectionSettled (benchmark::State& state)
{
    FilterSection section;
    prepared (section, static_cast<double> (state.range (0)), static_cast<int> (state.range (1)));
    const auto input = noiseChunk();
    for (int i = 0; i < 44100; ++i) // let the smoothers land
    {
        double x = input[static_cast<size_t> (i % chunk)];
        section.processSample (x);
    }
    std::vector<double> buffer (chunk);
    for (auto _ : state)
    {
        buffer = input;
        for (auto& x : buffer)
            section.processSample (x);
        benchmark::DoNotOptimize (buffer.data());
    }
    state.SetItemsProcessed (state.iterations() * chunk);
}
BENCHMARK (BM_FilterSectionSettled)->Args ({44100, 0})->Args ({176400, 0})->Args ({44100, 3});

// A new cutoff target every chunk, as under an envelope: the smoothed cutoff
// moves every sample and the coefficients are recomputed every sample.
static void BM_FilterSectionModulated (benchmark::State& state)
{
    FilterSection section;
    prepared (section, static_cast<double> (state.range (0)), R_527C::lowPassMode);
    const auto input = noiseChunk();
    std::vector<double> buffer (chunk);
    float cutoff = 200.0f;
    for (auto _ : state)
    {
        cutoff = cutoff > 15000.0f ? 200.0f : cutoff * 1.01f;
        section.setCutoff (cutoff);
        buffer = input;
        for (auto& x : buffer)
            section.processSample (x);
        benchmark::DoNotOptimize (buffer.data());
    }
    state.SetItemsProcessed (state.iterations() * chunk);
}
BENCHMARK (BM_FilterSectionModulated)->Arg (44100)->Arg (176400);
