#include "bench/ProcessorScenes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <juce_events/juce_events.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

// Renders a fixed number of blocks of one benchmark scene, for instruction
// counts that a loaded machine does not disturb:
//
//   valgrind --tool=callgrind --collect-atstart=no build/bench/tavro_profile voices 2 200
//
// Only the measured blocks are collected (the scene's set-up is not). Usage:
// tavro_profile voices|modulated|silent [factor 1|2|4] [blocks].
int main (int argc, char** argv)
{
    const bool silentScene = argc > 1 && std::strcmp (argv[1], "silent") == 0;
    const bool modulated = argc > 1 && std::strcmp (argv[1], "modulated") == 0;
    const int factor = argc > 2 ? std::atoi (argv[2]) : 2;
    const int blocks = argc > 3 ? std::atoi (argv[3]) : 200;

    juce::ScopedJuceInitialiser_GUI juce;
    const ProcessorScenes::ProcessingFactor processingFactor (factor);
    juce::AudioBuffer<double> buffer (2, ProcessorScenes::hostBlock);
    auto p = silentScene ? ProcessorScenes::silent (buffer) : ProcessorScenes::sixteenVoices (buffer, modulated);
    juce::MidiBuffer midi;

    // FNV-1a over the bits of every output sample: equal hashes mean
    // bit-identical output, whatever a change to the code did to its speed.
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < blocks; ++i)
    {
        if (silentScene)
            buffer.clear();
        CALLGRIND_TOGGLE_COLLECT;
        p->processBlock (buffer, midi);
        CALLGRIND_TOGGLE_COLLECT;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int s = 0; s < buffer.getNumSamples(); ++s)
            {
                uint64_t bits = 0;
                const double v = buffer.getSample (c, s);
                std::memcpy (&bits, &v, sizeof bits);
                hash = (hash ^ bits) * 1099511628211ull;
            }
    }
    std::printf ("scene: %s\nfactor: %d\nblocks: %d\noutput hash: %016llx\n",
                 silentScene ? "silent" : (modulated ? "modulated" : "voices"), p->getProcessingFactor(), blocks,
                 static_cast<unsigned long long> (hash));
    return 0;
}
