#include "engine/Synth.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

// Sixteen held voices of the built-in patch, rendered at 44.1 kHz times the
// oversampling factor. Reports ns per output sample (at the host rate) and
// the real-time factor.
namespace
{
void renderHeldVoices (benchmark::State& state, bool setWaves)
{
    const int factor = static_cast<int> (state.range (0));
    constexpr double hostRate = 44100.0;
    constexpr int hostBlock = 512;
    const int block = hostBlock * factor;

    auto synth = std::make_unique<Synth>();
    synth->prepare (44100.0);
    synth->setSampleRate (hostRate * factor);
    synth->setPlayingMode (3, 1, 1.0);
    for (int o = 0; o < 3; ++o)
        synth->setOscillatorGain (o, -6.0);
    // Without a wave setting every shape weight is 0 and the oscillators are
    // silent; the sounding variant blends two shapes in each of them.
    if (setWaves)
        for (int o = 0; o < 3; ++o)
            synth->setOscillatorWave (o, 0.1 + 0.4 * o);
    synth->setFilter (0, 0, 4000.0, 0.3, 0.0, 0.0, 0.0);
    synth->setFilter (1, 0, 4000.0, 0.3, 0.0, 0.0, 0.0);
    for (int n = 0; n < 16; ++n)
    {
        const uint8_t noteOn[3] = {0x90, static_cast<uint8_t> (40 + 3 * n), 100};
        synth->handleMidiMessage (noteOn, 0);
    }
    std::vector<double> left (static_cast<size_t> (block)), right (static_cast<size_t> (block));
    for (int i = 0; i < 20; ++i) // let every voice start
        synth->renderBlock (left.data(), right.data(), true, block);

    for (auto _ : state)
    {
        synth->renderBlock (left.data(), right.data(), true, block);
        benchmark::DoNotOptimize (left.data());
    }

    const double outputSamples = static_cast<double> (state.iterations()) * hostBlock;
    state.counters["ns_per_output_sample"] =
        benchmark::Counter (outputSamples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (outputSamples / hostRate, benchmark::Counter::kIsRate);
    synth->freeBuffers();
}

void sixteenHeldVoices (benchmark::State& state)
{
    renderHeldVoices (state, false);
}

void sixteenSoundingVoices (benchmark::State& state)
{
    renderHeldVoices (state, true);
}
} // namespace

BENCHMARK (sixteenHeldVoices)->Arg (1)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (sixteenSoundingVoices)->Arg (1)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);
