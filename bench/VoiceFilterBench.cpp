#include "engine/voice/VoiceFilter.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cmath>

// One voice filter as a voice plays it: three oscillator level stages summed
// into the audio input, envelope and key tracking on the cutoff
// (block-constant). 32 of these run per instance, at up to four times the
// host rate. Arguments: rate multiple, and whether the cutoff is modulated at
// audio rate (the unit's cutoff updated every sample).
static void BM_VoiceFilterChunk (benchmark::State& state)
{
    const double rate = 44100.0 * static_cast<double> (state.range (0));
    const bool audioRateCutoff = state.range (1) != 0;

    std::array<std::array<float, 45>, 3> oscillators{};
    std::array<float, 45> envelope{}, key{}, lfo{};
    for (size_t v = 0; v < oscillators.size(); ++v)
        for (size_t i = 0; i < oscillators[v].size(); ++i)
            oscillators[v][i] = static_cast<float> (0.3 * std::sin (0.05 * static_cast<double> ((v + 1) * i)));
    envelope.fill (0.4f);
    key.fill (0.1f);
    for (size_t i = 0; i < lfo.size(); ++i)
        lfo[i] = static_cast<float> (std::sin (0.01 * static_cast<double> (i)));

    std::array<OutputPort, 3> oscillatorPorts;
    OutputPort envelopePort, keyPort, lfoPort;
    for (size_t v = 0; v < oscillators.size(); ++v)
        oscillatorPorts[v].publish (oscillators[v].data(), OutputPort::perSample, OutputPort::noPolarity);
    envelopePort.publish (envelope.data(), OutputPort::blockConstant, OutputPort::unipolar);
    keyPort.publish (key.data(), OutputPort::blockConstant, OutputPort::bipolar);
    lfoPort.publish (lfo.data(), OutputPort::perSample, OutputPort::bipolar);

    VoiceFilter filter;
    filter.init (rate, 44);
    filter.getOutput();
    filter.setParameters (800.0f, 0.3f, VoiceFilter::lowpass, 1.0f);
    for (int v = 0; v < 3; ++v)
    {
        filter.connect (VoiceFilter::audioInput, &oscillatorPorts[static_cast<size_t> (v)], 19 + v, 0);
        filter.setConnectionAmount (1.0f, VoiceFilter::audioInput, 19 + v);
    }
    filter.connect (VoiceFilter::cutoffInput, &envelopePort, 28, 1);
    filter.setConnectionAmount (96.0f * 0.3f, VoiceFilter::cutoffInput, 28);
    filter.connect (VoiceFilter::cutoffInput, &keyPort, 27, 2);
    filter.setConnectionAmount (24.0f, VoiceFilter::cutoffInput, 27);
    if (audioRateCutoff)
    {
        filter.connect (VoiceFilter::cutoffInput, &lfoPort, 25 + 1183, 2);
        filter.setConnectionAmount (12.0f, VoiceFilter::cutoffInput, 25 + 1183);
    }
    filter.beginChunk (true);

    for (auto _ : state)
    {
        filter.beginChunk (true);
        filter.render();
        benchmark::ClobberMemory();
    }
    // Samples per second, and its inverse in ns (the counter prints it with an "s").
    state.SetItemsProcessed (state.iterations() * 44);
    state.counters["ns_per_sample"] =
        benchmark::Counter (44 * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_VoiceFilterChunk)->Args ({1, 0})->Args ({4, 0})->Args ({1, 1});
