#include "engine/voice/VoiceOscillator.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cmath>

// One voice oscillator as a voice plays it: keyboard and pitch bend into the
// pitch (block-constant), a wave between two shapes. 48 of these run per
// instance, at up to four times the host rate. Arguments: rate multiple, and
// whether an audio-rate source cross-modulates the pitch (per-sample updates).
static void BM_VoiceOscillatorChunk (benchmark::State& state)
{
    const double rate = 44100.0 * static_cast<double> (state.range (0));
    const bool crossMod = state.range (1) != 0;

    std::array<float, 45> keyboard{}, bend{}, modulator{};
    keyboard.fill (0.25f);
    for (size_t i = 0; i < modulator.size(); ++i)
        modulator[i] = static_cast<float> (std::sin (0.3 * static_cast<double> (i)));
    OutputPort keyboardPort, bendPort, modulatorPort;
    keyboardPort.publish (keyboard.data(), OutputPort::blockConstant, OutputPort::bipolar);
    bendPort.publish (bend.data(), OutputPort::blockConstant, OutputPort::bipolar);
    modulatorPort.publish (modulator.data(), OutputPort::perSample, OutputPort::noPolarity);

    VoiceOscillator osc;
    osc.init (rate, 0, 1);
    osc.getOutput (VoiceOscillator::audioOutput);
    osc.getOutput (VoiceOscillator::cycleStartOutput);
    osc.setTargetFrequency (261.62f);
    osc.setWave (0.5f);
    osc.connect (VoiceOscillator::pitchInput, &keyboardPort, 12, 2);
    osc.setConnectionAmount (48.0f, VoiceOscillator::pitchInput, 12);
    osc.connect (VoiceOscillator::pitchInput, &bendPort, 17, 2);
    osc.setConnectionAmount (12.0f, VoiceOscillator::pitchInput, 17);
    if (crossMod)
    {
        osc.connect (VoiceOscillator::pitchInput, &modulatorPort, 22, 2);
        osc.setConnectionAmount (12.0f, VoiceOscillator::pitchInput, 22);
    }

    for (auto _ : state)
    {
        osc.beginChunk (true);
        osc.render();
        benchmark::ClobberMemory();
    }
    // Samples per second, and its inverse in ns (the counter prints it with an "s").
    state.SetItemsProcessed (state.iterations() * VoiceOscillator::chunkSize);
    state.counters["ns_per_sample"] = benchmark::Counter (
        VoiceOscillator::chunkSize * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_VoiceOscillatorChunk)->Args ({1, 0})->Args ({4, 0})->Args ({1, 1});
