#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <juce_events/juce_events.h>
#include <malloc.h>
#include <memory>
#include <unistd.h>

// What one more plug-in instance costs in memory once the things every
// instance shares (the wavetable bank, JUCE's singletons) exist: heap bytes
// in use and resident bytes, after constructing it and preparing it at
// 44.1 kHz with host blocks of 512, and after it has rendered a second.
namespace
{
double heapInUse()
{
    const auto info = mallinfo2();
    return static_cast<double> (info.uordblks + info.hblkhd);
}

double residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    double pages = 0.0, resident = 0.0;
    statm >> pages >> resident;
    return resident * static_cast<double> (sysconf (_SC_PAGESIZE));
}

void processorBytesPerInstance (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    constexpr double rate = 44100.0;
    constexpr int block = 512;

    // The first instance builds what later ones share.
    auto first = std::make_unique<PluginProcessor>();
    first->prepareToPlay (rate, block);

    double prepared = 0.0, rendered = 0.0, resident = 0.0;
    for (auto _ : state)
    {
        malloc_trim (0);
        const double heapBefore = heapInUse();
        const double residentBefore = residentBytes();

        auto p = std::make_unique<PluginProcessor>();
        p->prepareToPlay (rate, block);
        prepared = heapInUse() - heapBefore;

        juce::AudioBuffer<double> buffer (2, block);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
        for (int i = 0; i < static_cast<int> (rate) / block; ++i)
        {
            p->processBlock (buffer, midi);
            midi.clear();
        }
        rendered = heapInUse() - heapBefore;
        resident = residentBytes() - residentBefore;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
    state.counters["heap_prepared_bytes"] = prepared;
    state.counters["heap_rendered_bytes"] = rendered;
    state.counters["resident_bytes"] = resident;
}
} // namespace

BENCHMARK (processorBytesPerInstance)->Iterations (1)->Unit (benchmark::kMillisecond);
