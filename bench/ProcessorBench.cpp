#include "bench/ProcessorScenes.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// The whole plug-in path: processBlock at 44.1 kHz, host block 512. Reports
// the real-time factor (seconds of audio per second of processing).
namespace
{
using namespace ProcessorScenes;

void reportRate (benchmark::State& state, const PluginProcessor& p)
{
    const double outputSamples = static_cast<double> (state.iterations()) * hostBlock;
    state.counters["ns_per_output_sample"] =
        benchmark::Counter (outputSamples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (outputSamples / hostRate, benchmark::Counter::kIsRate);
    state.counters["factor"] = p.getProcessingFactor();
}

// Sixteen held voices of the default state at processing factor 1, 2 or 4.
void processorSixteenVoices (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const ProcessingFactor factor (static_cast<int> (state.range (0)));
    juce::AudioBuffer<double> buffer (2, hostBlock);
    auto p = sixteenVoices (buffer);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        p->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRate (state, *p);
}

// An idle instance at the default 2x: what each instance that plays nothing
// costs in a host's project.
void processorSilent (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const ProcessingFactor factor (2);
    juce::AudioBuffer<double> buffer (2, hostBlock);
    auto p = silent (buffer);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.clear();
        p->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportRate (state, *p);
}
} // namespace

BENCHMARK (processorSixteenVoices)->Arg (1)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);
BENCHMARK (processorSilent)->Unit (benchmark::kMicrosecond);
