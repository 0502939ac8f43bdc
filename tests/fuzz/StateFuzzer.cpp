#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <juce_gui_basics/juce_gui_basics.h>
#include <limits>
#include <memory>
#include <string>

// libFuzzer target: any byte block handed to setStateInformation, the way a
// host hands over a project's chunk or the preset browser a file. Beyond not
// crashing (ASan watches memory), every parameter must stay finite and in
// range, and what the processor then saves must load back to the same block.
namespace
{
struct Harness
{
    Harness()
    {
        // Constructing a processor creates the Default preset under HOME:
        // never the real user's folder.
        std::string pattern = "/tmp/tavro-fuzz-home-XXXXXX";
        if (const char* tmp = std::getenv ("TMPDIR"))
            pattern = std::string (tmp) + "/tavro-fuzz-home-XXXXXX";
        if (char* dir = mkdtemp (pattern.data()))
            setenv ("HOME", dir, 1);

        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        processor = std::make_unique<PluginProcessor>();
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    // One instance for all inputs, as a host loads one project after another.
    std::unique_ptr<PluginProcessor> processor;
};

Harness& harness()
{
    static Harness h;
    return h;
}

void checkParameters (PluginProcessor& p)
{
    auto& tree = p.getValueTreeState();
    for (const auto& id : p.getParameterIdList())
    {
        const auto range = tree.getParameter (id)->getNormalisableRange();
        const float v = tree.getRawParameterValue (id)->load();
        if (!std::isfinite (v) || v < range.start || v > range.end)
        {
            DBG ("parameter out of range: " << id << " = " << v);
            std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t)std::numeric_limits<int>::max())
        return 0;
    auto& p = *harness().processor;

    p.setStateInformation (data, (int)size);
    checkParameters (p);

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    p.setStateInformation (saved.getData(), (int)saved.getSize());
    checkParameters (p);
    juce::MemoryBlock again;
    p.getStateInformation (again);
    if (again != saved)
    {
        // Our own block does not survive a load: show both for the report.
        std::fprintf (stderr, "saved:\n%s\nloaded and saved again:\n%s\n", saved.toString().toRawUTF8() + 8,
                      again.toString().toRawUTF8() + 8);
        std::abort();
    }
    return 0;
}
