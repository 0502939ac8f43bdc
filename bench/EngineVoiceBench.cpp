/*
 * Times one voice's envelopes, LFOs, amplifiers and noise level stage, without oscillators or
 * filters. Hand-filled signal buffers stand at the inputs, and the constructor wires their ports
 * into the voice once. After that each benchmark iteration is one runChunk call. The two
 * benchmarks share this wiring and differ only in the gate and trigger values: left at zero for
 * the silent case, raised and run in before timing for the held note.
 */
#include "engine/voice/EngineVoice.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

// One engine voice's modulation network per 44-sample chunk: envelopes, LFOs,
// amplifiers and level stages, as the engine runs it every chunk.
namespace
{
constexpr int chunk = EngineVoice::blockLength;

const double* sineTable()
{
    static const std::vector<double> table = []
    {
        // One entry more than the 8192-step cycle: i % 8192 makes entry 8192 repeat entry 0, so
        // reading entry i + 1 from i = 8191 stays in bounds and continues the wave.
        std::vector<double> t (8193);
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = std::sin (2.0 * 3.14159265358979323846 * static_cast<double> (i % 8192) / 8192.0);
        return t;
    }();
    return table.data();
}

// The port is given the address of this object's own samples, so a copied or moved Signal would
// carry a port still aimed at the original's buffer.
struct Signal
{
    explicit Signal (int rate) { port.publish (samples.data(), rate, OutputPort::unipolar); }
    std::array<float, chunk> samples{};
    OutputPort port;
};

// The built-in patch's part that a voice holds: gate and trigger into the
// envelopes and LFOs, EG1 into both amplifiers, audio into VCF1 and noise.
struct PatchedVoice
{
    PatchedVoice()
    {
        namespace In = InputPortNumbers;
        namespace Out = OutputPortNumbers;
        voice.prepare (44100.0, sineTable());
        for (int e = 0; e < EngineVoice::numEnvelopes; ++e)
        {
            voice.configureEnvelope (e, 0, 0, 0, 0, 0, 1.8f, 0.02f, 0.02f, 0.0001f);
            voice.setEnvelopeFlag (e, 1);
            voice.setEnvelopeSustain (e, 0.7f);
            voice.connect (In::envelope (e, In::envelopeGate), 107, &gate.port, 0, 0);
            voice.connect (In::envelope (e, In::envelopeTrigger), 106, &trigger.port, 0, 0);
        }
        for (int l = 0; l < EngineVoice::numLfos; ++l)
        {
            voice.connect (In::lfo (l, In::lfoGate), 107, &gate.port, 0, 0);
            voice.setLfoWaveFlags (l, 1, 0, 0, 0, 0, 0);
            voice.getOutput (Out::lfo (l, Out::lfoSum));
        }
        auto* eg1 = voice.getOutput (Out::envelope (0, Out::envelopeLevel));
        auto* noiseLevel = voice.getOutput (Out::levelStage (1));
        // Noise reaches the amplifiers in two hops, through level stage 1 and then its output
        // port. Each route's parameter is set after its connect, with the same input and source
        // numbers.
        voice.connect (In::levelStage (1, In::levelSignal), 167, &noise.port, 0, 0);
        voice.setRouteParameter (In::levelStage (1, In::levelSignal), 167, 0, 1.0f);
        for (int side = 0; side < EngineVoice::numAmplifiers; ++side)
        {
            const int envelope = In::amplifier (side, In::amplifierEnvelope);
            voice.connect (envelope, 65, eg1, 1, 0);
            voice.setRouteParameter (envelope, 65, 0, 1.0f);
            const int vcf1 = In::amplifier (side, In::amplifierVcf1);
            voice.connect (vcf1, 1, &audio.port, 0, 0);
            voice.setRouteParameter (vcf1, 1, 0, 1.0f);
            const int noiseInput = In::amplifier (side, In::amplifierNoise);
            voice.connect (noiseInput, 43, noiseLevel, 0, 0);
            voice.setRouteParameter (noiseInput, 43, 0, 1.0f);
            voice.getOutput (Out::amplifier (side));
        }
        // The same samples replay every chunk, so the sine is not continuous: with 44 samples it
        // jumps from sin(4.3), about -0.92, back to 0.
        for (size_t i = 0; i < audio.samples.size(); ++i)
        {
            audio.samples[i] = static_cast<float> (std::sin (0.1 * static_cast<double> (i)));
            noise.samples[i] = static_cast<float> (std::cos (0.37 * static_cast<double> (i)));
        }
    }

    void runChunk()
    {
        voice.processModulation();
        voice.processLfo (0);
        voice.processLfo (1);
        voice.processOutput();
        // Clearing the trigger after processing limits it to a single chunk, while the gate keeps
        // its value.
        trigger.samples[0] = 0.0f;
    }

    EngineVoice voice;
    Signal gate{OutputPort::blockConstant}, trigger{OutputPort::blockConstant};
    Signal audio{OutputPort::perSample}, noise{OutputPort::perSample};
};
} // namespace

// A voice nobody plays: only the envelope runs and the word updates.
static void BM_EngineVoiceSilent (benchmark::State& state)
{
    PatchedVoice patched;
    for (auto _ : state)
    {
        patched.runChunk();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * chunk);
}
BENCHMARK (BM_EngineVoiceSilent);

// A held note: envelopes in sustain, both LFOs, both amplifiers and the noise level stage.
static void BM_EngineVoiceHeldNote (benchmark::State& state)
{
    PatchedVoice patched;
    patched.gate.samples.fill (1.0f);
    patched.trigger.samples[0] = 1.0f;
    // 100 chunks of 44 samples are 4400 samples, about 0.1 s at 44.1 kHz; only the first sees the
    // trigger, so the note's start stays outside the timing.
    for (int i = 0; i < 100; ++i)
        patched.runChunk();
    for (auto _ : state)
    {
        patched.runChunk();
        benchmark::DoNotOptimize (patched.voice.getAmplifier (0).outputPort().data[0]);
    }
    // Counts samples, so items per second divided by 44100 gives one voice's real-time factor.
    state.SetItemsProcessed (state.iterations() * chunk);
}
BENCHMARK (BM_EngineVoiceHeldNote);
