#include "dsp/modules/NoiseSection.h"

#include <benchmark/benchmark.h>

// The noise section per 44-sample chunk at 88.2 kHz (2x oversampling), white
// noise, with one voice running (voice 0 through silence) or all sixteen;
// the second argument 1 forces the side-by-side lanes for every count.
namespace
{
constexpr int chunk = 44;

void noiseSection (benchmark::State& state)
{
    const int running = static_cast<int> (state.range (0));
    NoiseSection noise;
    noise.prepare (88200.0, chunk);
    noise.setLevelScale (1.5f);
    if (state.range (1) != 0)
        noise.setPath (NoiseBiquadLanes::Path::avx2);
    for (int v = 0; v < NoiseSection::numVoices; ++v)
    {
        noise.getOutput (NoiseSection::noiseOutput, v);
        noise.setVoiceActive (v, v < running);
    }
    for (auto _ : state)
    {
        noise.process();
        benchmark::DoNotOptimize (noise.outputPort (0)->data[chunk - 1]);
    }
    state.SetItemsProcessed (state.iterations() * chunk);
}
BENCHMARK (noiseSection)->Args ({1, 0})->Args ({1, 1})->Args ({16, 0});
} // namespace
