#include "processor/GlobalSettings.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>
#include <memory>

// The whole plug-in path: processBlock with sixteen held voices of the default
// state at 44.1 kHz, host block 512, processing factor 1, 2 or 4. Reports the
// real-time factor (seconds of audio per second of processing).
namespace
{
void processorSixteenVoices (benchmark::State& state)
{
    const int factor = static_cast<int> (state.range (0));
    constexpr double hostRate = 44100.0;
    constexpr int hostBlock = 512;

    juce::ScopedJuceInitialiser_GUI juce;
    GlobalSettings::globalOsFactor().store (factor == 4 ? 4.0f : 2.0f);
    GlobalSettings::globalForceOsMode().store (factor == 1 ? 2 : 1);

    auto p = std::make_unique<PluginProcessor>();
    // Poly, so the sixteen notes take sixteen voices.
    auto* mode = p->getValueTreeState().getParameter (specOf (FixedParameter::playingMode).id);
    mode->setValueNotifyingHost (1.0f);
    p->prepareToPlay (hostRate, hostBlock);

    juce::AudioBuffer<double> buffer (2, hostBlock);
    juce::MidiBuffer midi;
    for (int n = 0; n < 16; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + 3 * n, (juce::uint8)100), 0);
    p->processBlock (buffer, midi);
    midi.clear();
    for (int i = 0; i < 20; ++i) // let every voice start
        p->processBlock (buffer, midi);

    for (auto _ : state)
    {
        p->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const double outputSamples = static_cast<double> (state.iterations()) * hostBlock;
    state.counters["ns_per_output_sample"] =
        benchmark::Counter (outputSamples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (outputSamples / hostRate, benchmark::Counter::kIsRate);
    state.counters["factor"] = p->getProcessingFactor();
    p.reset();
    GlobalSettings::globalOsFactor().store (2.0f);
    GlobalSettings::globalForceOsMode().store (0);
}
} // namespace

BENCHMARK (processorSixteenVoices)->Arg (1)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);
