#pragma once

#include "engine/routing/ModMatrixIds.h"

#include <cstdint>

// How a matrix route named in the Synth's index spaces reaches the engine:
// the engine source and target ids, the kind handed on with the route and the
// scale of its amount. Plain lookups, safe on any thread.
class ModRouteMap
{
public:
    static constexpr int32_t noId = -1;
    static constexpr int numSources = static_cast<int> (ModSourceId::count); // 17
    static constexpr int numTargets = static_cast<int> (ModTargetId::count); // 44

    // Route kinds as the units and the engine store them.
    static constexpr int32_t otherKind = 0;
    static constexpr int32_t unipolarKind = 1;
    static constexpr int32_t bipolarKind = 2;

    // Amount scales: semitones per unit of pitch, and twice that for cutoffs.
    static constexpr double keyboardScale = 48.0;
    static constexpr double envelopeScale = 96.0;
    static constexpr double unitScale = 1.0;

    // The EngineSourceId / EngineTargetId of an id, noId for "none" and for
    // anything outside the index space.
    static int32_t engineSourceOf (int sourceId) noexcept;
    static int32_t engineTargetOf (int targetId) noexcept;

    // Matrix amounts arrive in -1..1; pitch-like targets take semitones,
    // cutoffs twice as many, PWM half the width range.
    static double scaleModulationAmount (int32_t engineTarget, double amount) noexcept;

    // Envelopes, velocity, pressure, wheel, expression and the arpeggiator
    // step are unipolar; keyboard, pitch bend, VCO1 audio, noise, the LFOs and
    // key tracking bipolar; every other source neither.
    static int32_t routeKind (int32_t engineSource) noexcept;
};
