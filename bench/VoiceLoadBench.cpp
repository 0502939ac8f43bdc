#include "dsp/filters/FilterSection.h"
#include "dsp/oscillators/OscillatorSection.h"

#include <array>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

// The per-sample DSP load of a full engine: 16 voices, each with three
// oscillator sections and two voice filters of two filter sections, at 2x
// oversampling of 44.1 kHz, one 44-sample chunk per unit per iteration (the
// engine's order). "x_realtime" is seconds of audio rendered per second.
namespace
{
constexpr int voices = 16;
constexpr int chunk = 44;
constexpr double rate = 88200.0;

struct VoiceLoad
{
    VoiceLoad()
    {
        for (int i = 0; i < voices * 3; ++i)
        {
            oscillators.push_back (std::make_unique<OscillatorSection>());
            oscillators.back()->prepare (static_cast<int> (rate));
            oscillators.back()->setVariant (i % 3 + 1);
        }
        for (int i = 0; i < voices * 4; ++i)
        {
            filters.push_back (std::make_unique<FilterSection>());
            auto& f = *filters.back();
            f.prepare ({rate, chunk, 1});
            f.setFilterModel (R_527C::stateVariableModel);
            f.setFilterMode (R_527C::lowPassMode);
            f.setCutoff (800.0f + 100.0f * static_cast<float> (i));
            f.setResonance (0.5f);
            f.reset();
        }
    }

    // One chunk: per voice its three oscillators mixed, then its four filters
    // in two parallel pairs in series.
    void renderChunk (float pitchScale)
    {
        for (int v = 0; v < voices; ++v)
        {
            mix.fill (0.0);
            for (int o = 0; o < 3; ++o)
            {
                auto& osc = *oscillators[static_cast<size_t> (v * 3 + o)];
                const float hz = (110.0f + 37.0f * static_cast<float> (v) + 0.5f * static_cast<float> (o)) * pitchScale;
                for (int i = 0; i < chunk; ++i)
                {
                    double saw, triangle, sine, square;
                    osc.processSample (hz, saw, triangle, sine, square);
                    mix[static_cast<size_t> (i)] += 0.3 * saw + 0.2 * square + 0.1 * sine;
                }
            }
            for (int pair = 0; pair < 2; ++pair)
            {
                auto& first = *filters[static_cast<size_t> (v * 4 + pair * 2)];
                auto& second = *filters[static_cast<size_t> (v * 4 + pair * 2 + 1)];
                for (int i = 0; i < chunk; ++i)
                {
                    double x = mix[static_cast<size_t> (i)];
                    first.processSample (x);
                    second.processSample (x);
                    out[static_cast<size_t> (i)] += x;
                }
            }
        }
    }

    std::vector<std::unique_ptr<OscillatorSection>> oscillators;
    std::vector<std::unique_ptr<FilterSection>> filters;
    std::array<double, chunk> mix{};
    std::array<double, chunk> out{};
};
} // namespace

static void BM_SixteenVoicesOscillatorsAndFilters2x (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    VoiceLoad load;
    float pitchScale = 1.0f;
    for (int i = 0; i < 200; ++i) // let the filter smoothers settle
        load.renderChunk (pitchScale);
    for (auto _ : state)
    {
        // A slow glide: the increment (and the filter input) change every chunk.
        pitchScale = pitchScale > 2.0f ? 1.0f : pitchScale * 1.001f;
        load.renderChunk (pitchScale);
        benchmark::DoNotOptimize (load.out.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter (static_cast<double> (state.iterations()) * chunk / rate, benchmark::Counter::kIsRate);
}
BENCHMARK (BM_SixteenVoicesOscillatorsAndFilters2x)->Unit (benchmark::kMicrosecond);
