#include "dsp/core/DSPHost.h"
#include "dsp/stk/DelayL.h"

#include <benchmark/benchmark.h>

// A smoothed delay line is the reverb's inner loop.
static void BM_DelayLSmoothedTick (benchmark::State& state)
{
    DSPHost host;
    stk::DelayL line (&host, 0.0, 4095);
    line.prepare ({44100.0, 44, 1});
    line.setSmoothing (true);
    line.setTargetDelay (1000.0);
    double x = 0.0;
    for (auto _ : state)
    {
        x = line.tick (x + 1.0e-3);
        benchmark::DoNotOptimize (x);
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_DelayLSmoothedTick);

// The same line once its glide has landed: most reverb lines, most of the time.
static void BM_DelayLLandedTick (benchmark::State& state)
{
    DSPHost host;
    stk::DelayL line (&host, 0.0, 4095);
    line.prepare ({44100.0, 44, 1});
    line.setSmoothing (true);
    line.setTargetDelay (1000.3);
    double x = 0.0;
    while (line.getDelay() != line.getTargetDelay())
        x = line.tick (x + 1.0e-3);
    for (auto _ : state)
    {
        x = line.tick (x + 1.0e-3);
        benchmark::DoNotOptimize (x);
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_DelayLLandedTick);
