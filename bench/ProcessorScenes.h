#pragma once

#include "platform/WinRandom.h"
#include "processor/GlobalSettings.h"
#include "processor/PluginProcessor.h"

#include <memory>

// The scenes the processor's speed is measured on, shared by the benchmarks
// and the profiling driver: 44.1 kHz, host blocks of 512, the default state.
namespace ProcessorScenes
{
constexpr double hostRate = 44100.0;
constexpr int hostBlock = 512;

// Sets the oversampling globals for one measurement (1, 2 or 4) and puts the
// defaults back after. The settings file is read first, since the first
// processor constructed would otherwise read it over these values.
struct ProcessingFactor
{
    explicit ProcessingFactor (int factor)
    {
        GlobalSettings::readOncePerProcess();
        GlobalSettings::globalOsFactor().store (factor == 4 ? 4.0f : 2.0f);
        GlobalSettings::globalForceOsMode().store (factor == 1 ? 2 : 1);
    }
    ~ProcessingFactor()
    {
        GlobalSettings::globalOsFactor().store (2.0f);
        GlobalSettings::globalForceOsMode().store (0);
    }
};

// The plate's noise seeds this thread's generator from the clock when it is
// built; a fixed seed makes every run of a scene render the same samples.
inline void repeatable()
{
    platform::srand (1);
}

inline void setNormalised (PluginProcessor& p, FixedParameter parameter, float value)
{
    p.getValueTreeState().getParameter (specOf (parameter).id)->setValueNotifyingHost (value);
}

// Sixteen held notes in poly mode, so that they take sixteen voices, VCO1
// through filter 1 (the default state leaves the filters without input);
// rendered until every voice has started. Modulated: VCO2 is heard too, cross-modulates
// VCO1 at half the FM amount and is hard-synced to it, so that both run sample
// by sample.
inline std::unique_ptr<PluginProcessor> sixteenVoices (juce::AudioBuffer<double>& buffer, bool modulated = false)
{
    auto p = std::make_unique<PluginProcessor>();
    repeatable();
    setNormalised (*p, FixedParameter::playingMode, 1.0f);
    setNormalised (*p, FixedParameter::vco1ToF1, 1.0f);
    if (modulated)
    {
        setNormalised (*p, FixedParameter::vco2Gain, 0.8f);
        setNormalised (*p, FixedParameter::vco2ToF1, 1.0f);
        setNormalised (*p, FixedParameter::vco1FmAmt, 0.5f);
        setNormalised (*p, FixedParameter::vco2SyncSw, 1.0f);
    }
    p->prepareToPlay (hostRate, hostBlock);

    juce::MidiBuffer midi;
    for (int n = 0; n < 16; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + 3 * n, (juce::uint8)100), 0);
    p->processBlock (buffer, midi);
    midi.clear();
    for (int i = 0; i < 20; ++i)
        p->processBlock (buffer, midi);
    return p;
}

// An instance that has played nothing since it was prepared, rendered for
// 20 seconds of silence first so that whatever rings after preparation has
// died away. Its blocks are cleared before each call, as a host's are.
inline std::unique_ptr<PluginProcessor> silent (juce::AudioBuffer<double>& buffer)
{
    auto p = std::make_unique<PluginProcessor>();
    repeatable();
    p->prepareToPlay (hostRate, hostBlock);

    juce::MidiBuffer midi;
    for (int i = 0; i < 20 * static_cast<int> (hostRate) / hostBlock; ++i)
    {
        buffer.clear();
        p->processBlock (buffer, midi);
    }
    return p;
}
} // namespace ProcessorScenes
