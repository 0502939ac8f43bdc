#pragma once

#include "dsp/modules/OutputPort.h"
#include "engine/SynthEngine.h"
#include "engine/routing/EngineSourceId.h"
#include "engine/routing/EngineTargetId.h"
#include "engine/routing/ModRouteMap.h"
#include "engine/voice/VoiceFilter.h"
#include "engine/voice/VoiceOscillator.h"

#include <array>
#include <cstdint>
#include <memory>

// The Synth's routes, made alike in every voice: between its voice units
// (VCO1..VCO3, VCF1, VCF2) and the engine's sources and inputs, named by
// EngineSourceId and EngineTargetId. It holds the built-in patch, the routing
// switches that add and remove fixed routes, and the matrix routes. Audio
// thread, except reset and buildDefaultPatch (the owner's prepare).
class SynthRouting
{
public:
    static constexpr int numVoices = SynthEngine::numVoices;
    static constexpr int numOscillators = 3;
    static constexpr int numFilters = 2;
    static constexpr int numRoutingSwitches = 7;
    // Route keys are a source id plus a slot; fixed routes use slot 0, the
    // matrix slot 7 x 169, and the master tune a further bank of 169.
    static constexpr int32_t routeKeyBank = SynthEngine::numOutputPorts; // 169
    static constexpr int32_t matrixRouteSlot = 7 * routeKeyBank;
    static constexpr double pitchBendDefaultRange = 12.0; // semitones

    using Oscillators = std::array<std::array<std::unique_ptr<VoiceOscillator>, numVoices>, numOscillators>;
    using Filters = std::array<std::array<std::unique_ptr<VoiceFilter>, numVoices>, numFilters>;

    SynthRouting (SynthEngine& engine, Oscillators& oscillators, Filters& filters) noexcept
        : engine (engine), oscillators (oscillators), filters (filters)
    {
    }
    SynthRouting (const SynthRouting&) = delete;
    SynthRouting& operator= (const SynthRouting&) = delete;

    // Forgets every route flag and matrix route, without touching the units.
    void reset() noexcept;
    // The patch every voice starts with, once the units are prepared.
    void buildDefaultPatch();

    // The keyboard into VCO2's pitch ("VCO2 KeyOff" takes it away).
    void setKeyboardToVco2 (bool on);
    // The FM level into VCO1's pitch (mode 0, X-MOD) or its linear FM (1, LIN).
    void setFrequencyModulationMode (int mode);
    // Switches 0..5: VCO1..VCO3 levels into VCF1 (even) or VCF2 (odd); 6: VCF1 into VCF2.
    void setRoutingSwitch (int routingSwitch, bool on);
    bool getRoutingSwitch (int routingSwitch) const noexcept;
    // The filter's envelope and key-tracking routes into its cutoff.
    void setFilterCutoffAmounts (int filter, double keyTracking);
    void setPitchBendRange (double semitones);

    // Matrix routes, in the index spaces of ModRouteMap.
    void setModulationConnection (int sourceId, int targetId, double amount, bool connect);
    void setModulationAmount (int sourceId, int targetId, double amount);
    bool isMatrixRouteApplied (int sourceId, int targetId) const noexcept;
    // Whether a matrix route takes an oscillator's audio anywhere.
    bool isOscillatorAudioRouted() const noexcept { return oscillatorAudioRoutes > 0; }
    // Whether an oscillator's (0..2) waves reach more than its own level
    // stage, which reads them only while switched into a filter. VCO2's also
    // feed the FM stage. Matrix routes aside (isOscillatorAudioRouted).
    bool areWavesRead (int oscillator) const noexcept;

private:
    // Route operations on one voice; key = source id + slot (+ bank for master tune).
    void connect (int target, int source, int32_t slot, const OutputPort* port, int voice, int32_t kind);
    void disconnect (int target, int source, int32_t slot, int voice);
    void setConnectionAmount (int target, int source, int32_t slot, double amount, int voice);
    const OutputPort* getSourceBuffer (int source, int voice);
    void clearTarget (int source, int voice);
    // A fixed route (slot 0) in every voice, guarded by its flag (null: unguarded).
    void addFixedRoute (bool* flag, EngineTargetId target, EngineSourceId source, int32_t kind, double amount);
    void removeFixedRoute (bool* flag, EngineTargetId target, EngineSourceId source);
    void setFixedAmount (EngineTargetId target, EngineSourceId source, double amount);
    void updateFilterOutputs();

    VoiceOscillator& oscillator (int o, int v) noexcept { return *oscillators[(size_t)o][(size_t)v]; }
    VoiceFilter& filter (int f, int v) noexcept { return *filters[(size_t)f][(size_t)v]; }

    SynthEngine& engine;
    Oscillators& oscillators;
    Filters& filters;

    // Fixed-route flags, for all voices together.
    std::array<bool, 6> oscillatorToFilter{}; // switches 0..5
    bool serialRoute = false;
    bool vcf1ToOutput = false;
    bool vcf2ToOutput = false;
    bool keyboardToVco2 = false;
    bool fmToPitch = false;
    bool fmToLinear = false;

    std::array<std::array<bool, ModRouteMap::numTargets>, ModRouteMap::numSources> requested{};
    std::array<std::array<bool, ModRouteMap::numTargets>, ModRouteMap::numSources> applied{};
    int oscillatorAudioRoutes = 0; // applied routes from VCO1..VCO3 audio
};
