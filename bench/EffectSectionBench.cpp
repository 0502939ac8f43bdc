#include "dsp/effects/EffectSection.h"

#include <benchmark/benchmark.h>
#include <cmath>

// The output effect on a stereo block with the plate on, as the processor runs
// it at 44.1 kHz (argument 1) or 44.1 kHz with 4x oversampling (argument 4).
static void BM_OutputEffectStereoPlateOn (benchmark::State& state)
{
    const auto factor = static_cast<int> (state.range (0));
    const double rate = 44100.0 * factor;
    const int blockSize = 512 * factor;

    juce::ScopedNoDenormals noDenormals;
    EffectSection effect;
    effect.prepare ({rate, static_cast<juce::uint32> (blockSize), 2});
    effect.setPlateAmount (100.0f);

    juce::AudioBuffer<double> block (2, blockSize);
    double phase = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const double x = 0.3 * std::sin (phase);
            phase += 0.02;
            block.setSample (0, i, x);
            block.setSample (1, i, -x);
        }
        effect.process (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    // Seconds per sample frame; printed with an SI prefix (for example "95n").
    state.counters["per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_OutputEffectStereoPlateOn)->Arg (1)->Arg (4)->Unit (benchmark::kMicrosecond);
