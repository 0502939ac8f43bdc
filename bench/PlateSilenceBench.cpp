#include "dsp/effects/EffectSection.h"
#include "dsp/stk/ModulatedGlideLanes.h"
#include "dsp/stk/SineWave.h"

#include <benchmark/benchmark.h>

// The output effect moving its fallen-silent plate on through a silent block
// at 2x (1024 samples): what every idle instance pays for the plate.
static void BM_OutputEffectPassesSilence (benchmark::State& state)
{
    constexpr double rate = 88200.0;
    constexpr int blockSize = 1024;

    juce::ScopedNoDenormals noDenormals;
    EffectSection effect;
    effect.prepare ({rate, static_cast<juce::uint32> (blockSize), 2});
    juce::AudioBuffer<double> block (2, blockSize);
    // Silence until the plate has been found silent (it looks a few times a second).
    for (int i = 0; i < 200 && !effect.passSilence (2, blockSize); ++i)
    {
        block.clear();
        effect.process (block);
    }
    if (!effect.passSilence (2, blockSize))
    {
        state.SkipWithError ("the plate never fell silent");
        return;
    }

    for (auto _ : state)
    {
        const bool passed = effect.passSilence (2, blockSize);
        benchmark::DoNotOptimize (passed);
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_OutputEffectPassesSilence)->Unit (benchmark::kMicrosecond);

// The plate's four modulator and glide chains alone, over the 1023 steps of
// a 1024-sample block before its last tick: baseline (0) and AVX2 (1).
static void BM_ModulatedGlideLanes (benchmark::State& state)
{
    using stk::ModulatedGlideLanes;
    const auto path = state.range (0) == 0 ? ModulatedGlideLanes::Path::baseline : ModulatedGlideLanes::Path::avx2;
    ModulatedGlideLanes::Lanes lanes{{0.0, 500.0, 1000.0, 1500.0},
                                     {0.0488, 0.0457, 0.0216, 0.0302},
                                     {600.0, 1600.0, 800.0, 2400.0},
                                     {600.0, 1600.0, 800.0, 2400.0},
                                     {0.002, 0.002, 0.002, 0.002}};
    const double* table = stk::SineWave::getTableValues();
    for (auto _ : state)
    {
        ModulatedGlideLanes::step (lanes, 7.1, table, 1023, path);
        benchmark::DoNotOptimize (lanes);
    }
    state.SetItemsProcessed (state.iterations() * 1023);
}
BENCHMARK (BM_ModulatedGlideLanes)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
